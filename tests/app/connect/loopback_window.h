// LoopbackWindow - what a test of the application's whole window on one machine sets up: a
// temporary HOME, servers on loopback only, ports of this run only, and no H.264 decoder.
#pragma once

#include <QString>

class QTemporaryDir;

class LoopbackWindow
{
public:
    /// Before the application object: the identity, vault and audit log go to home, every
    /// server binds loopback and LAN announcements stay on this machine.
    static void isolate(const QTemporaryDir &home);
    /// Before the window: free ports for the relay, the host and the web console, this
    /// machine's name, and panels without H.264.
    static void prepare_identity(const QString &device_name = QString());
    static int free_loopback_port();
};
