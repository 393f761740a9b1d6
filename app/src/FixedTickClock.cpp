/*
 * Turns readings of a counter with a known frequency into fixed-length ticks. Start sets the
 * frequency and the baseline reading. Accumulate adds the counts that have passed since the
 * previous reading. Each successful TakeTick consumes one TickSeconds worth of counts, so a caller
 * loops on it after each Accumulate to run the ticks that are due. RemainderSeconds reports the
 * time accumulated but not yet consumed.
 */
#include "app/FixedTickClock.h"

void FixedTickClock::Start(uint64_t frequency, uint64_t now)
{
    m_frequency = frequency;
    m_previous = now;
    m_accumulator = 0;
}

void FixedTickClock::Accumulate(uint64_t now)
{
    // A reading at or before the previous one adds nothing, which keeps the unsigned difference
    // from wrapping. It still becomes the new baseline.
    if (now > m_previous)
        m_accumulator += now - m_previous;
    m_previous = now;
}

bool FixedTickClock::TakeTick()
{
    // A zero frequency yields no ticks and avoids a division by zero.
    if (m_frequency == 0)
        return false;
    if (static_cast<double>(m_accumulator) / static_cast<double>(m_frequency) < TickSeconds)
        return false;
    // The amount taken is truncated to whole counts. For example, a frequency of 1000 with a tick
    // of 1/60 s gives 16.67, so 16 counts are removed.
    m_accumulator -= static_cast<uint64_t>(static_cast<double>(m_frequency) * TickSeconds);
    return true;
}

double FixedTickClock::RemainderSeconds() const
{
    if (m_frequency == 0)
        return 0.0;
    // The accumulated counts not yet consumed by TakeTick, expressed in seconds.
    return static_cast<double>(m_accumulator) / static_cast<double>(m_frequency);
}
