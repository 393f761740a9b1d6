// The main loop's clock: timer units accumulate from pass to pass and are paid
// out as simulation ticks of exactly 1/32 s. Nothing is capped, so after a
// stall every missed tick runs in the next pass; the part of a tick not yet
// simulated is the frame's time argument, so motion stays smooth between
// ticks. Pure arithmetic over timer readings, so it is tested without a timer.
#pragma once

#include <cstdint>

class FixedTickClock
{
public:
    static constexpr double TickSeconds = 1.0 / 32.0;

    // Starts counting: the frequency in timer units per second and the first
    // reading, which becomes the previous pass's value; nothing accumulated.
    void Start(uint64_t frequency, uint64_t now);
    bool IsStarted() const { return m_frequency != 0; }

    // Adds the units elapsed since the previous reading; this reading
    // becomes the previous one. A reading before the previous one adds nothing.
    void Accumulate(uint64_t now);
    // Makes the reading the previous one without adding the time before it:
    // that time is not simulated.
    void Rebase(uint64_t now) { m_previous = now; }
    // While at least one whole tick is accumulated: removes one tick's units
    // (frequency / 32, truncated) and returns true.
    bool TakeTick();

    // The accumulated units not yet simulated, in seconds.
    double RemainderSeconds() const;
    uint64_t Accumulated() const { return m_accumulator; }
    uint64_t Frequency() const { return m_frequency; }

private:
    uint64_t m_frequency = 0;
    uint64_t m_previous = 0;
    uint64_t m_accumulator = 0;
};
