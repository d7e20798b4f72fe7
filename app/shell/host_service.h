// HostService - the server of incoming sessions as the shell and the pages drive it. Every
// member may be called from the GUI thread while the server's own threads run.
#pragma once

#include <QMap>
#include <QString>

#include "components/network_engine.h"

class HostService
{
public:
    using SessionInfo = network_engine::R17HostServer::SessionInfo;

    virtual ~HostService() = default;

    /// Returns the bound port; throws crypto_protocol::SecurityError. Restartable after stop.
    virtual int start() = 0;
    /// Safe when never started, and when called again.
    virtual void stop() = 0;
    virtual bool running() const = 0;

    virtual QString session_password() const = 0;
    virtual void set_session_password(const QString &password) = 0;
    virtual QString host_allowed_mode() const = 0;
    virtual void set_host_allowed_mode(const QString &mode) = 0;
    virtual bool allow_remote_shell() const = 0;
    virtual void set_allow_remote_shell(bool allow) = 0;
    virtual bool allow_remote_unattended_setup() const = 0;
    virtual void set_allow_remote_unattended_setup(bool allow) = 0;

    /// The callbacks run on the server's threads; a null function removes one.
    virtual void set_on_approval_request(network_engine::R17HostServer::ApprovalCallback cb) = 0;
    virtual void set_on_relay_status(network_engine::R17HostServer::RelayStatusCallback cb) = 0;
    virtual void set_on_chat(network_engine::R17HostServer::ChatCallback cb) = 0;
    virtual void set_on_clipboard(network_engine::R17HostServer::ClipboardCallback cb) = 0;

    virtual QString relay_status() const = 0;
    virtual QString relay_status_detail() const = 0;

    /// A copy taken under the server's own lock: client ID to the operator it names.
    virtual QMap<QString, SessionInfo> active_sessions() const = 0;
    virtual bool disconnect_peer(const QString &client_id) = 0;
    virtual bool send_chat(const QString &client_id, const QString &text) = 0;
    virtual void send_clipboard(const QString &text) = 0;
    /// The only folder that incoming file operations may touch.
    virtual QString file_root() const = 0;

    /// The engine object for the local web console; null in tests with a fake.
    virtual network_engine::R17HostServer *engine() = 0;
};
