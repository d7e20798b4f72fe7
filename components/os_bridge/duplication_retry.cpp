#include "components/os_bridge/duplication_retry.h"

#include <algorithm>

namespace os_bridge {

bool DuplicationRetry::due(Clock::time_point now) const
{
    return !m_never && now >= m_next;
}

void DuplicationRetry::ready()
{
    m_pause = FIRST_PAUSE;
    m_next = {};
}

void DuplicationRetry::refused(Clock::time_point now)
{
    m_next = now + m_pause;
    m_pause = std::min(m_pause * 2, LONGEST_PAUSE);
}

void DuplicationRetry::unsupported()
{
    m_never = true;
}

} // namespace os_bridge
