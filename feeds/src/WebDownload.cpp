#include "feeds/WebDownload.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>

#include "CurlLibrary.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace {

const char* const UserAgent =
    "Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) AppleWebKit/534.10 (KHTML, like Gecko) "
    "Chrome/7.0.540.0 Safari/534.10";

// Process-wide state, created by the first transfer (or the first pump) and
// kept alive by every transfer's own references.
struct SharedState
{
    std::shared_ptr<WebDownload::MultiCURL> multi;
    std::shared_ptr<std::mutex> multiMutex;
};

// Guards the creation of the shared state.
std::mutex s_creation;

// The holder of the process-wide references. It is built only after the
// first multi handle exists: that one logs, so the log is set up before the
// holder and is still there when the holder, released at exit, logs again.
SharedState& Shared(std::shared_ptr<WebDownload::MultiCURL> first = nullptr)
{
    static SharedState state{std::move(first), std::make_shared<std::mutex>()};
    return state;
}

void EnsureShared(std::shared_ptr<WebDownload::MultiCURL>& multi, std::shared_ptr<std::mutex>& multiMutex)
{
    std::lock_guard<std::mutex> lock(s_creation);
    static bool created = false;
    if (!created)
    {
        Shared(std::make_shared<WebDownload::MultiCURL>());
        created = true;
    }
    SharedState& state = Shared();
    multi = state.multi;
    multiMutex = state.multiMutex;
}

// Guarded by the multi mutex.
uint16_t s_activeHandles = 0;
// The transfers whose handles are added to the multi handle, so that they can
// be cancelled together. Guarded by the multi mutex.
std::set<WebDownload*> s_addedTransfers;
// An error raised inside the write callback. It cannot travel through
// libcurl's C frames, so the callback stops its transfer and the pump
// rethrows it once libcurl has returned. Guarded by the multi mutex.
std::exception_ptr s_callbackError;

// The hosts to which a transfer has been set up. The bulletin poll sets one
// up every few seconds, and a log line for each would bury the log: only the
// first transfer to each host is logged, and the pump logs every failure with
// its reason. Guarded by the multi mutex.
std::set<std::string> s_hostsSetUp;

// "scheme://host:port" of a URL, or the URL up to its path when it names no
// scheme.
std::string HostOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    return url.substr(0, url.find_first_of("/?#", hostStart));
}

// Read by the configuration window without the multi mutex.
std::atomic<uint16_t> s_pumpCounter{0};
std::atomic<const std::atomic<bool>*> s_quitFlag{nullptr};

void RethrowCallbackError()
{
    if (s_callbackError)
    {
        std::exception_ptr error = s_callbackError;
        s_callbackError = nullptr;
        std::rethrow_exception(error);
    }
}

// Whether a reply of this status carries the file asked for. A redirect that
// reaches the transfer was not followed (it named no place to go), and a part
// (206) answers a range that no transfer asks for: their bodies are not the
// file, whatever their statuses say.
bool DeliversTheFile(int64_t status)
{
    return status >= 200 && status <= 299 && status != 206;
}

template <typename Value>
void SetOption(const CurlFunctions* curl, CURL* handle, CURLoption option, Value value)
{
    WebDownload::CheckEasyCode(curl->curl_easy_setopt(handle, option, value), nullptr);
}

} // namespace

std::string ApplyQuerySpaceRule(const std::string& url)
{
    std::vector<std::string> parts = Split(url, '?');
    if (parts.size() != 2)
        return url;
    ReplaceAll(parts[1], " ", "+");
    return parts[0] + "?" + parts[1];
}

std::string AddressForLog(const std::string& url)
{
    static const std::string Name = "vtok=";
    static const std::string Shown = "(token)";
    std::string text = url;
    size_t start = text.find('?');
    while (start != std::string::npos)
    {
        ++start;
        size_t end = std::min(text.find('&', start), text.size());
        if (text.compare(start, Name.size(), Name) == 0 && end > start + Name.size())
        {
            text.replace(start + Name.size(), end - start - Name.size(), Shown);
            end = start + Name.size() + Shown.size();
        }
        start = end < text.size() ? end : std::string::npos;
    }
    return text;
}

// ---------------------------------------------------------------------------
// MultiCURL

// Made with the first transfer, before libcurl is loaded: constructing a
// transfer maps nothing.
WebDownload::MultiCURL::MultiCURL() = default;

const CurlFunctions* WebDownload::MultiCURL::Library()
{
    if (m_curl != nullptr)
        return m_curl;
    std::string reason;
    const CurlFunctions* curl = Curl(reason);
    if (curl == nullptr)
    {
        if (!m_unavailableLogged)
            LogLine("CURL: %s; nothing can be downloaded.", reason.c_str());
        m_unavailableLogged = true;
        return nullptr;
    }
    LogLine("init multi curl...");
    m_globalInit = curl->curl_global_init(CURL_GLOBAL_ALL);
    m_multi = curl->curl_multi_init();
    if (m_multi == nullptr)
        throw std::runtime_error("CURL multi error: curl_multi_init failed");
    m_curl = curl;
    LogLine("multi curl successfully initialized.");
    return m_curl;
}

WebDownload::MultiCURL::~MultiCURL()
{
    if (m_curl == nullptr)
        return;
    LogLine("cleaning up multi curl.");
    if (m_multi != nullptr)
        m_curl->curl_multi_cleanup(m_multi);
    if (m_globalInit == CURLE_OK)
        m_curl->curl_global_cleanup();
}

// ---------------------------------------------------------------------------
// Construction

WebDownload::WebDownload()
{
    EnsureShared(m_multi, m_multiMutex);
}

WebDownload::WebDownload(WebDownload&& other)
    : m_multiMutex(other.m_multiMutex), m_multi(other.m_multi)
{
    std::lock_guard<std::mutex> multiLock(*m_multiMutex);
    std::lock_guard<std::mutex> lock(other.m_mutex);

    m_handle = other.m_handle;
    m_active = other.m_active;
    m_mode = other.m_mode;
    m_binary = std::move(other.m_binary);
    m_textStream = std::move(other.m_textStream);
    m_httpCode = other.m_httpCode;
    m_curlCode = other.m_curlCode;
    m_receiving = other.m_receiving.load();
    m_done = other.m_done.load();
    m_url = other.m_url;
    m_bytesReceived = other.m_bytesReceived;
    m_speed = other.m_speed;
    m_postData = other.m_postData;
    m_byteLimit = other.m_byteLimit;
    m_overLimit = other.m_overLimit;

    if (s_addedTransfers.erase(&other) != 0)
        s_addedTransfers.insert(this);
    other.m_handle = nullptr;
    other.m_active = false;

    LogLine("Move constructor called - %p -> %p - %s", static_cast<void*>(&other), static_cast<void*>(this),
            AddressForLog(m_url).c_str());
    if (m_handle != nullptr)
    {
        SetOption(m_multi->m_curl, m_handle, CURLOPT_WRITEDATA, static_cast<void*>(this));
        SetOption(m_multi->m_curl, m_handle, CURLOPT_PRIVATE, static_cast<void*>(this));
    }
}

WebDownload::~WebDownload()
{
    {
        // Without a handle the transfer is on no multi handle, where alone the
        // pump finds it: its end need not wait for a pump that runs other
        // transfers, up to their time limit.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_handle == nullptr)
            return;
    }
    std::lock_guard<std::mutex> multiLock(*m_multiMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A transfer still under way leaves the shared multi handle first.
    CancelLocked();
    if (m_handle != nullptr)
        m_multi->m_curl->curl_easy_cleanup(m_handle);
}

void WebDownload::Cancel()
{
    std::lock_guard<std::mutex> multiLock(*m_multiMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    CancelLocked();
}

void WebDownload::CancelAll()
{
    std::shared_ptr<MultiCURL> holder;
    std::shared_ptr<std::mutex> multiMutex;
    EnsureShared(holder, multiMutex);
    std::lock_guard<std::mutex> multiLock(*multiMutex);
    // CancelLocked takes each transfer out of the set.
    while (!s_addedTransfers.empty())
    {
        WebDownload* transfer = *s_addedTransfers.begin();
        std::lock_guard<std::mutex> lock(transfer->m_mutex);
        transfer->CancelLocked();
        s_addedTransfers.erase(transfer);
    }
}

void WebDownload::CancelLocked()
{
    if (m_handle == nullptr || !m_active)
        return;
    LogLine("CURL: Cancelling the transfer of %s", AddressForText().c_str());
    const CurlFunctions* curl = m_multi->m_curl;
    if (m_multi->m_multi != nullptr)
        curl->curl_multi_remove_handle(m_multi->m_multi, m_handle);
    if (s_activeHandles > 0)
        --s_activeHandles;
    s_addedTransfers.erase(this);
    curl->curl_easy_cleanup(m_handle);
    m_handle = nullptr;
    m_active = false;
    // Whatever arrived is incomplete: the owner keeps what it had.
    m_binary.reset();
    m_textStream.str(std::string());
    m_textStream.clear();
    m_httpCode = 0;
    m_curlCode = CURLE_ABORTED_BY_CALLBACK;
    m_receiving = false;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_done = true;
    m_speed = 0.0;
}

void WebDownload::FailWithoutLibrary()
{
    m_active = false;
    m_binary.reset();
    m_textStream.str(std::string());
    m_textStream.clear();
    m_httpCode = 0;
    // Its error text gives the reason the library could not be loaded.
    m_curlCode = CURLE_FAILED_INIT;
    m_bytesReceived = 0;
    m_overLimit = false;
    m_receiving = false;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_done = true;
    m_speed = 0.0;
}

// ---------------------------------------------------------------------------
// Starting

void WebDownload::Download(const std::string& url, int32_t mode, uint64_t byteLimit)
{
    {
        std::lock_guard<std::mutex> multiLock(*m_multiMutex);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_url = url;
    }
    Start(mode, byteLimit);
}

void WebDownload::Start(int32_t mode, uint64_t byteLimit)
{
    std::lock_guard<std::mutex> multiLock(*m_multiMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    StartLocked(mode, byteLimit);
}

void WebDownload::Restart()
{
    std::lock_guard<std::mutex> multiLock(*m_multiMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handle != nullptr)
        return;
    m_active = false;
    StartLocked(m_mode, m_byteLimit);
}

void WebDownload::StartLocked(int32_t mode, uint64_t byteLimit)
{
    m_byteLimit = byteLimit;
    if (!m_active)
    {
        m_mode = mode;
        const CurlFunctions* curl = m_multi->Library();
        if (curl == nullptr)
        {
            FailWithoutLibrary();
            return;
        }
        if (m_handle != nullptr)
        {
            curl->curl_easy_cleanup(m_handle);
            m_handle = nullptr;
        }
        m_handle = curl->curl_easy_init();
        if (m_handle == nullptr)
            throw std::runtime_error("CURL easy error: curl_easy_init failed");
        try
        {
            SetOption(curl, m_handle, CURLOPT_WRITEFUNCTION, &WebDownload::WriteCallback);
            SetOption(curl, m_handle, CURLOPT_WRITEDATA, static_cast<void*>(this));
            SetOption(curl, m_handle, CURLOPT_PRIVATE, static_cast<void*>(this));
            SetOption(curl, m_handle, CURLOPT_FOLLOWLOCATION, 1L);
            SetOption(curl, m_handle, CURLOPT_MAXREDIRS, 3L);
            // A redirect may lead to web addresses only, never to another scheme.
            SetOption(curl, m_handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            SetOption(curl, m_handle, CURLOPT_TIMEOUT, 18L);
            SetOption(curl, m_handle, CURLOPT_USERAGENT, UserAgent);
            SetOption(curl, m_handle, CURLOPT_SSL_VERIFYPEER, 1L);
            SetOption(curl, m_handle, CURLOPT_SSL_VERIFYHOST, 2L);
            // Transfers run on a worker thread: no signals for time-outs.
            SetOption(curl, m_handle, CURLOPT_NOSIGNAL, 1L);
            // A transfer ended during its name lookup (cancelled, or out of
            // time) leaves the lookup's thread to finish by itself: libcurl
            // would otherwise wait for it, as long as a name server that never
            // answers takes, and a quit or an abandoned start with it.
            SetOption(curl, m_handle, CURLOPT_QUICK_EXIT, 1L);

            m_url = ApplyQuerySpaceRule(m_url);
            if (s_hostsSetUp.insert(HostOf(m_url)).second)
                LogLine("CURL: Initializing handle for %s", AddressForLog(m_url).c_str());
            ApplyRequestOptions();
            CheckMultiCode(curl->curl_multi_add_handle(m_multi->m_multi, m_handle));
            s_addedTransfers.insert(this);
        }
        catch (...)
        {
            curl->curl_easy_cleanup(m_handle);
            m_handle = nullptr;
            throw;
        }
        ++s_activeHandles;
        m_done = false;
        m_overLimit = false;
        m_bytesReceived = 0;
        m_binary.reset();
        m_textStream.str(std::string());
        m_textStream.clear();
        m_active = true;
        return;
    }
    ApplyRequestOptions();
}

void WebDownload::ApplyRequestOptions()
{
    const CurlFunctions* curl = m_multi->m_curl;
    SetOption(curl, m_handle, CURLOPT_URL, m_url.c_str());
    // A reply that announces its size is refused before its body arrives;
    // Write holds every other one to the limit.
    const uint64_t announced = std::min<uint64_t>(m_byteLimit, INT64_MAX);
    SetOption(curl, m_handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(announced));
    ApplyPostOptions();
}

void WebDownload::ApplyPostOptions()
{
    const CurlFunctions* curl = m_multi->m_curl;
    if (!m_postData.empty())
    {
        // The size first: the copy takes exactly that many bytes.
        SetOption(curl, m_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_postData.size()));
        SetOption(curl, m_handle, CURLOPT_COPYPOSTFIELDS, m_postData.c_str());
    }
    else
    {
        SetOption(curl, m_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        SetOption(curl, m_handle, CURLOPT_COPYPOSTFIELDS, static_cast<const char*>(nullptr));
        // Last: clearing the fields above selects a POST again.
        SetOption(curl, m_handle, CURLOPT_POST, 0L);
    }
}

void WebDownload::SetURL(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_url = ApplyQuerySpaceRule(url);
}

void WebDownload::SetPostData(const std::string& body)
{
    std::lock_guard<std::mutex> multiLock(*m_multiMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_postData = body;
    if (m_handle != nullptr)
        ApplyPostOptions();
}

std::string WebDownload::GetPostData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_postData;
}

// ---------------------------------------------------------------------------
// Results

std::string WebDownload::GetText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text = m_textStream.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::shared_ptr<std::vector<uint8_t>> WebDownload::GetBinary()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_receiving || !m_binary || m_binary->empty())
        return nullptr;
    return m_binary;
}

std::string WebDownload::GetErrorText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ErrorTextLocked();
}

std::string WebDownload::ErrorTextLocked() const
{
    if (m_overLimit || m_curlCode == CURLE_FILESIZE_EXCEEDED)
        return "Reply from " + AddressForText() + " is larger than the limit of " + std::to_string(m_byteLimit) +
               " bytes";
    std::string text = "No error";
    if (m_httpCode != 0 && !DeliversTheFile(m_httpCode))
        text = "HTTP error " + std::to_string(m_httpCode);
    if (m_curlCode != 0)
    {
        std::string reason;
        const CurlFunctions* curl = Curl(reason);
        const char* curlText = curl != nullptr ? curl->curl_easy_strerror(static_cast<CURLcode>(m_curlCode)) : nullptr;
        if (curl == nullptr)
            text = "Downloads are unavailable: " + reason;
        else if (curlText != nullptr && *curlText != '\0')
            text = curlText;
        else
            text = "CURL easy error code #" + std::to_string(m_curlCode);
    }
    else if (m_done && DeliversTheFile(m_httpCode) && m_bytesReceived == 0)
    {
        // The one failure of the success test that neither the status nor
        // libcurl words.
        text = "Empty reply from " + AddressForText();
    }
    return text;
}

std::string WebDownload::AddressForText() const
{
    return m_url.substr(0, m_url.find('?'));
}

bool WebDownload::Succeeded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SucceededLocked();
}

bool WebDownload::SucceededLocked() const
{
    return DeliversTheFile(m_httpCode) && m_curlCode == 0 && m_bytesReceived >= 1;
}

bool WebDownload::GetBytesReceived(uint64_t& out)
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    out = m_bytesReceived;
    return true;
}

bool WebDownload::GetSpeed(double& out)
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    out = m_speed;
    return true;
}

bool WebDownload::IsDone()
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    return m_done;
}

bool WebDownload::Write(const char* bytes, size_t length)
{
    m_receiving = length != 0;
    if (length > m_byteLimit - std::min(m_bytesReceived, m_byteLimit))
    {
        // The memory goes back at once; the transfer ends as a failure.
        m_overLimit = true;
        m_binary.reset();
        m_textStream.str(std::string());
        m_textStream.clear();
        return false;
    }
    if (m_mode == ModeBinary)
    {
        if (!m_binary)
            m_binary = std::make_shared<std::vector<uint8_t>>();
        m_binary->insert(m_binary->end(), reinterpret_cast<const uint8_t*>(bytes),
                         reinterpret_cast<const uint8_t*>(bytes) + length);
    }
    else
    {
        m_textStream.write(bytes, static_cast<std::streamsize>(length));
    }
    curl_off_t speed = 0;
    CheckEasyCode(m_multi->m_curl->curl_easy_getinfo(m_handle, CURLINFO_SPEED_DOWNLOAD_T, &speed), nullptr);
    m_speed = static_cast<double>(speed);
    m_bytesReceived += length;
    return true;
}

size_t WebDownload::WriteCallback(char* data, size_t size, size_t count, void* transfer)
{
    WebDownload* download = static_cast<WebDownload*>(transfer);
    const size_t length = size * count;
    try
    {
        std::lock_guard<std::mutex> lock(download->m_mutex);
        // A short count makes libcurl end the transfer.
        if (!download->Write(data, length))
            return 0;
    }
    catch (...)
    {
        // Runs inside the pump, which holds the multi mutex.
        s_callbackError = std::current_exception();
        return 0;
    }
    return length;
}

// ---------------------------------------------------------------------------
// The pump

void WebDownload::Pump()
{
    Pump(nullptr);
}

void WebDownload::Pump(const std::function<bool()>& stop)
{
    const auto stopping = [&stop] { return IsQuitting() || (stop && stop()); };
    std::shared_ptr<MultiCURL> holder;
    std::shared_ptr<std::mutex> multiMutex;
    EnsureShared(holder, multiMutex);

    std::lock_guard<std::mutex> multiLock(*multiMutex);
    s_pumpCounter = 0;
    // Without libcurl no transfer was added: there is nothing to run.
    const CurlFunctions* curl = holder->Library();
    if (curl == nullptr)
        return;

    int running = 0;
    CheckMultiCode(curl->curl_multi_perform(holder->m_multi, &running));
    RethrowCallbackError();
    do
    {
        ++s_pumpCounter;
        CheckMultiCode(curl->curl_multi_wait(holder->m_multi, nullptr, 0, 50, nullptr));
        CheckMultiCode(curl->curl_multi_perform(holder->m_multi, &running));
        RethrowCallbackError();
    } while (running != 0 && !stopping());

    if (running != 0 || IsQuitting())
        return;

    int left = 0;
    while (!IsQuitting())
    {
        CURLMsg* message = curl->curl_multi_info_read(holder->m_multi, &left);
        if (message == nullptr)
            break;
        ++s_pumpCounter;
        if (message->msg != CURLMSG_DONE)
            throw std::runtime_error("Something went wrong in curl - completed msg was: " +
                                     std::to_string(static_cast<int>(message->msg)));

        // The message does not outlive the removal of its handle.
        CURL* handle = message->easy_handle;
        const CURLcode result = message->data.result;

        char* privatePointer = nullptr;
        CheckEasyCode(curl->curl_easy_getinfo(handle, CURLINFO_PRIVATE, &privatePointer), nullptr);
        WebDownload* download = reinterpret_cast<WebDownload*>(privatePointer);

        std::lock_guard<std::mutex> lock(download->m_mutex);
        if (CheckEasyCode(result, download))
        {
            long status = 0;
            if (CheckEasyCode(curl->curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status), download))
                download->m_httpCode = status;
        }
        CheckMultiCode(curl->curl_multi_remove_handle(holder->m_multi, handle));
        s_addedTransfers.erase(download);
        curl->curl_easy_cleanup(handle);
        download->m_handle = nullptr;
        download->m_active = false;
        if (s_activeHandles == 0)
            throw std::runtime_error(
                "Something went wrong with CURL handles counter! Attempted to decrement when numHandles == 0!");
        --s_activeHandles;
        download->m_receiving = false;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        download->m_done = true;
        download->m_speed = 0.0;
        if (!download->SucceededLocked())
            LogLine("CURL: Transfer of %s failed: %s", download->AddressForText().c_str(),
                    download->ErrorTextLocked().c_str());
    }

    // Every run ends with a fresh, empty multi handle. A handle still added
    // (which a complete run cannot leave) keeps the old one alive instead of
    // being orphaned.
    if (!IsQuitting() && s_activeHandles == 0)
    {
        CheckMultiCode(curl->curl_multi_cleanup(holder->m_multi));
        holder->m_multi = curl->curl_multi_init();
        if (holder->m_multi == nullptr)
            throw std::runtime_error("CURL multi error: curl_multi_init failed");
    }
}

bool WebDownload::AnyActive()
{
    std::shared_ptr<MultiCURL> holder;
    std::shared_ptr<std::mutex> multiMutex;
    EnsureShared(holder, multiMutex);
    std::lock_guard<std::mutex> multiLock(*multiMutex);
    return s_activeHandles != 0;
}

uint16_t WebDownload::GetActiveCount()
{
    std::shared_ptr<MultiCURL> holder;
    std::shared_ptr<std::mutex> multiMutex;
    EnsureShared(holder, multiMutex);
    std::lock_guard<std::mutex> multiLock(*multiMutex);
    return s_activeHandles;
}

std::string WebDownload::GetSpinner()
{
    switch (s_pumpCounter.load() % 4)
    {
    case 0:
        return "|";
    case 1:
        return "/";
    case 2:
        return "-";
    default:
        return "\\";
    }
}

bool WebDownload::IsQuitting()
{
    const std::atomic<bool>* flag = s_quitFlag.load();
    return flag != nullptr && flag->load();
}

void WebDownload::SetQuitFlag(const std::atomic<bool>* flag)
{
    s_quitFlag = flag;
}

void WebDownload::CheckMultiCode(CURLMcode code)
{
    if (code != CURLM_OK)
    {
        const CurlFunctions* curl = Curl();
        throw std::runtime_error(std::string("CURL multi error: ") +
                                 (curl != nullptr ? curl->curl_multi_strerror(code)
                                                  : "code #" + std::to_string(static_cast<int>(code))));
    }
}

bool WebDownload::CheckEasyCode(CURLcode code, WebDownload* transfer)
{
    if (transfer != nullptr)
    {
        transfer->m_curlCode = static_cast<int32_t>(code);
        return code == CURLE_OK;
    }
    if (code != CURLE_OK)
    {
        const CurlFunctions* curl = Curl();
        throw std::runtime_error(std::string("CURL easy error: ") +
                                 (curl != nullptr ? curl->curl_easy_strerror(code)
                                                  : "code #" + std::to_string(static_cast<int>(code))));
    }
    return true;
}
