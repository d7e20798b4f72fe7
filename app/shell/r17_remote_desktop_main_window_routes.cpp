// The routes between pages: each goes to the page that owns it, which the shell knows only as a
// ShellPage. A page that is not there (a test's factory) takes nothing.
#include <QBoxLayout>

#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/shell_page.h"

void R17RemoteDesktopMainWindow::start_remote_connection(
    const QString &target, const QString &password, const QString &mode)
{
    if (ShellPage *centre = m_pages.value(PAGE_CONNECT))
        centre->start_remote_connection(target, password, mode);
}

void R17RemoteDesktopMainWindow::connect_form_target(const QString &target)
{
    if (ShellPage *centre = m_pages.value(PAGE_CONNECT))
        centre->connect_form_target(target);
}

std::optional<ConnectPromptAnswer> R17RemoteDesktopMainWindow::ask_connect_password(
    const QString &machine_name, const QString &device_id, const QString &endpoint)
{
    if (ShellPage *centre = m_pages.value(PAGE_CONNECT))
        return centre->ask_connect_password(machine_name, device_id, endpoint);
    return std::nullopt;
}

QBoxLayout *R17RemoteDesktopMainWindow::quick_access_row()
{
    ShellPage *centre = m_pages.value(PAGE_CONNECT);
    return centre ? centre->quick_access_row() : nullptr;
}

void R17RemoteDesktopMainWindow::contacts_changed()
{
    for (ShellPage *page : qAsConst(m_pages))
        page->on_contacts_changed();
}

void R17RemoteDesktopMainWindow::save_target_to_directory(const QString &target)
{
    if (ShellPage *directory = m_pages.value(PAGE_DIRECTORY))
        directory->save_typed_target(target);
}
