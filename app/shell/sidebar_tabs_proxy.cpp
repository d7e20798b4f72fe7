#include "app/shell/sidebar_tabs_proxy.h"

#include <QPushButton>
#include <QStackedWidget>

#include "app/shell/app_hub.h"
#include "app/shell/page_frame.h"

SidebarTabsProxy::SidebarTabsProxy(AppHub &hub, const PageFrameUi &ui)
    : m_hub(hub)
    , m_ui(ui)
{
}

void SidebarTabsProxy::setCurrentIndex(int index)
{
    m_hub.show_page(index);
}

int SidebarTabsProxy::currentIndex() const
{
    return m_ui.main_stack->currentIndex();
}

int SidebarTabsProxy::count() const
{
    return m_ui.main_stack->count();
}

QString SidebarTabsProxy::strip_decorations(QString text)
{
    for (const char *prefix : {"◆ ", "❖ ", "▸ ", "✦ ", "⚙ ", "★ "})
        text.remove(QString::fromUtf8(prefix));
    return text;
}

void SidebarTabsProxy::setTabText(int index, const QString &text)
{
    if (index < 0 || index >= m_ui.nav_buttons.size())
        return;
    QString label = strip_decorations(text);
    if (index == PAGE_SESSIONS)
        label = QStringLiteral("Aktif Oturumlar (%1)").arg(m_hub.client_sessions().size());
    m_ui.nav_buttons.at(index)->setText(label);
}
