#include "app/agent/agent_tray.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/foundation/app_constants.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"

namespace {

bool desktop_has_tray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon agent_icon()
{
    const QString path = QDir(BASE_DIR()).filePath(QStringLiteral("r17-remote-desktop_icon.png"));
    // Without the icon file an empty tray icon would be invisible.
    return QFileInfo::exists(path) ? QIcon(path) : ui_components::navigation_icon(0, true);
}

} // namespace

bool (*AgentTray::tray_available_probe)() = &desktop_has_tray;

AgentTray::AgentTray(const QString &device_id, std::function<int()> sessions, QObject *parent)
    : QObject(parent)
    , m_device_id(device_id)
    , m_sessions(std::move(sessions))
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &AgentTray::refresh);
    m_timer->start(POLL_MS);
    refresh();
}

QString AgentTray::tool_tip() const
{
    return QStringLiteral("Quorvel erişim ajanı\nCihaz ID: %1\nBağlı yönetici: %2")
        .arg(crypto_protocol::format_device_id(m_device_id))
        .arg(m_sessions());
}

void AgentTray::refresh()
{
    if (!m_icon && tray_available_probe()) {
        m_icon = new QSystemTrayIcon(agent_icon(), this);
        m_icon->show();
    }
    if (m_icon)
        m_icon->setToolTip(tool_tip());
}
