// PageFactory - builds the pages of the other subsystems for the main window. The program's
// assembly gives DefaultPageFactory; tests give their own factory.
#pragma once

class AppHub;
class QWidget;
class ShellPage;

class PageFactory
{
public:
    virtual ~PageFactory() = default;

    /// Page 0, 1, 3, 4 or 5 (page 2 is the shell's own). The page is parented to parent.
    virtual ShellPage *build_page(int index, AppHub &hub, QWidget *parent) = 0;
};
