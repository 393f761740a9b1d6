/*
 * Serves sample data through a test-support server. The constructor turns off request keeping,
 * sets the data version and installs an observer that logs each request, then registers the
 * routes. metarList answers with observations or station flag words, listLatLon with extended or
 * batched forecasts, cwa with bulletins from a settable source or from sample bulletins, and "/"
 * with a plain note. The injected clock stamps every reply and log line. SetBulletinSource and the
 * cwa route both lock m_bulletinMutex around the source. SomethingListens checks whether a host
 * and port accept connections.
 */
#include "SampleServer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <vector>

#include "FeedReplies.h"
#include "Printed.h"
#include "SampleBulletins.h"
#include "SampleForecasts.h"
#include "SampleObservations.h"
#include "feeds/Version.h"
#include "foundation/Text.h"

namespace sampledata {

namespace {

// The program asks for a few dozen stations or positions at a time; a
// request for more is refused rather than answered with megabytes.
constexpr size_t MaxPlacesPerRequest = 1000;
// Shown cuts a logged field at this many characters and appends "...".
constexpr size_t MaxLoggedCharacters = 160;

// The status 413 reply with a short plain-text body, used by both list routes when a request names
// too many places.
testsupport::DataReply TooManyPlaces()
{
    testsupport::DataReply reply;
    reply.status = 413;
    const std::string text = "Too many places in one request";
    reply.body.assign(text.begin(), text.end());
    return reply;
}

// Replaces every byte outside printable ASCII with '?', so one request cannot break or forge log
// lines.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (const char c : text)
    {
        if (shown.size() >= MaxLoggedCharacters)
            return shown + "...";
        const unsigned char byte = static_cast<unsigned char>(c);
        shown.push_back(byte >= 0x20 && byte < 0x7F ? c : '?');
    }
    return shown;
}

// The query without its request token, which says nothing to a reader.
std::string WithoutToken(const std::string& query)
{
    // Drops empty parameters and any that begin with "vtok=", so "a=1&vtok=x&&b=2" becomes
    // "a=1&b=2".
    std::string kept;
    for (const std::string& parameter : Split(query, '&'))
    {
        if (!parameter.empty() && parameter.compare(0, 5, "vtok=") != 0)
            kept += (kept.empty() ? "" : "&") + parameter;
    }
    return kept;
}

// Formats seconds since 1970 as "YYYY-MM-DD hh:mm:ss" in UTC for the start of each log line.
std::string UtcText(int64_t seconds)
{
    const std::chrono::sys_seconds instant{std::chrono::seconds{seconds}};
    const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(instant);
    const std::chrono::year_month_day day{date};
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{instant - date};
    return Printed("%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                   static_cast<unsigned>(day.day()), static_cast<int>(time.hours().count()),
                   static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
}

} // namespace

SampleServer::SampleServer(std::optional<std::string> bulletinZone, LogSink log, Clock clock)
    : m_bulletinZone(std::move(bulletinZone)), m_log(std::move(log)), m_clock(std::move(clock))
{
    // A server that runs for days keeps no list of its requests; the log
    // has them.
    m_server.SetKeepRequests(false);
    m_server.SetDataVersion(GetVersion());
    // The observer captures this, so the inner server must not call it after this object is gone.
    m_server.SetRequestObserver([this](const testsupport::RecordedRequest& request) { LogRequest(request); });
    AddRoutes();
}

void SampleServer::Start(const std::string& host, int port)
{
    m_server.Start(host, port);
}

void SampleServer::Stop()
{
    m_server.Stop();
}

// Seconds since 1970 from the system clock, in the form the clock callback returns.
int64_t SampleServer::SystemClock()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SampleServer::SetBulletinSource(BulletinSource source)
{
    // Taken by the cwa route too, so a source is never swapped while a reply is being built from
    // it.
    std::lock_guard<std::mutex> lock(m_bulletinMutex);
    m_bulletinSource = std::move(source);
}

void SampleServer::AddRoutes()
{
    m_server.AddRoute("metarList", testsupport::ObservationRoute([this](const testsupport::ObservationQuery& query,
                                                                        const testsupport::DataRequest&) {
                          // The size is checked before any work, so an oversized request costs
                          // nothing more than the check.
                          if (query.stations.size() > MaxPlacesPerRequest)
                              return TooManyPlaces();
                          const int64_t now = m_clock();
                          // A metrics request gets one flag word per station and no reports.
                          if (query.metrics)
                          {
                              std::vector<uint16_t> words;
                              for (const std::string& station : query.stations)
                                  words.push_back(SampleStationFlags(station));
                              return testsupport::Ok(testsupport::MetricsReply(words));
                          }
                          std::vector<testsupport::ReportRecord> reports;
                          for (const std::string& station : query.stations)
                              reports.push_back(SampleReport(station, now));
                          return testsupport::Ok(testsupport::ObservationReply(reports));
                      }));

    m_server.AddRoute("listLatLon", testsupport::ForecastRoute([this](const testsupport::ForecastQuery& query,
                                                                      const testsupport::DataRequest&) {
                          if (query.positions.size() > MaxPlacesPerRequest)
                              return TooManyPlaces();
                          const int64_t now = m_clock();
                          double latitude = 0;
                          double longitude = 0;
                          if (query.extended)
                          {
                              // One position; the server cannot tell a forecast for a place it
                              // cannot read.
                              if (query.positions.empty() || !ParsePosition(query.positions.front(), latitude, longitude))
                                  return testsupport::Ok(testsupport::ForecastReply(true, false, {}));
                              return testsupport::Ok(testsupport::ForecastReply(
                                  false, true, SampleExtendedPeriods(latitude, longitude, now)));
                          }
                          // SampleBatchPeriods overwrites this from the clock of the first
                          // readable position.
                          bool highFirst = true;
                          const std::vector<testsupport::ForecastPeriod> nodes =
                              SampleBatchPeriods(query.positions, now, highFirst);
                          return testsupport::Ok(testsupport::ForecastReply(false, highFirst, nodes));
                      }));

    m_server.AddRoute("cwa", testsupport::BulletinRoute([this](const testsupport::DataRequest& request) {
                          const int64_t now = m_clock();
                          // The lock is held while the source runs, so SetBulletinSource waits
                          // until this reply is built.
                          std::lock_guard<std::mutex> lock(m_bulletinMutex);
                          if (m_bulletinSource)
                              return testsupport::Ok(
                                  testsupport::BulletinReply(testsupport::Timestamp14(now), m_bulletinSource(now)));
                          // With no source set, sample bulletins are built from the request's
                          // parameters and the zone given to the constructor.
                          return testsupport::Ok(SampleBulletinReply(request.params, m_bulletinZone, now));
                      }));

    m_server.AddRawRoute("/", [](const testsupport::RawRequest&) {
        testsupport::RawResponse response;
        response.body = "Zephra sample data server: the program's data requests go to /v4data.php.\n";
        return response;
    });
}

void SampleServer::LogRequest(const testsupport::RecordedRequest& request)
{
    // With no log sink set, requests are not logged at all.
    if (m_log)
        m_log(RequestLogLine(request, m_clock()));
}

// Requests outside /v4data.php are logged by path alone. A POST with a body logs the body plus any
// query, and a bare GET logs "login". For "GET /v4data.php?a=1&vtok=x" with status 200 the line
// ends "GET a=1 -> 200".
std::string RequestLogLine(const testsupport::RecordedRequest& request, int64_t now)
{
    const size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : WithoutToken(request.target.substr(question + 1));
    std::string asked;
    if (path != "/v4data.php")
        asked = path;
    else if (request.method == "POST" && !request.body.empty())
        asked = request.body + (query.empty() ? "" : " " + query);
    else
        asked = query.empty() ? "login" : query;
    std::string line = UtcText(now) + " " + Shown(request.method) + " " + Shown(asked) + " -> " +
                       std::to_string(request.status);
    if (!request.rejection.empty())
        line += " refused: " + request.rejection;
    return line;
}

bool SomethingListens(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // A name or port that cannot be resolved counts as nothing listening.
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool listening = false;
    // Tries each resolved address in turn and stops at the first connection that succeeds.
    for (addrinfo* address = found; address != nullptr && !listening; address = address->ai_next)
    {
        const int fd = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (fd < 0)
            continue;
        // A host that does not answer at all must not hold the caller up.
        timeval timeout{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        listening = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return listening;
}

} // namespace sampledata
