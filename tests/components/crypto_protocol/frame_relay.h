// FrameRelay - a man in the middle for channel tests: sits between a client socket and a host
// socket, passes every length-prefixed frame on, and lets a test alter, drop, repeat or
// reorder the frames of one direction.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <QByteArray>
#include <QVector>

#include "components/socket_platform.h"

enum class Direction { ClientToHost, HostToClient };

/// What the relay writes in place of one frame.
struct RelayAction
{
    QVector<QByteArray> out;
    bool close_after = false;
};

class FrameRelay
{
public:
    /// index counts the frames of that direction from 0 (the hello is 0).
    using Mutator = std::function<RelayAction(Direction, int index, const QByteArray &frame)>;

    explicit FrameRelay(Mutator mutator = {});
    ~FrameRelay();
    FrameRelay(const FrameRelay &) = delete;
    FrameRelay &operator=(const FrameRelay &) = delete;

    /// Hand these to open_client_channel and HostLogin; they take ownership.
    socket_platform::NativeSocket client_fd() const { return m_client_end; }
    socket_platform::NativeSocket host_fd() const { return m_host_end; }
    int frames_seen(Direction d) const;

private:
    void pump(socket_platform::NativeSocket from, socket_platform::NativeSocket to, Direction d);

    Mutator m_mutator;
    socket_platform::NativeSocket m_client_end = socket_platform::NO_SOCKET;
    socket_platform::NativeSocket m_host_end = socket_platform::NO_SOCKET;
    socket_platform::NativeSocket m_relay_client = socket_platform::NO_SOCKET;
    socket_platform::NativeSocket m_relay_host = socket_platform::NO_SOCKET;
    std::atomic<int> m_seen_c2h{0};
    std::atomic<int> m_seen_h2c{0};
    std::thread m_c2h;
    std::thread m_h2c;
};
