// SingleInstanceLock - one agent per place: a lock file in the agent's folder that one process
// holds while it serves. The system drops it with the process, however that ends, so an agent
// that the service restarts after a crash or a kill finds it free again.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

class SingleInstanceLock
{
public:
    /// Takes the lock of path, making the file when it is missing (owner-only). Null when
    /// another process holds it (held, when given, is then set) or the file cannot be opened;
    /// error tells which in Turkish.
    static std::unique_ptr<SingleInstanceLock> acquire(
        const QString &path, QString *error, bool *held = nullptr);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

private:
    explicit SingleInstanceLock(std::intptr_t handle)
        : m_handle(handle)
    {
    }

    /// A file descriptor, or a Windows file handle.
    std::intptr_t m_handle;
};
