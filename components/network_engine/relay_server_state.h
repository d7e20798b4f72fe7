// The shared state of one R17RelayServer: its sockets, its book of registrations and joins, and
// its threads. Worker threads hold it by shared_ptr, so none depends on the server object.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include <QJsonObject>

#include "components/network_engine.h"
#include "components/network_engine/listening_socket.h"
#include "components/network_engine/relay_registry.h"

namespace network_engine {

struct R17RelayServer::State
{
    AuditLogger &audit;
    int configured_port;
    QString bind_host;
    std::atomic<int> bound_port{0};
    std::atomic<bool> stopping{false};
    ListeningSocket listener;
    std::thread accept_thread;

    std::mutex mutex; // guards everything below
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<Worker> threads;
    RelayRegistry registry;

    State(AuditLogger &log, int port, const QString &host)
        : audit(log)
        , configured_port(port)
        , bind_host(host)
    {
    }

    void accept_loop();
    void handle(NativeSocket fd, const QString &source);
    void serve_host(
        NativeSocket fd, const QString &source, const QJsonObject &request, const QString &nonce);
    void keep_registration(const std::shared_ptr<RelayHost> &control);
    void end_registration(const QString &id, const std::shared_ptr<RelayHost> &control);
    void serve_operator(NativeSocket fd, const QString &source, const QJsonObject &request);
    NativeSocket await_host(RelayJoin &join);
    bool take_operator(NativeSocket fd, const QJsonObject &request, const QString &nonce);
    void forward(NativeSocket a, NativeSocket b);
    void release(NativeSocket fd);
    void reap_finished();
};

} // namespace network_engine
