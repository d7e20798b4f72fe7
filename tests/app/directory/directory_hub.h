// DirectoryHub - an AppHub for the directory's tests: the connection centre's fixture (real
// identity, vault and audit log in a temporary home) with scripted LAN peers, a quick-access
// row, a fixed bound port and the routes to the connection centre recorded.
#pragma once

#include <optional>

#include <QHBoxLayout>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include "app/directory/reachability_probe.h"
#include "tests/app/connect/connect_hub_fixture.h"

class ScriptedLan : public CountingLan
{
public:
    QVector<network_engine::LanPeer> get_active_peers() const override { return peers; }
    QVector<network_engine::LanPeer> peers;
};

/// Answers every target from a table ("host:port" → online; offline when absent), on the
/// next turn of the event loop, unless held.
class ScriptedProbe : public ReachabilityProbe
{
    Q_OBJECT
public:
    using ReachabilityProbe::ReachabilityProbe;
    void probe(quint64 batch, const QVector<ProbeTarget> &targets) override;
    /// Answers the held batch now.
    void release();

    QMap<QString, bool> online;
    bool hold = false;
    QStringList asked;

private:
    quint64 m_batch = 0;
    QVector<ProbeTarget> m_targets;
};

class DirectoryHub : public ConnectHubFixture
{
public:
    static constexpr int BOUND_PORT = 47000;

    DirectoryHub();

    LanService &lan_discovery() override { return scripted_lan; }
    int bound_port() const override { return BOUND_PORT; }
    void refresh_sessions() override { ++session_refreshes; }
    void start_remote_connection(
        const QString &target, const QString &password, const QString &mode) override;
    void connect_form_target(const QString &target) override { form_targets << target; }
    std::optional<ConnectPromptAnswer> ask_connect_password(
        const QString &machine_name, const QString &device_id, const QString &endpoint) override;
    QBoxLayout *quick_access_row() override { return row; }

    /// A saved record with the eight keys.
    static crypto_protocol::OrderedRecord record(const QString &id, const QString &name,
        const QString &host, const QJsonValue &port, const QString &group);

    ScriptedLan scripted_lan;
    QWidget row_owner;
    QHBoxLayout *row = nullptr;
    /// "target|password|mode" per connection started.
    QStringList connections;
    QStringList form_targets;
    /// "name|id|endpoint" per prompt; answered with prompt_answer.
    QStringList prompts_asked;
    std::optional<ConnectPromptAnswer> prompt_answer;
    int session_refreshes = 0;
};
