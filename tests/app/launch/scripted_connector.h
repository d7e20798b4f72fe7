// ScriptedConnector - a stand-in for connect_to_remote_device that behaves like it where the
// page depends on it: progress lines, the pin check for an expected fingerprint, the trust
// question otherwise, then a scripted channel or a scripted failure.
#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "tests/support/fake_channel.h"

/// A scripted channel whose fingerprint the test chooses.
class PeerChannel : public FakeChannel
{
public:
    QString peer_fingerprint() const override { return fingerprint; }
    QString fingerprint = QStringLiteral("AAAA-1111");
};

struct ScriptedConnector
{
    /// The peer that answers.
    QString peer_id = QStringLiteral("123456789");
    QString peer_fp = QStringLiteral("AAAA-1111");
    QString peer_name = QStringLiteral("Uzak Makine");
    QString granted_mode = QStringLiteral("full");
    /// When set, the connect fails with this text (after progress, before any trust check).
    std::optional<QString> fail_text;
    crypto_protocol::ErrorReason fail_reason = crypto_protocol::ErrorReason::Other;
    /// A faulty connector that neither compares nor asks.
    bool skip_trust = false;
    /// Runs inside the connect call, after the first progress line.
    std::function<void()> during_connect;

    QList<network_engine::ConnectRequest> requests;
    std::shared_ptr<PeerChannel> channel;

    crypto_protocol::ChannelPtr operator()(const network_engine::ConnectRequest &r);
    /// A connector for the page that forwards to this script.
    std::function<crypto_protocol::ChannelPtr(const network_engine::ConnectRequest &)> fn();
};
