// DefaultPageFactory - the pages the application ships with. It lives where the program is
// assembled, so that the shell knows pages only as ShellPage and links none of them.
#pragma once

#include "app/shell/page_factory.h"

class DefaultPageFactory : public PageFactory
{
public:
    ShellPage *build_page(int index, AppHub &hub, QWidget *parent) override;
};
