// DirectoryHub - the fake hub for the directory's tests (real identity, vault and audit log in a
// temporary home, a recording launcher) with scripted LAN peers, a quick-access row for the
// page and a fixed bound port.
#pragma once

#include <QHBoxLayout>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include "app/directory/reachability_probe.h"
#include "tests/support/fake_hub.h"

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

class DirectoryHub : public FakeHub
{
public:
    static constexpr int BOUND_PORT = 47000;

    DirectoryHub();

    LanService &lan_discovery() override { return scripted_lan; }
    int bound_port() const override { return BOUND_PORT; }

    /// A saved record with the eight keys.
    static crypto_protocol::OrderedRecord record(const QString &id, const QString &name,
        const QString &host, const QJsonValue &port, const QString &group);

    ScriptedLan scripted_lan;
    /// The connection centre's row of quick-access cards, as the page is given it.
    QWidget row_owner;
    QHBoxLayout *row = nullptr;
};
