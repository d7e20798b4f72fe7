#include "app/shell/default_page_factory.h"

#include "app/shell/placeholder_page.h"

ShellPage *DefaultPageFactory::build_page(int index, AppHub &hub, QWidget *parent)
{
    Q_UNUSED(hub)
    // Each page's own issue returns its page here (the connection centre comes with issue 8),
    // built as XxxPage(hub, parent); until then the page shows its frame only.
    return new PlaceholderPage(index, parent);
}
