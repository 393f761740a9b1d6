#include "app/FramePacer.h"

void FramePacer::SetRate(double framesPerSecond, uint64_t frequency)
{
    m_rate = framesPerSecond > 0.0 ? framesPerSecond : DefaultRate;
    m_period = static_cast<uint64_t>(static_cast<double>(frequency) / m_rate);
}

uint64_t FramePacer::NextWake(uint64_t now)
{
    if (m_period == 0)
        return now;
    if (!m_started)
    {
        // When the first frame began is not known: the next one begins a
        // period after its end.
        m_started = true;
        m_next = now + 2 * m_period;
        return now + m_period;
    }
    if (now >= m_next)
    {
        // On time or late: no sleep. More than a whole frame late (a stall,
        // a loading step) begins a new schedule from now.
        m_next = now - m_next > m_period ? now + m_period : m_next + m_period;
        return now;
    }
    const uint64_t wake = m_next;
    m_next += m_period;
    return wake;
}
