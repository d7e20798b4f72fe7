// DefaultPageFactory - the pages the application ships with, and what they tell each other. It
// lives where the program is assembled, so that the shell knows pages only as ShellPage and
// links none of them, and no page knows another.
#pragma once

#include <QPointer>

#include "app/shell/page_factory.h"

class ConnectionCenterPage;
class DirectoryPage;
class SecurityAuditPage;

class DefaultPageFactory : public PageFactory
{
public:
    ShellPage *build_page(int index, AppHub &hub, QWidget *parent) override;
    void connect_pages(const ShellParts &shell) override;

private:
    QPointer<ConnectionCenterPage> m_centre;
    QPointer<DirectoryPage> m_directory;
    QPointer<SecurityAuditPage> m_security;
};
