// Discovery datagrams for tests: announcements sent over loopback from any 127.0.0.0/8
// address, as machines there would send them, and a bounded wait for what they cause.
#pragma once

#include <chrono>
#include <thread>

#include <QByteArray>
#include <QString>

/// A random port for one test's discovery service; services share ports by design.
int random_discovery_port();
/// Sends data to 127.0.0.1:port from the given loopback address.
void send_datagram(int port, const QByteArray &data, const char *source = "127.0.0.1");
/// A well-formed announcement of id with the given host port.
QByteArray announcement_of(const QString &id, int port);

/// Polls pred until it holds or the limit has passed; its last answer.
template <typename Pred> bool wait_for(Pred pred, int limit_ms = 8000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < until && !pred())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return pred();
}
