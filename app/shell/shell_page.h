// ShellPage - what the main window needs of each page it hosts. A page is built as
// XxxPage(AppHub &hub, QWidget *parent) and usually is the widget it returns. What pages tell
// each other goes by their own signals, connected where the program is assembled.
#pragma once

#include <QVector>

class QBoxLayout;
class QWidget;
class RemoteSessionWidget;

class ShellPage
{
public:
    virtual ~ShellPage() = default;

    /// The page's root; the shell puts it into a scroll area of the page stack. It must live
    /// as long as the page object (normally it is the page object itself).
    virtual QWidget *page_widget() = 0;
    /// Card rows that may turn into columns when the window is narrow, in the order judged.
    virtual QVector<QBoxLayout *> responsive_rows() const { return {}; }
    /// The first fill, once, after every page is built (directory, local files, audit log).
    virtual void first_fill() { }

    /// A new outgoing session was listed; the page may connect to its signals.
    virtual void on_session_added(RemoteSessionWidget *panel) { Q_UNUSED(panel) }
    /// The session is about to leave the list; a running transfer of it stops here.
    virtual void before_session_removed(RemoteSessionWidget *panel) { Q_UNUSED(panel) }
    /// The list of sessions or a session's name changed (also once after the first fill).
    virtual void on_sessions_changed() { }
};
