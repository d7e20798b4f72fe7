// HostServerTest - a real host server on 127.0.0.1 with both passwords set, and a client
// identity to reach it with: the fixture of the host server's tests.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"

using namespace crypto_protocol;
using namespace network_engine;
using namespace std::chrono_literals;

class HostServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("HOME", home.path().toUtf8());
        host_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("host")));
        client_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("client")));
        client_id->set_device_name(QStringLiteral("Operatör"));
        host_id->set_unattended_password(QStringLiteral("kalici-parola-1"));
        host_id->set_listen_port(0);
        audit = std::make_unique<AuditLogger>(host_id->config_dir());
        server = std::make_unique<R17HostServer>(*host_id, QStringLiteral("gecici12"), *audit);
        server->set_bind_host(QStringLiteral("127.0.0.1"));
        port = server->start();
    }

    ChannelPtr connect(const QString &password, const QString &mode = QStringLiteral("full"))
    {
        ConnectRequest r;
        r.identity = client_id.get();
        r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
        r.password = password;
        r.requested_mode = mode;
        r.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        return connect_to_remote_device(r);
    }

    ErrorReason refusal(const QString &password)
    {
        try {
            connect(password)->close();
        } catch (const SecurityError &e) {
            return e.reason();
        }
        return ErrorReason::Other;
    }

    // The next message of the given type, skipping frames, telemetry and keep-alives.
    static QJsonObject next_of(const ChannelPtr &ch, int type)
    {
        for (int i = 0; i < 2000; ++i) {
            const Packet p = ch->recv_packet();
            if (p.type == MSG_PING)
                ch->send_packet(MSG_PONG, p.payload);
            if (p.type == type)
                return QJsonDocument::fromJson(p.payload).object();
        }
        return {};
    }

    // The host writes its record after it has answered the client, so give it a moment.
    bool audit_has(const QString &title) const
    {
        const auto until = std::chrono::steady_clock::now() + 3s;
        do {
            for (const QJsonObject &e : audit->read_recent(200)) {
                if (e.value(QStringLiteral("title")).toString() == title)
                    return true;
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    QTemporaryDir home;
    std::unique_ptr<DeviceIdentity> host_id;
    std::unique_ptr<DeviceIdentity> client_id;
    std::unique_ptr<AuditLogger> audit;
    std::unique_ptr<R17HostServer> server;
    int port = 0;
};
