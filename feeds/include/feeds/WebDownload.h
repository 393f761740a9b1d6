// One HTTP transfer, and the pump that drives every transfer of the process
// over one shared libcurl multi handle.
//
// Every transfer has a byte limit fitting what it fetches, enforced while the
// reply arrives: a reply that passes it ends the transfer as a failure, its
// partial bytes dropped, so the data set keeps what it had.
//
// libcurl is loaded when the first transfer is set up (feeds/CurlLibrary.h);
// without it every transfer fails at once, its error text saying why.
//
// Lock order: the process-wide multi mutex first, then a transfer's own
// mutex, never the other way. The pump holds the multi mutex for its whole
// run, so starting a transfer, or destroying one under way, on another thread
// waits for it; destroying one that is on no multi handle (never started,
// finished or cancelled) does not.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <curl/curl.h>

struct CurlFunctions;

class WebDownload
{
public:
    // Result modes of Start and Download: bytes, or text (any other value).
    static constexpr int32_t ModeText = 0;
    static constexpr int32_t ModeBinary = 1;
    // The byte limit of a transfer whose owner names none: far above any
    // reply the program fetches, so that nothing arrives without bound.
    static constexpr uint64_t DefaultByteLimit = uint64_t(16) << 20;

    // The holder of the one multi handle and of libcurl's global set-up.
    class MultiCURL
    {
    public:
        MultiCURL();
        ~MultiCURL();
        MultiCURL(const MultiCURL&) = delete;
        MultiCURL& operator=(const MultiCURL&) = delete;

        // libcurl's table: at the first call that finds the library, loads it
        // and makes the multi handle; null (and the reason logged once) while
        // the library cannot be loaded. Called with the multi mutex held.
        const CurlFunctions* Library();

        CURLcode m_globalInit = CURLE_OK;
        CURLM* m_multi = nullptr;
        const CurlFunctions* m_curl = nullptr;
        bool m_unavailableLogged = false;
    };

    WebDownload();
    WebDownload(WebDownload&& other);
    ~WebDownload();
    WebDownload(const WebDownload&) = delete;
    WebDownload& operator=(const WebDownload&) = delete;
    WebDownload& operator=(WebDownload&&) = delete;

    // Stores the URL (as given) and starts the transfer; its reply may hold
    // at most byteLimit bytes.
    void Download(const std::string& url, int32_t mode, uint64_t byteLimit = DefaultByteLimit);
    // Starts the transfer on the stored URL. An active transfer is not started
    // a second time: only its URL, POST options and byte limit are set again.
    void Start(int32_t mode, uint64_t byteLimit = DefaultByteLimit);
    // Stores the URL with the query-space rule applied; starts nothing.
    void SetURL(const std::string& url);
    // Stores the POST body (empty: a GET) and applies it to an existing handle.
    void SetPostData(const std::string& body);
    std::string GetPostData() const;
    // Starts again with the stored URL, mode and byte limit when no handle
    // exists.
    void Restart();

    // The text result without any carriage return.
    std::string GetText();
    // The byte result; null while data is arriving and when nothing arrived.
    std::shared_ptr<std::vector<uint8_t>> GetBinary();
    // "No error", "HTTP error <status>" (any status but those that Succeeded
    // takes) or libcurl's text of the transfer error; for a reply over the
    // byte limit, or a finished transfer that brought no byte, a text that
    // says so and names the address.
    std::string GetErrorText();
    // True when the last finished transfer has a status from 200 to 299 other
    // than 206 (a part), no transfer error and at least one byte.
    bool Succeeded();

    // Progress readers for other threads: each only tries the transfer's lock
    // and returns false (out unchanged) when it is busy.
    bool GetBytesReceived(uint64_t& out);
    bool GetSpeed(double& out);
    bool IsDone();

    // Stores received data; called with m_mutex held. False, with the result
    // dropped, when the data would take the reply past the byte limit.
    bool Write(const char* bytes, size_t length);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* transfer);

    // Runs every active transfer until all have finished or the application
    // quits, and collects their results.
    static void Pump();
    // The same, also ended (checked at least every 50 ms) once stop returns
    // true; the transfers then stay active, as after a quit, until they are
    // pumped again or cancelled.
    static void Pump(const std::function<bool()>& stop);
    // Ends the transfer without a result: it is done and failed ("Callback
    // aborted"), as if its server had never answered. Nothing when inactive.
    void Cancel();
    // Cancels every active transfer of the process.
    static void CancelAll();
    static bool AnyActive();
    // "|", "/", "-" or "\" by the pump counter.
    static std::string GetSpinner();
    static bool IsQuitting();
    // The application's quit flag; null (the default) reads as not quitting.
    static void SetQuitFlag(const std::atomic<bool>* flag);
    // The number of easy handles added to the multi handle.
    static uint16_t GetActiveCount();

    static void CheckMultiCode(CURLMcode code);
    static bool CheckEasyCode(CURLcode code, WebDownload* transfer);

    // Members, in the order of the transfer's data model. They are public for
    // the feeds and the tests; m_mutex guards those that the pump writes.
    mutable std::mutex m_mutex;
    std::shared_ptr<std::mutex> m_multiMutex;
    std::shared_ptr<MultiCURL> m_multi;
    CURL* m_handle = nullptr;
    bool m_active = false;
    int32_t m_mode = 0;
    std::shared_ptr<std::vector<uint8_t>> m_binary;
    std::stringstream m_textStream;
    int64_t m_httpCode = 0;
    int32_t m_curlCode = 0;
    std::atomic<bool> m_receiving{false};
    std::atomic<bool> m_done{false};
    std::string m_url;
    uint64_t m_bytesReceived = 0;
    double m_speed = 0.0;
    std::string m_postData;
    // The most bytes the reply may hold, and whether the last transfer ended
    // because its reply passed it.
    uint64_t m_byteLimit = DefaultByteLimit;
    bool m_overLimit = false;

private:
    void StartLocked(int32_t mode, uint64_t byteLimit);
    // Cancel with the multi mutex and the transfer's mutex held.
    void CancelLocked();
    // Ends a transfer that cannot start without libcurl: done and failed.
    void FailWithoutLibrary();
    // The address without its query, which may carry a request token.
    std::string AddressForText() const;
    // GetErrorText and Succeeded with m_mutex held.
    std::string ErrorTextLocked() const;
    bool SucceededLocked() const;
    void ApplyRequestOptions();
    void ApplyPostOptions();
};

// The query-space rule: when the URL holds exactly one "?", every space after
// it becomes "+"; any other URL is returned unchanged.
std::string ApplyQuerySpaceRule(const std::string& url);

// The URL as log lines show it: the value of every "vtok" parameter of its
// query, a data-server request's token, becomes "(token)". A batch signs each
// request it grows through and sends only the last, and the server takes a
// token it has not yet seen for minutes after it was made.
std::string AddressForLog(const std::string& url);
