// Waiting on an attempt to open a named pipe that must not wait for the
// pipe's other end. Header only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace testsupport
{

// Waits for the attempt to end. An attempt still stuck after 5 s is let go
// by opening the pipe's other end (O_RDONLY: as a reader; O_WRONLY: as a
// writer) for a moment, as often as it takes. True when it had to be: the
// attempt waited for the other end.
template <typename T>
bool WaitedForTheOtherEnd(std::future<T>& attempt, const std::string& pipe, int otherEnd)
{
    bool waited = false;
    while (attempt.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
    {
        waited = true;
        const int end = ::open(pipe.c_str(), otherEnd | O_NONBLOCK | O_CLOEXEC);
        if (end >= 0)
        {
            // A writer let go writes into the pipe while its reader is there.
            attempt.wait_for(std::chrono::seconds(1));
            ::close(end);
        }
    }
    return waited;
}

} // namespace testsupport
