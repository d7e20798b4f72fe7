// DuplicationRetry - when the capturer tries desktop duplication again after it was refused or
// lost. Meanwhile the screen is copied through GDI, so the pauses only decide how soon the
// faster path comes back.
#pragma once

#include <chrono>

namespace os_bridge {

class DuplicationRetry
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds FIRST_PAUSE{2000};
    static constexpr std::chrono::milliseconds LONGEST_PAUSE{30000};

    /// Whether to try opening duplication at now.
    bool due(Clock::time_point now) const;
    /// Duplication works, or a working one ended (session switch, secure desktop, mode
    /// change: usually over by the next try), or another monitor is wanted: the next try is at
    /// once, and a refusal after it pauses briefly.
    void ready();
    /// Opening was refused (busy, secure desktop, no output, another session): try again
    /// after a pause that doubles with each refusal in a row.
    void refused(Clock::time_point now);
    /// The system does not implement duplication at all: never try again.
    void unsupported();

private:
    Clock::time_point m_next{};
    std::chrono::milliseconds m_pause = FIRST_PAUSE;
    bool m_never = false;
};

} // namespace os_bridge
