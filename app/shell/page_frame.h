// PageFrame - the main window's permanent frame: the sidebar with brand, version, relay pill
// and six navigation buttons, the workspace header and the stack of six pages.
#pragma once

#include <functional>

#include <QString>
#include <QVector>

class QButtonGroup;
class QFrame;
class QLabel;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

struct PageFrameUi
{
    QVBoxLayout *main_layout = nullptr;
    QFrame *sidebar = nullptr;
    QLabel *lbl_relay_pill = nullptr;
    QButtonGroup *nav_group = nullptr;
    QVector<QPushButton *> nav_buttons;
    QLabel *lbl_header_id = nullptr;
    QLabel *page_title = nullptr;
    QLabel *page_caption = nullptr;
    QLabel *session_count_badge = nullptr;
    /// Six scroll areas, one per page, in page order.
    QStackedWidget *main_stack = nullptr;
};

struct PageDescription
{
    QString title;
    QString caption;
};

class PageFrame
{
public:
    struct Hooks
    {
        /// Called right after the pill exists, so it shows the relay state known already.
        std::function<void(QLabel *pill)> show_relay_state;
        /// Builds page i (0..5) and returns its root widget.
        std::function<QWidget *(int index)> build_page;
        /// A navigation button was clicked.
        std::function<void(int index)> nav_clicked;
    };

    /// Builds the frame into the window's central widget.
    static PageFrameUi build(QMainWindow *window, const Hooks &hooks);
    /// The header texts of each page, in page order.
    static const QVector<PageDescription> &page_descriptions();

private:
    static QWidget *_build_sidebar(QMainWindow *window, PageFrameUi &ui, const Hooks &hooks);
    static void _add_nav_buttons(
        QMainWindow *window, QVBoxLayout *column, PageFrameUi &ui, const Hooks &hooks);
    static QWidget *_build_header(PageFrameUi &ui);
};
