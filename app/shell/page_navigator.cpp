#include "app/shell/page_navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "components/ui_components.h"

PageNavigator::PageNavigator(const PageFrameUi &ui, std::function<void()> apply_responsive_layout)
    : m_ui(ui)
    , m_apply_responsive_layout(std::move(apply_responsive_layout))
{
}

void PageNavigator::switch_page(int index)
{
    if (m_ui.main_stack && index >= 0 && index < m_ui.main_stack->count())
        m_ui.main_stack->setCurrentIndex(index);
    for (int i = 0; i < m_ui.nav_buttons.size(); ++i) {
        QPushButton *btn = m_ui.nav_buttons.at(i);
        // Blocked, so that checking a button cannot switch the page once more.
        const QSignalBlocker blocker(btn);
        btn->setChecked(i == index);
        btn->setIcon(ui_components::navigation_icon(i, i == index));
    }
    const QVector<PageDescription> &pages = PageFrame::page_descriptions();
    if (!m_ui.page_title || index < 0 || index >= pages.size())
        return;
    m_ui.page_title->setText(pages.at(index).title);
    m_ui.page_caption->setText(pages.at(index).caption);
    m_apply_responsive_layout();
}
