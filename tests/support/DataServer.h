// A data server on 127.0.0.1 for the feed tests.
//
// It speaks the data server's protocol on "/v4data.php": every request must
// carry a valid token ("vtok=": kind, time, nonce, digest over the request's
// payload under the HKDF request key); bad tokens are answered with 403. Each
// reply is framed as body followed by HMAC-SHA256 under the request key.
// Requests are handled by routes chosen by the query key: the name of the
// first parameter of the POST body, or else of the query ("vtok" for the
// login, "metarList", "listLatLon", "cwa", ...). The login route is built in;
// feed tests add theirs. Other paths can be served by raw routes.
//
// Faults for the tests: slow replies, wrong digests, truncated replies, HTTP
// errors, redirects and endless replies. All settings may be changed while the server runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
struct Response;
}

namespace testsupport {

// A request to "/v4data.php" whose token verified.
struct DataRequest
{
    std::string method;  // "GET" or "POST"
    std::string target;  // path and query as sent
    std::string query;   // the raw query text (after "?")
    std::string body;    // the POST body as sent
    std::string payload; // the bytes the token's digest covers
    std::multimap<std::string, std::string> params; // decoded query and form parameters
    uint8_t kind = 0;    // the token's kind byte (0x20 set)
    int64_t requestTime = 0;
    std::vector<uint8_t> requestKey; // the HKDF request key
};

// A route's answer: the body before the digest, or an HTTP error.
struct DataReply
{
    int status = 200;
    std::vector<uint8_t> body;
};

struct DataRoute
{
    // Expected kind byte of the token, with 0x20 set.
    uint8_t kind = 0x20;
    // What the token's digest covers for this kind of request.
    std::function<std::string(const DataRequest&)> payload;
    std::function<DataReply(const DataRequest&)> handler;
};

// Payload rules of the request kinds.
std::string PayloadNone(const DataRequest& request);           // the login
std::string PayloadQueryBeforeVtok(const DataRequest& request); // forecasts, bulletins
std::string PayloadMarkerAndBody(const DataRequest& request);   // observations

// Raw routes for other paths, for transfer-layer tests.
struct RawRequest
{
    std::string method;
    std::string target;
    std::string path;
    std::string body;
    std::multimap<std::string, std::string> headers;
};

struct RawResponse
{
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // Waited before answering (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    // When not 0, a hostile reply instead: the body repeated (64 KiB of "Z"
    // when empty) until this many bytes went out or the client hung up, sent
    // in chunks without a length, or announcing announcedLength when set.
    uint64_t streamBytes = 0;
    std::optional<uint64_t> announcedLength;
};

using RawHandler = std::function<RawResponse(const RawRequest&)>;

// One request as the server saw it.
struct RecordedRequest
{
    std::string method;
    std::string target;
    std::string body;
    int status = 0;
    std::string rejection; // why the token was refused; empty when accepted
};

class DataServer
{
public:
    DataServer();
    ~DataServer();
    DataServer(const DataServer&) = delete;
    DataServer& operator=(const DataServer&) = delete;

    // Binds 127.0.0.1 on an ephemeral port and serves on its own thread.
    void Start();
    // Stops serving; interrupts slow replies. Called by the destructor.
    void Stop();
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    void AddRoute(const std::string& key, DataRoute route);
    void AddRawRoute(const std::string& path, RawHandler handler);

    // The login reply: byte order marker, the data version (32-bit, least
    // significant byte first), then extraBytes bytes of padding.
    void SetDataVersion(uint32_t version);
    void SetLoginPadding(size_t extraBytes);
    // Replaces the whole login body; nullopt restores the normal one.
    void SetLoginBody(std::optional<std::vector<uint8_t>> body);

    // Faults, applying to every "/v4data.php" request until cleared.
    void SetReplyDelay(std::chrono::milliseconds delay);
    void SetCorruptDigest(bool corrupt);
    void SetTruncateBy(size_t bytes);
    void SetHttpError(int status); // 0: none
    // The next count requests are answered 302 to location (empty: the same
    // target again), before their token is looked at.
    void SetRedirects(int count, std::string location = std::string());
    void ClearFaults();
    // How far a token's time may lie from the server's clock.
    void SetTokenWindow(std::chrono::seconds window);

    std::vector<RecordedRequest> Requests() const;
    size_t RejectedCount() const;
    void ClearRequests();

private:
    struct Impl;
    struct Answer;

    Answer Dispatch(const RawRequest& raw, const std::multimap<std::string, std::string>& params);
    Answer HandleData(const RawRequest& raw, const std::multimap<std::string, std::string>& params);
    DataReply LoginReply(const DataRequest& request);
    void Wait(std::chrono::milliseconds delay);
    void Stream(const Answer& answer, httplib::Response& response);
    void Record(const RawRequest& raw, int status, const std::string& rejection);

    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded{false};
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;

    std::map<std::string, DataRoute> m_routes;
    std::map<std::string, RawHandler> m_rawRoutes;
    uint32_t m_dataVersion = 0;
    size_t m_loginPadding = 0;
    std::optional<std::vector<uint8_t>> m_loginBody;
    std::chrono::milliseconds m_delay{0};
    bool m_corruptDigest = false;
    size_t m_truncateBy = 0;
    int m_httpError = 0;
    int m_redirects = 0;
    std::string m_redirectLocation;
    std::chrono::seconds m_tokenWindow{300};
    std::set<std::vector<uint8_t>> m_seenNonces;
    std::vector<RecordedRequest> m_requests;
};

// A TCP port on 127.0.0.1 with nothing listening on it (bound, then closed).
int UnusedLoopbackPort();

} // namespace testsupport
