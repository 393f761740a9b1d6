// The sample data server: the fixtures' data server (token checks, request
// keys, reply digests) with routes that answer every data request of the
// program with sample data, and one log line per request.
//
// It holds the build's login key and client secret and answers anyone who
// can reach it: it is meant for this machine's loopback address only.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DataServer.h"

namespace sampledata {

class SampleServer
{
public:
    // Seconds since 1970, UTC.
    using Clock = std::function<int64_t()>;
    // Receives each log line, without a line end, on the server's threads.
    using LogSink = std::function<void(const std::string&)>;

    // Bulletins for bulletinZone as SampleBulletinReply gives them.
    SampleServer(std::optional<std::string> bulletinZone, LogSink log, Clock clock = SystemClock);
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    // Listens on the address (any free port when port is 0) and serves on
    // the server's own threads. Throws std::runtime_error when the address
    // cannot be bound (in use, or not this machine's).
    void Start(const std::string& host, int port);
    void Stop();
    int Port() const { return m_server.Port(); }
    std::string BaseUrl() const { return m_server.BaseUrl(); }

    static int64_t SystemClock();

    // The bulletin pieces (testsupport::BulletinPiece) to answer with from
    // now on, whatever the zone, in place of the sample cycle: for tests that
    // issue bulletins at chosen moments. Called on the server's threads.
    using BulletinSource = std::function<std::vector<std::string>(int64_t now)>;
    void SetBulletinSource(BulletinSource source);

private:
    void AddRoutes();
    void LogRequest(const testsupport::RecordedRequest& request);

    testsupport::DataServer m_server;
    std::optional<std::string> m_bulletinZone;
    LogSink m_log;
    Clock m_clock;
    std::mutex m_bulletinMutex;
    BulletinSource m_bulletinSource;
};

// The log line of one request: the UTC time, the method, what was asked for
// (the request token left out; at most 160 characters, non-printable ones
// shown as "?"), the status, and why a request was refused.
std::string RequestLogLine(const testsupport::RecordedRequest& request, int64_t now);

// True when something accepts connections on the address.
bool SomethingListens(const std::string& host, int port);

} // namespace sampledata
