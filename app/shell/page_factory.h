// PageFactory - builds the pages of the other subsystems for the main window and connects what
// they tell each other. The program's assembly gives DefaultPageFactory; tests give their own.
#pragma once

class AppHub;
class QWidget;
class SessionsPage;
class ShellPage;
class StatusTicker;

/// What the shell offers the pages besides the hub, once all of them are built.
struct ShellParts
{
    AppHub &hub;
    /// Page 2, the shell's own.
    SessionsPage &sessions;
    /// Writes the access widgets of page 0 on every tick.
    StatusTicker &ticker;
};

class PageFactory
{
public:
    virtual ~PageFactory() = default;

    /// Page 0, 1, 3, 4 or 5 (page 2 is the shell's own). The page is parented to parent.
    virtual ShellPage *build_page(int index, AppHub &hub, QWidget *parent) = 0;
    /// Once, after every page is built and before the first fill: connects the signals of the
    /// pages this factory built to each other and to the shell's parts.
    virtual void connect_pages(const ShellParts &shell) = 0;
};
