// Paces the main loop at the display's rate whatever the buffer swap does.
// Where the swap waits for the vertical blank the pacer finds each deadline
// already reached and never sleeps; where it does not wait (a virtual X
// server, vertical sync off, a compositor that ignores the swap interval)
// the loop would otherwise draw as fast as the driver allows, hundreds of
// frames a second at several cores. The fixed simulation tick does not
// depend on it. Pure arithmetic over timer readings, so it is tested
// without a timer or a display.
#pragma once

#include <cstdint>

class FramePacer
{
public:
    // The rate used when the display does not report one.
    static constexpr double DefaultRate = 60.0;

    // Frames per second (a rate of 0 or below means DefaultRate) on a timer
    // of frequency units per second. Keeps the schedule's phase.
    void SetRate(double framesPerSecond, uint64_t frequency);
    double Rate() const { return m_rate; }
    uint64_t Period() const { return m_period; }

    // Called once per frame after it was presented, with the timer's
    // reading: the reading until which the loop sleeps before its next
    // pass; `now` itself when no sleep is due. Deadlines follow one another
    // a period apart from the first frame, so sleeping a little too long
    // does not lower the rate; a loop that fell more than a frame behind
    // starts a new schedule instead of drawing the missed frames at once.
    uint64_t NextWake(uint64_t now);

private:
    double m_rate = DefaultRate;
    uint64_t m_period = 0;
    uint64_t m_next = 0;
    bool m_started = false;
};
