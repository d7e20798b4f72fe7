// SidebarTabsProxy - a tab-widget look-alike over the sidebar navigation, for code that selects
// pages and relabels the sessions button the way it would on a QTabWidget.
#pragma once

#include <QString>

class AppHub;
struct PageFrameUi;

class SidebarTabsProxy
{
public:
    SidebarTabsProxy(AppHub &hub, const PageFrameUi &ui);

    void setCurrentIndex(int index);
    int currentIndex() const;
    int count() const;
    /// Relabels a navigation button; the sessions button always shows the session count.
    void setTabText(int index, const QString &text);

    /// The label text without the decoration prefixes the callers like to put in front.
    static QString strip_decorations(QString text);

private:
    AppHub &m_hub;
    const PageFrameUi &m_ui;
};
