#include "app/shell/shell_services.h"

#include <exception>
#include <utility>

#include <QtGlobal>

#include "app/shell/service_factory.h"

ShellServices::ShellServices(
    ServiceFactory &factory, network_engine::R17HostServer::RelayStatusCallback on_relay_status)
{
    // A constructor that throws runs no destructor of its own: stop what already runs here.
    try {
        _create(factory, std::move(on_relay_status));
    } catch (...) {
        shutdown();
        throw;
    }
}

ShellServices::~ShellServices()
{
    shutdown();
}

void ShellServices::_create(
    ServiceFactory &factory, network_engine::R17HostServer::RelayStatusCallback on_relay_status)
{
    m_factory = &factory;
    m_identity = factory.make_identity();
    // Before any port is read, so that a preset's ports count for every service below.
    factory.apply_agent_preset(*m_identity);
    m_session_password = factory.make_session_password();
    m_audit = factory.make_audit(m_identity->config_dir());
    m_vault = factory.make_vault(*m_identity);
    m_relay = factory.make_relay(m_identity->relay_port(), QStringLiteral("127.0.0.1"), *m_audit);
    m_relay->start();
    m_host = factory.make_host(*m_identity, m_session_password, *m_audit);
    m_host->set_host_allowed_mode(QStringLiteral("full"));
    m_host->set_allow_remote_shell(false);
    // Operators admitted with the temporary password must not plant a permanent one.
    m_host->set_allow_remote_unattended_setup(false);
    m_host->set_on_relay_status(std::move(on_relay_status));
    m_service_state_at_start = factory.system_service_state();
    if (m_service_state_at_start == QLatin1String("running"))
        m_bound_port = m_identity->listen_port();
    else
        m_bound_port = m_host->start();
    m_lan = factory.make_lan(*m_identity);
    m_lan->set_announced_port(m_bound_port);
    m_lan->start();
    m_web_port = m_identity->web_port();
}

WebGatewayService &ShellServices::create_web_gateway(int port, const QString &bind_host)
{
    if (m_web_gateway) {
        m_web_gateway->stop();
        m_web_gateway.reset();
    }
    m_web_gateway = m_factory->make_web_gateway(*m_host, port, bind_host);
    return *m_web_gateway;
}

void ShellServices::set_session_password(const QString &password)
{
    m_session_password = password;
    m_host->set_session_password(password);
}

void ShellServices::set_bound_port(int port)
{
    m_bound_port = port;
    if (m_lan)
        m_lan->set_announced_port(port);
}

template <typename Step> void ShellServices::_guarded(const char *what, Step &&step) noexcept
{
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("Stopping the %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("Stopping the %s failed", what);
    }
}

void ShellServices::shutdown() noexcept
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    if (m_host) {
        _guarded("host server", [this] {
            m_host->stop();
        });
        // Stopped first: without an approval callback the server would admit logins in
        // progress unasked. Afterwards no server thread may reach into the window any more.
        _guarded("host server callbacks", [this] {
            m_host->set_on_relay_status(nullptr);
            m_host->set_on_approval_request(nullptr);
            m_host->set_on_chat(nullptr);
            m_host->set_on_clipboard(nullptr);
        });
    }
    if (m_lan)
        _guarded("LAN discovery", [this] {
            m_lan->stop();
        });
    if (m_web_gateway)
        _guarded("web console", [this] {
            m_web_gateway->stop();
            m_web_gateway.reset();
        });
    if (m_relay)
        _guarded("relay server", [this] {
            m_relay->stop();
        });
}
