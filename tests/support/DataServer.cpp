#include "DataServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include <httplib.h>

#include "ByteWriter.h"
#include "ServerCrypto.h"

namespace testsupport {

namespace {

// Token layout checked by HandleData: byte 0 is the kind and byte 1 must be zero. Bytes 2 to 25
// are the salt, whose first 8 bytes hold the request time (little-endian) and the other 16 the
// nonce. Bytes 26 to 57 hold a 32-byte HMAC-SHA256 digest, giving 2 + 24 + 32 = 58.
constexpr size_t TokenBytes = 58;
constexpr size_t SaltOffset = 2;
constexpr size_t SaltSize = 24;
constexpr size_t DigestOffset = 26;

// Decodes '+' as a space and "%hh" as one byte. A '%' without two following characters, or
// followed by non-hex text, is kept literally, so "%4G" stays "%4G".
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+')
        {
            out.push_back(' ');
        }
        else if (c == '%' && i + 2 < text.size())
        {
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            // end lands on the terminator only when both characters were read as hex.
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end != nullptr && *end == '\0')
            {
                out.push_back(static_cast<char>(value));
                i += 2;
            }
            else
            {
                out.push_back(c);
            }
        }
        else
        {
            out.push_back(c);
        }
    }
    return out;
}

// Adds decoded name/value pairs to out without removing earlier entries, so repeated names keep
// all their values. A piece without '=' gets an empty value, and empty pieces such as the middle
// of "a=1&&b=2" are skipped.
void ParseForm(const std::string& text, std::multimap<std::string, std::string>& out)
{
    size_t start = 0;
    while (start <= text.size() && !text.empty())
    {
        // Each pass takes the piece up to the next '&' or the end of the text.
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty())
        {
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
                out.emplace(PercentDecode(pair), std::string());
            else
                out.emplace(PercentDecode(pair.substr(0, equals)), PercentDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
}

// Name of the first parameter of a form text.
std::string FirstKey(const std::string& text)
{
    // Without '=' or '&' the whole text is the key; "vtok=AB&x=1" gives "vtok".
    const size_t end = text.find_first_of("=&");
    return text.substr(0, end);
}

// The raw value of the last "vtok" parameter of the query.
std::string RawToken(const std::string& query)
{
    // The value is not percent-decoded, and when vtok appears more than once the last value wins.
    std::string token;
    size_t start = 0;
    while (start < query.size())
    {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        // Only pieces starting exactly with "vtok=" match, so a parameter such as "xvtok=" is
        // ignored.
        if (query.compare(start, 5, "vtok=") == 0)
            token = query.substr(start + 5, end - start - 5);
        start = end + 1;
    }
    return token;
}

} // namespace

std::string PayloadNone(const DataRequest&)
{
    return std::string();
}

// Payload for routes that sign their query: everything before "&vtok=". For example,
// "a=1&b=2&vtok=..." signs "a=1&b=2", a query that starts with the token signs nothing, and a
// query without a token signs whole.
std::string PayloadQueryBeforeVtok(const DataRequest& request)
{
    const size_t at = request.query.find("&vtok=");
    if (at != std::string::npos)
        return request.query.substr(0, at);
    if (request.query.compare(0, 5, "vtok=") == 0)
        return std::string();
    return request.query;
}

std::string PayloadMarkerAndBody(const DataRequest& request)
{
    const std::string marker = "&metarMetrics=1";
    // The marker is signed only if it appears anywhere in the query, and it is always placed
    // before the body.
    const bool metrics = request.query.find(marker) != std::string::npos;
    return (metrics ? marker : std::string()) + request.body;
}

struct DataServer::Impl
{
    httplib::Server server;
};

// A non-zero streamBytes makes Start stream that many bytes instead of sending body.
// announcedLength, when set, is sent as a fixed length; otherwise the stream is chunked.
struct DataServer::Answer
{
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
    uint64_t streamBytes = 0;
    std::optional<uint64_t> announcedLength;
};

DataServer::DataServer() : m_impl(std::make_unique<Impl>())
{
    // The login route serves requests whose first parameter is vtok itself. It expects kind 0x20,
    // signs an empty payload and is answered by LoginReply.
    DataRoute login;
    login.kind = 0x20;
    login.payload = PayloadNone;
    login.handler = [this](const DataRequest& request) { return LoginReply(request); };
    m_routes["vtok"] = std::move(login);
}

DataServer::~DataServer()
{
    // Stop joins only a joinable thread, so a server that was never started or is already stopped
    // passes through here quietly.
    Stop();
}

void DataServer::Start()
{
    httplib::Server& server = m_impl->server;
    // Idle kept-alive connections are closed after one second.
    server.set_keep_alive_timeout(1);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        RawRequest raw;
        raw.method = request.method;
        raw.target = request.target;
        raw.path = request.path;
        raw.body = request.body;
        for (const auto& header : request.headers)
            raw.headers.emplace(header.first, header.second);

        // Query parameters go in first, then, for a POST, the body's. Both share one multimap, so
        // both sets are visible and duplicates are kept.
        std::multimap<std::string, std::string> params;
        const size_t question = raw.target.find('?');
        if (question != std::string::npos)
            ParseForm(raw.target.substr(question + 1), params);
        if (raw.method == "POST")
            ParseForm(raw.body, params);

        Answer answer = Dispatch(raw, params);
        // Wait returns early once Stop is called, so a delayed reply does not hold up shutdown.
        if (answer.delay.count() > 0)
            Wait(answer.delay);
        response.status = answer.status;
        for (const auto& header : answer.headers)
            response.set_header(header.first.c_str(), header.second);
        // Headers are set before the content; a non-zero streamBytes replaces the body with a
        // stream.
        if (answer.streamBytes != 0)
            Stream(answer, response);
        else
            response.set_content(answer.body, answer.contentType.c_str());
    };
    server.Get(".*", handler);
    server.Post(".*", handler);

    // Binds to a free port chosen by the system; a non-positive result means binding failed.
    m_port = server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("DataServer: cannot bind 127.0.0.1");
    m_listenEnded = false;
    m_thread = std::thread([this] {
        m_impl->server.listen_after_bind();
        m_listenEnded = true; // also when listening failed: nobody waits forever
    });
    // A stop that comes before the accept loop runs would be lost, and the
    // loop would then never end: return only once the server is running.
    while (!m_impl->server.is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DataServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set under the lock, so Wait's predicate and Stream's per-piece check see it;
        // the notify then wakes any waiting reply.
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable())
    {
        // stop ends the accept loop, letting listen_after_bind return so the join can finish.
        m_impl->server.stop();
        m_thread.join();
    }
}

std::string DataServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void DataServer::AddRoute(const std::string& key, DataRoute route)
{
    // A route with an existing key replaces the old one. The lock is needed because the handler
    // threads read m_routes.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[key] = std::move(route);
}

void DataServer::AddRawRoute(const std::string& path, RawHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rawRoutes[path] = std::move(handler);
}

void DataServer::SetDataVersion(uint32_t version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataVersion = version;
}

void DataServer::SetLoginPadding(size_t extraBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginPadding = extraBytes;
}

void DataServer::SetLoginBody(std::optional<std::vector<uint8_t>> body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginBody = std::move(body);
}

void DataServer::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delay = delay;
}

void DataServer::SetCorruptDigest(bool corrupt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_corruptDigest = corrupt;
}

void DataServer::SetTruncateBy(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_truncateBy = bytes;
}

void DataServer::SetHttpError(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_httpError = status;
}

void DataServer::SetRedirects(int count, std::string location)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects = count;
    m_redirectLocation = std::move(location);
}

// Leaves the data version, login padding and body, token window, routes and recorded requests as
// they are.
void DataServer::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delay = std::chrono::milliseconds(0);
    m_corruptDigest = false;
    m_truncateBy = 0;
    m_httpError = 0;
    m_redirects = 0;
    m_redirectLocation.clear();
}

void DataServer::SetTokenWindow(std::chrono::seconds window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokenWindow = window;
}

std::vector<RecordedRequest> DataServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can read it while the server keeps recording.
    return m_requests;
}

size_t DataServer::RejectedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts only the requests recorded with a reason, that is, those refused by HandleData's
    // token checks.
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                             [](const RecordedRequest& r) { return !r.rejection.empty(); }));
}

void DataServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void DataServer::Stream(const Answer& answer, httplib::Response& response)
{
    // The piece is held in a shared_ptr because the provider lambda outlives this call; it is sent
    // over and over. With the default 65536-byte piece and a total of 150000, the writes are
    // 65536, 65536 and 18928.
    auto piece = std::make_shared<std::string>(answer.body.empty() ? std::string(64 * 1024, 'Z') : answer.body);
    const uint64_t total = answer.streamBytes;
    // Writes from offset on until the total went out; false (the connection
    // given up) once the client stops taking bytes.
    auto send = [this, piece, total](size_t offset, httplib::DataSink& sink) {
        uint64_t sent = offset;
        while (sent < total)
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Checked before each piece, so Stop can cut off a long stream.
                if (m_stopping)
                    return false;
            }
            const size_t count = static_cast<size_t>(std::min<uint64_t>(piece->size(), total - sent));
            if (!sink.write(piece->data(), count))
                return false;
            sent += count;
        }
        return true;
    };
    if (answer.announcedLength)
    {
        // The announced length and the number of bytes written are set independently and need not
        // agree.
        response.set_content_provider(
            static_cast<size_t>(*answer.announcedLength), answer.contentType,
            [send](size_t offset, size_t, httplib::DataSink& sink) { return send(offset, sink); });
    }
    else
    {
        response.set_chunked_content_provider(answer.contentType, [send](size_t offset, httplib::DataSink& sink) {
            if (!send(offset, sink))
                return false;
            // done ends the chunked body once the total has been written.
            sink.done();
            return true;
        });
    }
}

void DataServer::Wait(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns after the delay or as soon as m_stopping is set; the lock is released while waiting.
    m_stopSignal.wait_for(lock, delay, [this] { return m_stopping; });
}

void DataServer::Record(const RawRequest& raw, int status, const std::string& rejection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(RecordedRequest{raw.method, raw.target, raw.body, status, rejection});
}

DataServer::Answer DataServer::Dispatch(const RawRequest& raw, const std::multimap<std::string, std::string>& params)
{
    if (raw.path == "/v4data.php")
        return HandleData(raw, params);

    RawHandler handler;
    {
        // The handler is copied out under the lock and called without it, so a handler that calls
        // this server's locking methods does not deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_rawRoutes.find(raw.path);
        if (found != m_rawRoutes.end())
            handler = found->second;
    }
    Answer answer;
    if (!handler)
    {
        // An unknown path is recorded without a reason, so it does not count as rejected.
        answer.status = 404;
        answer.body = "Not found";
        answer.contentType = "text/plain";
        Record(raw, answer.status, std::string());
        return answer;
    }
    const RawResponse response = handler(raw);
    answer.status = response.status;
    answer.body = response.body;
    answer.contentType = response.contentType;
    answer.headers = response.headers;
    answer.delay = response.delay;
    answer.streamBytes = response.streamBytes;
    answer.announcedLength = response.announcedLength;
    Record(raw, answer.status, std::string());
    return answer;
}

DataServer::Answer DataServer::HandleData(const RawRequest& raw, const std::multimap<std::string, std::string>& params)
{
    Answer answer;
    const size_t question = raw.target.find('?');
    const std::string query = question == std::string::npos ? std::string() : raw.target.substr(question + 1);

    DataRoute route;
    bool corrupt = false;
    size_t truncateBy = 0;
    std::chrono::seconds window{0};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Faults apply in order: redirects first (each consuming one count), then the forced HTTP
        // error, then the route lookup. None of these checks the token, and all are recorded
        // without a reason. Without a set location the redirect points back at the same target.
        if (m_redirects > 0)
        {
            --m_redirects;
            answer.status = 302;
            answer.headers.emplace_back("Location", m_redirectLocation.empty() ? raw.target : m_redirectLocation);
            answer.contentType = "text/plain";
            m_requests.push_back(RecordedRequest{raw.method, raw.target, raw.body, answer.status, std::string()});
            return answer;
        }
        if (m_httpError != 0)
        {
            answer.status = m_httpError;
            answer.body = "Server error";
            answer.contentType = "text/plain";
            m_requests.push_back(RecordedRequest{raw.method, raw.target, raw.body, answer.status, std::string()});
            return answer;
        }
        // A POST with a body takes its key from the body, otherwise from the query; a bare token
        // query gives the key "vtok" and so reaches the login route.
        const std::string key = (raw.method == "POST" && !raw.body.empty()) ? FirstKey(raw.body) : FirstKey(query);
        const auto found = m_routes.find(key);
        if (found == m_routes.end())
        {
            answer.status = 404;
            answer.body = "Unknown request";
            answer.contentType = "text/plain";
            m_requests.push_back(RecordedRequest{raw.method, raw.target, raw.body, answer.status, std::string()});
            return answer;
        }
        route = found->second;
        // The fault settings are copied under the lock, so the rest of the request runs unlocked
        // on these copies.
        corrupt = m_corruptDigest;
        truncateBy = m_truncateBy;
        window = m_tokenWindow;
        answer.delay = m_delay;
    }

    DataRequest request;
    request.method = raw.method;
    request.target = raw.target;
    request.query = query;
    request.body = raw.body;
    request.params = params;

    auto reject = [&](const std::string& reason) {
        Answer refused;
        refused.status = 403;
        refused.body = "Request refused";
        refused.contentType = "text/plain";
        Record(raw, refused.status, reason);
        return refused;
    };

    Bytes token;
    // The token checks run in order, and the first failure returns 403 with its reason recorded.
    if (!DecodeUpperHex(RawToken(query), token) || token.size() != TokenBytes)
        return reject("malformed token");
    request.kind = token[0];
    if (request.kind != route.kind)
        return reject("wrong kind");
    if (token[1] != 0)
        return reject("reserved byte set");
    uint64_t time = 0;
    // The 8 time bytes at offset 2 are read little-endian.
    for (size_t i = 0; i < 8; ++i)
        time |= static_cast<uint64_t>(token[SaltOffset + i]) << (8 * i);
    request.requestTime = static_cast<int64_t>(time);
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A time within the window of now, in either direction and bounds included, is accepted; a
    // window of 0 needs the same second.
    if (request.requestTime > now + window.count() || request.requestTime < now - window.count())
        return reject("stale token");

    // A route without a payload function signs an empty payload.
    request.payload = route.payload ? route.payload(request) : std::string();
    request.requestKey = DeriveRequestKey(KeyMaterialForKind(request.kind), token.data() + SaltOffset);
    // The signed bytes are the 24-byte salt followed by the payload.
    Bytes signedBytes(token.begin() + SaltOffset, token.begin() + SaltOffset + SaltSize);
    signedBytes.insert(signedBytes.end(), request.payload.begin(), request.payload.end());
    if (!SameBytes(HmacSha256(request.requestKey, signedBytes), token.data() + DigestOffset, 32))
        return reject("bad digest");
    bool replayed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The nonce is the last 16 bytes of the salt. It is stored only after the digest matched,
        // so tokens refused earlier never use one up. ClearRequests and ClearFaults leave the seen
        // nonces as they are.
        const Bytes nonce(token.begin() + SaltOffset + 8, token.begin() + SaltOffset + SaltSize);
        replayed = !m_seenNonces.insert(nonce).second;
    }
    if (replayed)
        return reject("replayed nonce");

    const DataReply reply = route.handler(request);
    // A non-200 reply is sent without a digest, and the digest and truncation faults do not touch
    // it.
    if (reply.status != 200)
    {
        answer.status = reply.status;
        answer.body.assign(reply.body.begin(), reply.body.end());
        Record(raw, answer.status, std::string());
        return answer;
    }
    Bytes framed = reply.body;
    // The 32-byte HMAC of the body alone, keyed with this request's key, is appended after it.
    const Bytes digest = HmacSha256(request.requestKey, reply.body);
    framed.insert(framed.end(), digest.begin(), digest.end());
    if (corrupt)
        framed.back() ^= 0x01;
    // The min caps the cut, so a truncateBy larger than the reply leaves an empty body instead of
    // wrapping.
    framed.resize(framed.size() - std::min(truncateBy, framed.size()));
    answer.body.assign(framed.begin(), framed.end());
    Record(raw, answer.status, std::string());
    return answer;
}

DataReply DataServer::LoginReply(const DataRequest&)
{
    // The lock covers the login settings the test thread may change; HandleData released it before
    // calling the route, so it is not taken twice.
    std::lock_guard<std::mutex> lock(m_mutex);
    DataReply reply;
    if (m_loginBody)
    {
        reply.body = *m_loginBody;
        return reply;
    }
    ByteWriter writer;
    // The default body is the order byte 1, the 32-bit data version, then m_loginPadding bytes of
    // 0xA5.
    writer.ArchiveStart().U32(m_dataVersion).Fill(m_loginPadding, 0xA5);
    reply.body = writer.Data();
    return reply;
}

int UnusedLoopbackPort()
{
    // Binding to port 0 lets the system pick a free port, which getsockname then reads. The socket
    // is closed before returning, so the port is left free but not held.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("UnusedLoopbackPort: socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(fd);
        throw std::runtime_error("UnusedLoopbackPort: bind failed");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace testsupport
