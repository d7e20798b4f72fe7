// DefaultPageFactory - the pages the application ships with.
#pragma once

#include "app/shell/page_factory.h"

class DefaultPageFactory : public PageFactory
{
public:
    ShellPage *build_page(int index, AppHub &hub, QWidget *parent) override;
};
