// zephra-sampleserver: the local data server with sample data, so that the
// program shows a broadcast on a machine without a network (see
// SampleServer.h and --help).
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SampleServer.h"
#include "SampleServerOptions.h"
#include "feeds/Endpoints.h"

namespace {

constexpr int ExitBadArguments = 2;
constexpr int ExitCannotListen = 3;

void PrintLine(const std::string& line)
{
    // Request lines come from the server's threads; whole lines only, and
    // at once, since the log is usually a file.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Waits for SIGINT or SIGTERM, or until the seconds have passed (none:
// no limit). The signals must be blocked in every thread.
void WaitForStop(const sigset_t& signals, std::optional<int64_t> seconds)
{
    if (!seconds)
    {
        int signal = 0;
        sigwait(&signals, &signal);
        return;
    }
    timespec left{static_cast<time_t>(*seconds), 0};
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (sigtimedwait(&signals, nullptr, &left) < 0)
    {
        // Interrupted by another signal: wait out the rest.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t elapsed = now.tv_sec - start.tv_sec;
        if (elapsed >= *seconds)
            return;
        left = timespec{static_cast<time_t>(*seconds - elapsed), 0};
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string endpoint = DefaultEndpoints().dataServer;
    sampledata::SampleServerOptions options;
    std::string error;
    if (!sampledata::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), endpoint, options, error))
    {
        std::fprintf(stderr, "zephra-sampleserver: %s\n", error.c_str());
        return ExitBadArguments;
    }
    if (options.help)
    {
        std::fputs(sampledata::UsageText(endpoint).c_str(), stdout);
        return 0;
    }
    const std::string address = options.host + " port " + std::to_string(options.port);
    if (options.probe)
    {
        const bool listening = sampledata::SomethingListens(options.host, options.port);
        std::printf("%s: %s\n", address.c_str(), listening ? "a server listens" : "nothing listens");
        return listening ? 0 : 1;
    }

    // Blocked before the server's threads start, so that they inherit the
    // mask and only the wait below takes these signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try
    {
        sampledata::SampleServer server(options.bulletinZone, PrintLine);
        server.Start(options.host, options.port);
        PrintLine("zephra-sampleserver: listening on " + server.BaseUrl() + " (bulletins: " +
                  (options.bulletinZone ? "sample ones for " + *options.bulletinZone : std::string("none")) + ")");
        WaitForStop(signals, options.quitAfterSeconds);
        server.Stop();
        PrintLine("zephra-sampleserver: stopped");
    }
    catch (const std::exception& failure)
    {
        std::fprintf(stderr, "zephra-sampleserver: %s\n", failure.what());
        return ExitCannotListen;
    }
    return 0;
}
