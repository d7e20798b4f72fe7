// R17RemoteDesktopMainWindow - the application's main window: it owns the long-lived services
// and the open outgoing sessions, hosts the six pages and is the AppHub the pages reach the
// services through. Its work is done by helpers: ShellServices (creation and stop order),
// PageFrame and PageNavigator (frame and page switching), StatusTicker (the 2500 ms tick),
// TrayController, ScreenFitter, SessionsPage and HostDesktopBridge.
#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>
#include <QVector>

#include "app/shell/app_hub.h"
#include "app/shell/page_frame.h"

class HostDesktopBridge;
class PageFactory;
class PageNavigator;
class QAbstractItemView;
class QHeaderView;
class QScreen;
class ScreenFitter;
class ServiceFactory;
class SessionLauncher;
class SessionsPage;
class ShellPage;
class ShellServices;
class SidebarTabsProxy;
class StatusTicker;
class TrayController;

class R17RemoteDesktopMainWindow : public QMainWindow, public AppHub
{
    Q_OBJECT
public:
    /// The pages come from the factory of the program's assembly; a null service factory means
    /// the real services, a null page factory shows every page's frame only.
    R17RemoteDesktopMainWindow(
        std::unique_ptr<ServiceFactory> services, std::unique_ptr<PageFactory> pages);
    ~R17RemoteDesktopMainWindow() override;

    // AppHub
    crypto_protocol::DeviceIdentity &identity() override;
    network_engine::AuditLogger &audit() override;
    crypto_protocol::EncryptedContactVault &vault() override;
    RelayService &relay_server() override;
    HostService &host_server() override;
    LanService &lan_discovery() override;
    SessionLauncher &session_launcher() override;
    QString session_password() const override;
    void set_session_password(const QString &password) override;
    int bound_port() const override;
    int web_port() const override;
    void set_web_port(int port) override;
    WebGatewayService *web_gateway() override;
    WebGatewayService &create_web_gateway(int port, const QString &bind_host) override;
    void clear_web_gateway() override;
    const QList<RemoteSessionWidget *> &client_sessions() const override;
    void add_client_session(RemoteSessionWidget *panel) override;
    void refresh_sessions() override;
    void show_page(int index) override;
    void show_status(const QString &text, int timeout_ms) override;
    void apply_responsive_layout() override;
    void set_header_id_text(const QString &text) override;
    QWidget *dialog_parent() override;

    /// Keeps the window maximised on its screen.
    void _fit_to_current_screen(bool force_maximize = false);
    QScreen *_current_screen() const;
    void _switch_nav_page(int index);
    void _apply_responsive_layout();
    void _apply_relay_status(const QString &status, const QString &detail = QString());
    void _refresh_periodic_status();
    void _rebuild_session_tabs();
    void _show_from_tray();
    void _quit_from_tray();
    static void _size_table_columns(QAbstractItemView *view, QHeaderView *header);
    /// Ends every session, then stops host server, LAN discovery, web console and relay, in
    /// that order. Once; used by a real close, by quitting and by the destructor.
    void shutdown_services() noexcept;

    const PageFrameUi &frame() const { return m_frame; }
    SidebarTabsProxy &tabs() const { return *m_tabs; }
    SessionsPage *sessions_page() const { return m_sessions_page; }
    ShellPage *page(int index) const { return m_pages.value(index); }
    StatusTicker *status_ticker() const { return m_ticker; }
    TrayController *tray_controller() const { return m_tray; }

signals:
    /// Emitted on the host server's threads.
    void relay_status_changed(const QString &status, const QString &detail);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _set_up_window();
    void _build_main_ui();
    QWidget *_build_page(int index);
    void _wire_sessions_page();
    void _connect_pages();
    void _first_fill();
    void _on_host_chat(const QString &sender, const QString &text);
    void _bring_up(RemoteSessionWidget *panel);
    void _close_sessions() noexcept;
    template <typename Call> void _for_each_page(Call &&call);

    std::unique_ptr<ServiceFactory> m_factory;
    std::unique_ptr<PageFactory> m_page_factory;
    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<SessionLauncher> m_launcher;
    PageFrameUi m_frame;
    QVector<ShellPage *> m_pages;
    SessionsPage *m_sessions_page = nullptr;
    std::unique_ptr<PageNavigator> m_navigator;
    std::unique_ptr<SidebarTabsProxy> m_tabs;
    ScreenFitter *m_fitter = nullptr;
    StatusTicker *m_ticker = nullptr;
    TrayController *m_tray = nullptr;
    HostDesktopBridge *m_bridge = nullptr;
    bool m_quitting = false;
    bool m_services_stopped = false;
};
