#include "app/shell/status_ticker.h"

#include <exception>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "app/foundation/palette.h"
#include "app/shell/local_access_ui.h"
#include "app/shell/service_factory.h"
#include "app/shell/shell_services.h"
#include "app/shell/system_service_watcher.h"
#include "components/crypto_protocol.h"

StatusTicker::StatusTicker(ShellServices &services, ServiceFactory &probe, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_watcher(new SystemServiceWatcher(probe, services.service_state_at_start(), this))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(TICK_MS);
    connect(m_timer, &QTimer::timeout, this, &StatusTicker::refresh);
}

void StatusTicker::start()
{
    m_timer->start();
}

void StatusTicker::stop()
{
    m_timer->stop();
    m_watcher->stop();
}

void StatusTicker::refresh()
{
    // A copy taken under the server's lock; the widgets are written without it.
    const QMap<QString, HostService::SessionInfo> incoming =
        m_services.host_server().active_sessions();
    const ServiceView view = _arbitrate();
    _show_access(view);
    if (m_session_count_badge) {
        const int outgoing = m_outgoing_count ? m_outgoing_count() : 0;
        m_session_count_badge->setText(
            QString::number(outgoing + incoming.size()) + QStringLiteral(" aktif oturum"));
    }
    _fill_incoming(incoming);
}

StatusTicker::ServiceView StatusTicker::_arbitrate()
{
    // This tick acts on the last reading; the next tick finds the one asked for here.
    const SystemServiceWatcher::Reading reading = m_watcher->cached();
    m_watcher->refresh();
    ServiceView view;
    view.service_on = reading.state == QLatin1String("running");
    view.service_ok = view.service_on && reading.active;
    HostService &host = m_services.host_server();
    const bool running = host.running();
    if (view.service_on && running) {
        host.stop();
        // The service listens on the identity's port, as it does when found at start.
        m_services.set_bound_port(m_services.identity().listen_port());
    } else if (!view.service_on && !running) {
        try {
            m_services.set_bound_port(host.start());
        } catch (const std::exception &) {
            // Tried again at the next tick, for as long as the service stays off.
        }
    }
    view.ready = view.service_ok || host.running();
    return view;
}

void StatusTicker::_show_access(const ServiceView &view)
{
    if (!m_access)
        return;
    m_access->local_password_box->setVisible(!view.service_on);
    m_access->local_access_help->setText(view.service_on
            ? QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi paylaşın; bağlanırken gözetimsiz "
                             "erişim parolası sorulur.")
            : QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi ve geçici parolanızı paylaşın."));
    QLabel *badge = m_access->local_access_badge;
    if (view.service_ok) {
        badge->setText(QStringLiteral("● Hizmet açık"));
        badge->setToolTip(
            QStringLiteral("Quorvel hizmeti bağlantıları karşılıyor (kilit ekranı ve UAC dahil)."));
    } else if (view.service_on) {
        badge->setText(QStringLiteral("○ Hizmet yanıt vermiyor"));
        badge->setToolTip(QStringLiteral("Quorvel hizmeti çalışıyor ama erişim ajanı yanıt "
                                         "vermiyor; birkaç saniye içinde yeniden başlatılır."));
    } else if (view.ready) {
        badge->setText(QStringLiteral("● Erişim açık"));
        badge->setToolTip(QStringLiteral("Yerel bağlantı sunucusu çalışıyor."));
    } else {
        badge->setText(QStringLiteral("○ Erişim kapalı"));
        badge->setToolTip(QStringLiteral("Yerel bağlantı sunucusu çalışmıyor."));
    }
    badge->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 6px; "
                       "padding: 4px 8px; font-size: 11px;")
            .arg(QLatin1String(view.ready ? palette::ACCENT_SOFT : palette::SURFACE_HOVER),
                QLatin1String(view.ready ? palette::ACCENT : palette::TEXT_MUTED)));
}

void StatusTicker::_fill_incoming(const QMap<QString, HostService::SessionInfo> &incoming)
{
    if (!m_access)
        return;
    if (m_access->incoming_container)
        m_access->incoming_container->setVisible(!incoming.isEmpty());
    QTableWidget *table = m_access->tbl_incoming;
    table->setRowCount(0);
    table->setRowCount(incoming.size());
    int row = 0;
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it, ++row) {
        table->setItem(
            row, 0, new QTableWidgetItem(crypto_protocol::format_device_id(it->peer_device_id)));
        table->setItem(row, 1, new QTableWidgetItem(it->peer_name));
        table->setItem(row, 2, new QTableWidgetItem(it->session_mode));
        auto *btn_kick = new QPushButton(QStringLiteral("Bağlantıyı Kes"));
        btn_kick->setObjectName(QStringLiteral("DangerBtn"));
        btn_kick->setToolTip(QStringLiteral("Bu yöneticinin uzak masaüstü bağlantısını sonlandır"));
        connect(btn_kick, &QPushButton::clicked, this, [this, skey = it.key()] {
            m_services.host_server().disconnect_peer(skey);
        });
        table->setCellWidget(row, 3, btn_kick);
    }
}
