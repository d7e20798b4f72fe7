// LoopbackWindow - what a test of the application's whole window on one machine sets up: a
// temporary HOME, servers on loopback only, ports of this run only, and no H.264 decoder.
#pragma once

#include <memory>

#include <QString>

class QTemporaryDir;
class ServiceFactory;

class LoopbackWindow
{
public:
    /// Before the application object: the identity, vault and audit log go to home, every
    /// server binds loopback and LAN announcements stay on this machine.
    static void isolate(const QTemporaryDir &home);
    /// Before the window: free ports for the relay, the host and the web console, and this
    /// machine's name.
    static void prepare_identity(const QString &device_name = QString());
    /// The window's real services, whose launcher opens panels without H.264.
    static std::unique_ptr<ServiceFactory> services();
    static int free_loopback_port();
};
