// The shared state of one R17RelayServer: its sockets, its book of registrations and joins, and
// its threads. Worker threads hold it by shared_ptr, so none depends on the server object.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include <QJsonObject>

#include "components/network_engine.h"
#include "components/network_engine/relay_registry.h"

namespace network_engine {

struct R17RelayServer::State
{
    AuditLogger &audit;
    int configured_port;
    QString bind_host;
    std::atomic<int> bound_port{0};
    std::atomic<bool> stopping{false};
    int listen_fd = -1;
    int wake_pipe[2] = {-1, -1};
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
    void handle(int fd, const QString &source);
    void serve_host(
        int fd, const QString &source, const QJsonObject &request, const QString &nonce);
    void keep_registration(const std::shared_ptr<RelayHost> &control);
    void end_registration(const QString &id, const std::shared_ptr<RelayHost> &control);
    void serve_operator(int fd, const QString &source, const QJsonObject &request);
    int await_host(RelayJoin &join);
    bool take_operator(int fd, const QJsonObject &request, const QString &nonce);
    void forward(int a, int b);
    void release(int fd);
    void reap_finished();
};

} // namespace network_engine
