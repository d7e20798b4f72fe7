#include "app/startup/default_page_factory.h"

#include "app/connect/connection_center_page.h"
#include "app/directory/directory_page.h"
#include "app/security/security_audit_page.h"
#include "app/security/setup_page.h"
#include "app/shell/app_hub.h"
#include "app/shell/placeholder_page.h"
#include "app/transfer/file_transfer_page.h"

ShellPage *DefaultPageFactory::build_page(int index, AppHub &hub, QWidget *parent)
{
    if (index == PAGE_CONNECT)
        return new ConnectionCenterPage(hub, parent);
    if (index == PAGE_DIRECTORY)
        return new DirectoryPage(hub, parent);
    if (index == PAGE_FILES)
        return new FileTransferPage(hub, parent);
    if (index == PAGE_SETUP)
        return new SetupPage(hub, parent);
    if (index == PAGE_SECURITY)
        return new SecurityAuditPage(hub, parent);
    // An index without a page of its own shows the page frame only.
    return new PlaceholderPage(index, parent);
}
