// ApprovalHolder - the local user's answer to one incoming connection request, handed from a
// host-server thread to the GUI thread and waited for with a bound.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

#include <QMetaType>

class ApprovalHolder
{
public:
    ApprovalHolder()
        : m_answer(m_promise.get_future().share())
    {
    }

    /// GUI thread. The first answer counts; later ones (after a time-out) change nothing.
    void answer(bool approved)
    {
        std::call_once(m_answered, [&] {
            m_promise.set_value(approved);
        });
    }

    /// Whether the holder is settled: by the user, or by a waiter that gave up (answer(false)).
    /// The question still open closes when it sees this.
    bool answered() const
    {
        return m_answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    }

    /// Server thread. False when refused or when no answer came in time.
    bool wait_for(std::chrono::milliseconds timeout) const
    {
        return m_answer.wait_for(timeout) == std::future_status::ready && m_answer.get();
    }

private:
    std::once_flag m_answered;
    std::promise<bool> m_promise;
    std::shared_future<bool> m_answer;
};

using ApprovalHolderPtr = std::shared_ptr<ApprovalHolder>;
Q_DECLARE_METATYPE(ApprovalHolderPtr)
