// Construction of the main window, in its fixed order, and the AppHub it offers the pages.
#include "app/shell/r17_remote_desktop_main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>

#include "app/foundation/app_constants.h"
#include "app/foundation/global_light_stylesheet.h"
#include "app/launch/session_launcher.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/engine_service_factory.h"
#include "app/shell/host_desktop_bridge.h"
#include "app/shell/page_factory.h"
#include "app/shell/page_navigator.h"
#include "app/shell/placeholder_page.h"
#include "app/shell/relay_status_pill.h"
#include "app/shell/responsive_rows.h"
#include "app/shell/screen_fitter.h"
#include "app/shell/service_factory.h"
#include "app/shell/sessions_page.h"
#include "app/shell/shell_page.h"
#include "app/shell/shell_services.h"
#include "app/shell/sidebar_tabs_proxy.h"
#include "app/shell/status_ticker.h"
#include "app/shell/table_columns.h"
#include "app/shell/tray_controller.h"

R17RemoteDesktopMainWindow::R17RemoteDesktopMainWindow(
    std::unique_ptr<ServiceFactory> services, std::unique_ptr<PageFactory> pages)
    : QMainWindow(nullptr)
    , m_factory(services ? std::move(services) : std::make_unique<EngineServiceFactory>())
    , m_page_factory(std::move(pages))
{
    // Emitted on host-server threads; the automatic connection queues it here.
    connect(this, &R17RemoteDesktopMainWindow::relay_status_changed, this,
        &R17RemoteDesktopMainWindow::_apply_relay_status);
    m_services = std::make_unique<ShellServices>(
        *m_factory, [this](const QString &status, const QString &detail) {
            emit relay_status_changed(status, detail);
        });
    // Before the pages: a page may follow the launcher from its construction on.
    m_launcher = m_factory->make_launcher(*this);
    _set_up_window();
    _build_main_ui();
    m_bridge = new HostDesktopBridge(host_server(), this);
    connect(m_bridge, &HostDesktopBridge::chat_arrived, this,
        &R17RemoteDesktopMainWindow::_on_host_chat);
    m_tray = new TrayController(this);
    connect(m_tray, &TrayController::show_requested, this,
        &R17RemoteDesktopMainWindow::_show_from_tray);
    connect(m_tray, &TrayController::quit_requested, this,
        &R17RemoteDesktopMainWindow::_quit_from_tray);
    m_fitter = new ScreenFitter(this);
    m_fitter->setup_watcher();
    m_fitter->fit(true);
    m_ticker = new StatusTicker(*m_services, *m_factory, this);
    m_ticker->set_session_badge(m_frame.session_count_badge);
    m_ticker->set_outgoing_count([this] {
        return int(client_sessions().size());
    });
    m_ticker->start();
    // Quitting the event loop (SIGTERM, the tray menu) stops the services while Qt still runs.
    connect(
        qApp, &QCoreApplication::aboutToQuit, this, &R17RemoteDesktopMainWindow::shutdown_services);
    // A constructor that throws runs no destructor: the ticker's watcher must still stop while
    // the service factory it reads through exists.
    try {
        _connect_pages();
        _first_fill();
    } catch (...) {
        shutdown_services();
        throw;
    }
}

R17RemoteDesktopMainWindow::~R17RemoteDesktopMainWindow()
{
    shutdown_services();
}

void R17RemoteDesktopMainWindow::_set_up_window()
{
    setWindowTitle(APP_TITLE());
    setProperty("r17_manages_layout", true);
    resize(1180, 700);
    const QString icon_path =
        QDir(BASE_DIR()).filePath(QStringLiteral("r17-remote-desktop_icon.png"));
    if (QFileInfo::exists(icon_path))
        setWindowIcon(QIcon(icon_path));
    setStyleSheet(GLOBAL_LIGHT_STYLESHEET());
}

void R17RemoteDesktopMainWindow::_build_main_ui()
{
    PageFrame::Hooks hooks;
    hooks.show_relay_state = [this](QLabel *pill) {
        RelayStatusPill::apply(
            pill, host_server().relay_status(), host_server().relay_status_detail());
    };
    hooks.build_page = [this](int index) {
        return _build_page(index);
    };
    hooks.nav_clicked = [this](int index) {
        _switch_nav_page(index);
    };
    m_frame = PageFrame::build(this, hooks);
    m_navigator = std::make_unique<PageNavigator>(m_frame, [this] {
        _apply_responsive_layout();
    });
    // Made after the pages: no page builder can select a page half-way through the build.
    m_tabs = std::make_unique<SidebarTabsProxy>(*this, m_frame);
    _wire_sessions_page();
}

QWidget *R17RemoteDesktopMainWindow::_build_page(int index)
{
    ShellPage *page = nullptr;
    if (index == PAGE_SESSIONS) {
        m_sessions_page = new SessionsPage(this);
        page = m_sessions_page;
    } else if (m_page_factory) {
        page = m_page_factory->build_page(index, *this, this);
    } else {
        page = new PlaceholderPage(index, this);
    }
    m_pages.append(page);
    return page->page_widget();
}

void R17RemoteDesktopMainWindow::_wire_sessions_page()
{
    SessionsPage *p = m_sessions_page;
    connect(p, &SessionsPage::connect_requested, this, [this] {
        _switch_nav_page(PAGE_CONNECT);
    });
    connect(p, &SessionsPage::session_count_changed, this, [this](int n) {
        m_tabs->setTabText(
            PAGE_SESSIONS, QStringLiteral("▸ Aktif Uzak Masaüstü Ekranları (%1)").arg(n));
    });
    connect(p, &SessionsPage::panel_docked, this, &R17RemoteDesktopMainWindow::_bring_up);
    connect(p, &SessionsPage::session_leaving, this, [this](RemoteSessionWidget *panel) {
        _for_each_page([panel](ShellPage *page) {
            page->before_session_removed(panel);
        });
    });
    connect(p, &SessionsPage::sessions_changed, this, [this] {
        _for_each_page([](ShellPage *page) {
            page->on_sessions_changed();
        });
    });
    connect(p, &SessionsPage::status_message, this, &R17RemoteDesktopMainWindow::show_status);
}

void R17RemoteDesktopMainWindow::_connect_pages()
{
    if (m_page_factory) {
        m_page_factory->connect_pages({*this, *m_sessions_page, *m_ticker});
        return;
    }
    // The frames only: the connection centre's frame still carries the access widgets.
    m_ticker->set_local_access(
        static_cast<PlaceholderPage *>(m_pages.at(PAGE_CONNECT))->local_access());
}

void R17RemoteDesktopMainWindow::_first_fill()
{
    // Directory, local files and audit log in page order, then the status, then the lists
    // that follow the sessions.
    _for_each_page([](ShellPage *page) {
        page->first_fill();
    });
    _refresh_periodic_status();
    _for_each_page([](ShellPage *page) {
        page->on_sessions_changed();
    });
}

template <typename Call> void R17RemoteDesktopMainWindow::_for_each_page(Call &&call)
{
    for (ShellPage *page : qAsConst(m_pages))
        call(page);
}

crypto_protocol::DeviceIdentity &R17RemoteDesktopMainWindow::identity()
{
    return m_services->identity();
}

network_engine::AuditLogger &R17RemoteDesktopMainWindow::audit()
{
    return m_services->audit();
}

crypto_protocol::EncryptedContactVault &R17RemoteDesktopMainWindow::vault()
{
    return m_services->vault();
}

RelayService &R17RemoteDesktopMainWindow::relay_server()
{
    return m_services->relay_server();
}

HostService &R17RemoteDesktopMainWindow::host_server()
{
    return m_services->host_server();
}

LanService &R17RemoteDesktopMainWindow::lan_discovery()
{
    return m_services->lan_discovery();
}

SessionLauncher &R17RemoteDesktopMainWindow::session_launcher()
{
    return *m_launcher;
}

QString R17RemoteDesktopMainWindow::session_password() const
{
    return m_services->session_password();
}

void R17RemoteDesktopMainWindow::set_session_password(const QString &password)
{
    m_services->set_session_password(password);
}

int R17RemoteDesktopMainWindow::bound_port() const
{
    return m_services->bound_port();
}

int R17RemoteDesktopMainWindow::web_port() const
{
    return m_services->web_port();
}

void R17RemoteDesktopMainWindow::set_web_port(int port)
{
    m_services->set_web_port(port);
}

WebGatewayService *R17RemoteDesktopMainWindow::web_gateway()
{
    return m_services->web_gateway();
}

WebGatewayService &R17RemoteDesktopMainWindow::create_web_gateway(
    int port, const QString &bind_host)
{
    return m_services->create_web_gateway(port, bind_host);
}

void R17RemoteDesktopMainWindow::clear_web_gateway()
{
    m_services->clear_web_gateway();
}

const QList<RemoteSessionWidget *> &R17RemoteDesktopMainWindow::client_sessions() const
{
    return m_sessions_page->client_sessions();
}

void R17RemoteDesktopMainWindow::add_client_session(RemoteSessionWidget *panel)
{
    SessionsPage *p = m_sessions_page;
    connect(
        panel, &RemoteSessionWidget::session_closed, p, &SessionsPage::_on_session_widget_closed);
    connect(panel, &RemoteSessionWidget::presentation_changed, p,
        &SessionsPage::_on_session_presentation_changed);
    // Queued from the worker's thread; the guard skips a panel that is gone meanwhile.
    QPointer<RemoteSessionWidget> guard(panel);
    connect(
        panel->worker(), &RemoteClientWorker::disconnected, p,
        [p, guard](const QString &reason) {
            if (guard)
                p->_on_worker_disconnected(guard, reason);
        },
        Qt::QueuedConnection);
    _for_each_page([panel](ShellPage *page) {
        page->on_session_added(panel);
    });
    p->add_session(panel);
    _for_each_page([](ShellPage *page) {
        page->on_sessions_changed();
    });
}

void R17RemoteDesktopMainWindow::refresh_sessions()
{
    _rebuild_session_tabs();
    _for_each_page([](ShellPage *page) {
        page->on_sessions_changed();
    });
}

void R17RemoteDesktopMainWindow::show_page(int index)
{
    _switch_nav_page(index);
}

void R17RemoteDesktopMainWindow::show_status(const QString &text, int timeout_ms)
{
    statusBar()->showMessage(text, timeout_ms);
}

void R17RemoteDesktopMainWindow::apply_responsive_layout()
{
    _apply_responsive_layout();
}

void R17RemoteDesktopMainWindow::set_header_id_text(const QString &text)
{
    m_frame.lbl_header_id->setText(text);
}

QWidget *R17RemoteDesktopMainWindow::dialog_parent()
{
    return this;
}

void R17RemoteDesktopMainWindow::_switch_nav_page(int index)
{
    m_navigator->switch_page(index);
}

void R17RemoteDesktopMainWindow::_apply_responsive_layout()
{
    if (!m_frame.main_stack)
        return;
    const int index = m_frame.main_stack->currentIndex();
    if (ShellPage *page = m_pages.value(index))
        ResponsiveRows::apply(qobject_cast<QScrollArea *>(m_frame.main_stack->currentWidget()),
            page->responsive_rows());
}

void R17RemoteDesktopMainWindow::_apply_relay_status(const QString &status, const QString &detail)
{
    RelayStatusPill::apply(m_frame.lbl_relay_pill, status, detail);
}

void R17RemoteDesktopMainWindow::_refresh_periodic_status()
{
    m_ticker->refresh();
}

void R17RemoteDesktopMainWindow::_rebuild_session_tabs()
{
    m_sessions_page->_rebuild_session_tabs();
}

void R17RemoteDesktopMainWindow::_size_table_columns(QAbstractItemView *view, QHeaderView *header)
{
    size_table_columns(view, header);
}

void R17RemoteDesktopMainWindow::_fit_to_current_screen(bool force_maximize)
{
    m_fitter->fit(force_maximize);
}

QScreen *R17RemoteDesktopMainWindow::_current_screen() const
{
    return m_fitter->current_screen();
}
