#include "app/startup/default_page_factory.h"

#include "app/connect/connection_center_page.h"
#include "app/directory/directory_page.h"
#include "app/foundation/runtime_error_hook.h"
#include "app/launch/session_launcher.h"
#include "app/security/security_audit_page.h"
#include "app/security/setup_page.h"
#include "app/shell/app_hub.h"
#include "app/shell/placeholder_page.h"
#include "app/shell/sessions_page.h"
#include "app/shell/status_ticker.h"
#include "app/transfer/file_transfer_page.h"

namespace {

/// A slot that ends at an error and leaves it to the handler-error log instead of unwinding
/// into Qt's event loop.
template <typename Sender, typename Signal, typename Receiver, typename Body>
void guarded(Sender *sender, Signal signal, Receiver *receiver, const char *where, Body body)
{
    QObject::connect(sender, signal, receiver, [where, body](const auto &...args) {
        RuntimeErrorHook::guard(QString::fromLatin1(where), [&] {
            body(args...);
        });
    });
}

} // namespace

ShellPage *DefaultPageFactory::build_page(int index, AppHub &hub, QWidget *parent)
{
    if (index == PAGE_CONNECT)
        return m_centre = new ConnectionCenterPage(hub, parent);
    if (index == PAGE_DIRECTORY)
        return m_directory = new DirectoryPage(hub, parent);
    if (index == PAGE_FILES)
        return new FileTransferPage(hub, parent);
    if (index == PAGE_SETUP)
        return new SetupPage(hub, parent);
    if (index == PAGE_SECURITY)
        return m_security = new SecurityAuditPage(hub, parent);
    // An index without a page of its own shows the page frame only.
    return new PlaceholderPage(index, parent);
}

void DefaultPageFactory::connect_pages(const ShellParts &shell)
{
    ConnectionCenterPage *centre = m_centre;
    DirectoryPage *directory = m_directory;
    if (centre) {
        shell.ticker.set_local_access(centre->local_access());
        QObject::connect(&shell.sessions, &SessionsPage::loopback_test_requested, centre,
            &ConnectionCenterPage::_connect_local_loopback_test);
        if (SecurityAuditPage *security = m_security)
            QObject::connect(security, &SecurityAuditPage::host_security_policy_changed, centre,
                &ConnectionCenterPage::_on_host_security_policy_changed);
    }
    if (!directory)
        return;
    // Saved machines, names or pins changed, on page 0 or on the launcher's road: the tree and
    // the cards are drawn again.
    const auto redraw = [directory] {
        directory->_refresh_contacts_tree();
    };
    guarded(&shell.hub.session_launcher(), &SessionLauncher::contacts_changed, directory,
        "contacts changed", redraw);
    if (!centre)
        return;
    directory->set_quick_access_row(centre->quick_access_row());
    guarded(centre, &ConnectionCenterPage::contacts_changed, directory, "contacts changed", redraw);
    guarded(centre, &ConnectionCenterPage::save_target_requested, directory, "save target",
        [directory](const QString &typed_target) {
            directory->_quick_save_target_to_list(typed_target);
        });
    // Emitted inside the card's own guarded slot.
    QObject::connect(directory, &DirectoryPage::quick_connect_requested, centre,
        &ConnectionCenterPage::connect_form_target);
}
