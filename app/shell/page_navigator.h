// PageNavigator - the one way a page gets selected: the stack, the navigation buttons and the
// header follow together, then the page's rows are laid out for the window's width.
#pragma once

#include <functional>

#include "app/shell/page_frame.h"

class PageNavigator
{
public:
    PageNavigator(const PageFrameUi &ui, std::function<void()> apply_responsive_layout);

    void switch_page(int index);

private:
    const PageFrameUi &m_ui;
    std::function<void()> m_apply_responsive_layout;
};
