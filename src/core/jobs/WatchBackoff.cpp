/*
 * Keeps a watch interval between a base and a ceiling: refusals double it, and a success or Reset
 * brings it back to the base.
 */
#include "jobs/WatchBackoff.h"

#include <algorithm>

namespace shangque {

WatchBackoff::WatchBackoff(Duration base, Duration ceiling)
    : m_base(std::max(base, Duration(1)))
    , m_ceiling(std::max(ceiling, m_base))
    , m_interval(m_base)
{
}

WatchBackoff::Duration WatchBackoff::OnRefused()
{
    ++m_refusals;
    // halve the ceiling first, so that doubling cannot overflow
    m_interval = m_interval > m_ceiling / 2 ? m_ceiling : m_interval * 2;
    // Base 5 min, ceiling 60 min: 10, 20, 40, then 60 because 40 exceeds 30, and 60 from then on.
    return m_interval;
}

WatchBackoff::Duration WatchBackoff::OnSuccess()
{
    m_refusals = 0;
    m_interval = m_base;
    return m_interval;
}

void WatchBackoff::Reset(Duration base)
{
    m_base = std::max(base, Duration(1));
    m_ceiling = std::max(m_ceiling, m_base);
    m_interval = m_base;
    m_refusals = 0;
}

} // namespace shangque
