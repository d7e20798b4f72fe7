// FakeHub - the AppHub of the page tests: a real identity, audit log and vault in a temporary
// home, a recording host server, a LAN without peers, a recording launcher (or a real one the
// test hands in), a main window as the parent of every box, and a session list whose steps can
// be made to fail. Pages it hosts get the session events as the main window gives them.
#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include "app/launch/session_launcher.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/app_hub.h"
#include "app/shell/host_service.h"
#include "app/shell/lan_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

class ShellPage;

/// Records what a page sets on the host server.
class RecordingHost : public HostService
{
public:
    int start() override { return 0; }
    void stop() override { }
    bool running() const override { return true; }
    QString session_password() const override { return password; }
    void set_session_password(const QString &p) override { password = p; }
    QString host_allowed_mode() const override { return mode; }
    void set_host_allowed_mode(const QString &m) override { mode = m; }
    bool allow_remote_shell() const override { return shell; }
    void set_allow_remote_shell(bool a) override { shell = a; }
    bool allow_remote_unattended_setup() const override { return setup; }
    void set_allow_remote_unattended_setup(bool a) override { setup = a; }
    void set_on_approval_request(network_engine::R17HostServer::ApprovalCallback cb) override
    {
        approval = std::move(cb);
    }
    void set_on_relay_status(network_engine::R17HostServer::RelayStatusCallback) override { }
    void set_on_chat(network_engine::R17HostServer::ChatCallback) override { }
    void set_on_clipboard(network_engine::R17HostServer::ClipboardCallback) override { }
    QString relay_status() const override { return {}; }
    QString relay_status_detail() const override { return {}; }
    QMap<QString, SessionInfo> active_sessions() const override { return {}; }
    bool disconnect_peer(const QString &) override { return false; }
    bool send_chat(const QString &, const QString &) override { return false; }
    void send_clipboard(const QString &) override { }
    QString file_root() const override { return {}; }
    network_engine::R17HostServer *engine() override { return nullptr; }

    QString password;
    QString mode = QStringLiteral("full");
    bool shell = false;
    bool setup = false;
    network_engine::R17HostServer::ApprovalCallback approval;
};

class CountingLan : public LanService
{
public:
    void start() override { }
    void stop() override { }
    bool running() const override { return true; }
    void set_announced_port(int) override { }
    void broadcast_now() override { ++broadcasts; }
    QVector<network_engine::LanPeer> get_active_peers() const override { return {}; }
    network_engine::R17LanDiscoveryService *engine() override { return nullptr; }

    int broadcasts = 0;
};

/// Records the sessions asked for and answers the password prompt from a script.
class RecordingLauncher : public SessionLauncher
{
    Q_OBJECT
public:
    void start_remote_connection(const QString &target_input, const QString &password,
        const QString &requested_mode = QStringLiteral("full")) override;
    std::optional<ConnectPromptAnswer> ask_connect_password(const QString &machine_name,
        const QString &device_id, const QString &endpoint,
        const QString &preset_mode = QString()) override;
    bool connecting() const override { return false; }

    /// "target|password|mode" per connection started.
    QStringList connections;
    /// "name|id|endpoint" per prompt; answered with prompt_answer.
    QStringList prompts_asked;
    std::optional<ConnectPromptAnswer> prompt_answer;
};

class FakeHub : public AppHub
{
public:
    FakeHub();
    /// Closes the sessions still open before the services they were opened with go.
    ~FakeHub() override;
    FakeHub(const FakeHub &) = delete;
    FakeHub &operator=(const FakeHub &) = delete;

    crypto_protocol::DeviceIdentity &identity() override { return *m_identity; }
    network_engine::AuditLogger &audit() override { return *m_audit; }
    crypto_protocol::EncryptedContactVault &vault() override { return *m_vault; }
    /// The page tests have no relay: this throws.
    RelayService &relay_server() override;
    HostService &host_server() override { return host; }
    LanService &lan_discovery() override { return lan; }
    SessionLauncher &session_launcher() override { return *launcher; }
    QString session_password() const override { return host.password; }
    void set_session_password(const QString &password) override { host.password = password; }
    int bound_port() const override { return 0; }
    int web_port() const override { return 0; }
    void set_web_port(int) override { }
    WebGatewayService *web_gateway() override { return nullptr; }
    WebGatewayService &create_web_gateway(int, const QString &) override;
    void clear_web_gateway() override { }
    const QList<RemoteSessionWidget *> &client_sessions() const override { return m_sessions; }
    /// Lists the panel as the main window does: the hosted pages see it first, then the list
    /// changes; a closed panel leaves the list after the pages were told.
    void add_client_session(RemoteSessionWidget *panel) override;
    void refresh_sessions() override;
    void show_page(int index) override;
    void show_status(const QString &text, int timeout_ms) override;
    void apply_responsive_layout() override { }
    void set_header_id_text(const QString &) override { }
    QWidget *dialog_parent() override { return &window; }

    /// From now on the page gets the session events (added, leaving, list changed).
    void host_page(ShellPage *page);
    /// Lists the session and starts its worker, as the launcher does.
    void open(RemoteSessionWidget *panel);
    /// Every audit record, as "kind|title|detail".
    QStringList audit_lines() const;
    /// Lets queued signals and deferred deletions run.
    static void settle();

    QTemporaryDir home;
    QMainWindow window;
    RecordingHost host;
    CountingLan lan;
    RecordingLauncher recording_launcher;
    /// What session_launcher() hands out; a test may put a real one here.
    SessionLauncher *launcher = &recording_launcher;
    QList<int> pages_shown;
    int session_refreshes = 0;
    /// Throws from add_client_session after listing the panel, or from show_page.
    bool fail_listing = false;
    bool fail_show_page = false;
    /// Every panel and worker handed over, to see that a failure leaves none behind.
    QList<QPointer<RemoteSessionWidget>> panels;
    QList<QPointer<RemoteClientWorker>> workers;

private:
    void _on_closed(RemoteSessionWidget *panel);

    std::unique_ptr<crypto_protocol::DeviceIdentity> m_identity;
    std::unique_ptr<network_engine::AuditLogger> m_audit;
    std::unique_ptr<crypto_protocol::EncryptedContactVault> m_vault;
    QList<RemoteSessionWidget *> m_sessions;
    QList<ShellPage *> m_pages;
};
