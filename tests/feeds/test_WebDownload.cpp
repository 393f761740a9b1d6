// The transfer layer against a server on 127.0.0.1: batches driven by the
// pump, results, failures worded for the user, redirects and quitting.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <netdb.h>

#include <gtest/gtest.h>

#include "FeedTestHelpers.h"
#include "LoopbackEnvironment.h"
#include "SilentServer.h"
#include "StaticServer.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;
using testsupport::RawRequest;
using testsupport::RawResponse;

// The C library's name lookup, except for names under "hangs.test": those
// wait, as a lookup whose name server never answers does, until the test
// lets them go (or for at most ten seconds) and then find nothing. libcurl
// looks names up on a thread of its own.
namespace {
std::atomic<bool> g_releaseLookups{false};
std::atomic<int> g_hangingLookups{0};
} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result)
{
    const std::string name = node != nullptr ? node : "";
    const std::string suffix = "hangs.test";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    {
        ++g_hangingLookups;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!g_releaseLookups && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --g_hangingLookups;
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const Lookup real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace {

std::vector<uint8_t> BytePattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    return bytes;
}

// A reply of that status and body.
RawResponse Reply(int status, const std::string& body)
{
    RawResponse response;
    response.status = status;
    response.body = body;
    return response;
}

RawResponse Redirect(const std::string& location)
{
    RawResponse response;
    response.status = 302;
    response.headers.emplace_back("Location", location);
    return response;
}

class WebDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testsupport::DataServer& server = LoopbackEnvironment::Server();
        server.AddRawRoute("/text", [](const RawRequest&) {
            RawResponse response;
            response.body = "line one\r\nline two\r\n";
            return response;
        });
        server.AddRawRoute("/bytes", [](const RawRequest&) {
            const std::vector<uint8_t> bytes = BytePattern(70000);
            RawResponse response;
            response.body.assign(bytes.begin(), bytes.end());
            response.contentType = "application/octet-stream";
            return response;
        });
        server.AddRawRoute("/echo", [](const RawRequest& request) {
            RawResponse response;
            response.body = request.method + " " + request.target + "\n" + request.body;
            return response;
        });
        server.AddRawRoute("/empty", [](const RawRequest&) { return RawResponse{}; });
        server.AddRawRoute("/slow", [](const RawRequest&) {
            RawResponse response;
            response.body = "late";
            response.delay = 10s;
            return response;
        });
        server.AddRawRoute("/r1", [](const RawRequest&) { return Redirect("/text"); });
        server.AddRawRoute("/r2", [](const RawRequest&) { return Redirect("/r1"); });
        server.AddRawRoute("/r3", [](const RawRequest&) { return Redirect("/r2"); });
        server.AddRawRoute("/loop", [](const RawRequest&) { return Redirect("/loop"); });
        const int closedPort = testsupport::UnusedLoopbackPort();
        server.AddRawRoute("/to-ftp", [closedPort](const RawRequest&) {
            return Redirect("ftp://127.0.0.1:" + std::to_string(closedPort) + "/file");
        });
        server.AddRawRoute("/to-file", [](const RawRequest&) { return Redirect("file:///etc/hostname"); });
        // Replies with a body that is not the one asked for, under a status
        // below 400: a redirect that names no place to go, a choice without a
        // default, and a part that no request asked for.
        server.AddRawRoute("/moved-nowhere",
                           [](const RawRequest&) { return Reply(302, "<html><body>Moved</body></html>"); });
        server.AddRawRoute("/choices",
                           [](const RawRequest&) { return Reply(300, "<html><body>Choose one</body></html>"); });
        server.AddRawRoute("/part", [](const RawRequest&) {
            RawResponse response = Reply(206, "line one");
            response.headers.emplace_back("Content-Range", "bytes 0-7/20");
            return response;
        });
        server.AddRawRoute("/non-authoritative",
                           [](const RawRequest&) { return Reply(203, "line one\r\nline two\r\n"); });
        // Hostile replies: far more bytes than any limit, without a length
        // or announcing one.
        server.AddRawRoute("/endless", [](const RawRequest&) {
            RawResponse response;
            response.streamBytes = uint64_t(1) << 30;
            return response;
        });
        server.AddRawRoute("/announced", [](const RawRequest&) {
            RawResponse response;
            response.streamBytes = uint64_t(1) << 30;
            response.announcedLength = uint64_t(1) << 30;
            return response;
        });
        server.AddRawRoute("/chunked-bytes", [](const RawRequest&) {
            const std::vector<uint8_t> bytes = BytePattern(70000);
            RawResponse response;
            response.body.assign(bytes.begin(), bytes.end());
            response.streamBytes = bytes.size();
            return response;
        });
    }

    void TearDown() override
    {
        WebDownload::SetQuitFlag(nullptr);
        LogToMemory() = false;
    }

    static std::string Url(const std::string& pathAndQuery)
    {
        return LoopbackEnvironment::Server().BaseUrl() + pathAndQuery;
    }

    // A text transfer of each case's path, all in one run of the pump.
    template <typename Cases>
    static std::vector<std::unique_ptr<WebDownload>> PumpTextDownloads(const Cases& cases)
    {
        std::vector<std::unique_ptr<WebDownload>> downloads;
        for (const auto& c : cases)
        {
            downloads.push_back(std::make_unique<WebDownload>());
            downloads.back()->Download(Url(c.path), WebDownload::ModeText);
        }
        WebDownload::Pump();
        return downloads;
    }

    // The method and target the server saw last for a path.
    static std::string LastSeen(const std::string& path)
    {
        std::string seen;
        for (const testsupport::RecordedRequest& request : LoopbackEnvironment::Server().Requests())
        {
            if (request.target.compare(0, path.size(), path) == 0)
                seen = request.method + " " + request.target;
        }
        return seen;
    }
};

TEST(QuerySpaceRule, ReplacesSpacesOnlyAfterTheOneQuestionMark)
{
    struct Case
    {
        const char* url;
        const char* stored;
    };
    const Case cases[] = {
        {"http://h/a b?x=1 2 3", "http://h/a b?x=1+2+3"},    // before "?" kept, after replaced
        {"http://h/p?a=b  c", "http://h/p?a=b++c"},          // every space
        {"http://h/p?a=1 ?b=2 3", "http://h/p?a=1 ?b=2 3"},  // two question marks: unchanged
        {"http://h/p a", "http://h/p a"},                    // none: unchanged
        {"http://h/p a?", "http://h/p a?"},                  // empty query part
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ApplyQuerySpaceRule(c.url), c.stored) << c.url;
        WebDownload download;
        download.SetURL(c.url);
        EXPECT_EQ(download.m_url, c.stored) << c.url;
    }
}

TEST_F(WebDownloadTest, PumpRunsABatchToCompletion)
{
    LogToMemory() = true;
    auto text = std::make_shared<WebDownload>();
    auto bytes = std::make_shared<WebDownload>();
    auto post = std::make_shared<WebDownload>();
    text->Download(Url("/text"), WebDownload::ModeText);
    bytes->Download(Url("/bytes"), WebDownload::ModeBinary);
    post->SetPostData("metarList=KBOS,KPVD");
    post->Download(Url("/echo?q=a b"), WebDownload::ModeText);

    EXPECT_TRUE(WebDownload::AnyActive());
    EXPECT_EQ(WebDownload::GetActiveCount(), 3);
    EXPECT_EQ(post->m_url, Url("/echo?q=a+b"));

    WebDownload::Pump();

    EXPECT_FALSE(WebDownload::AnyActive());
    EXPECT_EQ(WebDownload::GetActiveCount(), 0);
    for (const auto& download : {text, bytes, post})
    {
        EXPECT_TRUE(download->IsDone());
        EXPECT_FALSE(download->m_active);
        EXPECT_EQ(download->m_handle, nullptr);
        EXPECT_FALSE(download->m_receiving);
        EXPECT_EQ(download->m_httpCode, 200);
        EXPECT_EQ(download->m_curlCode, 0);
        EXPECT_EQ(download->m_speed, 0.0);
        EXPECT_TRUE(download->Succeeded());
        EXPECT_EQ(download->GetErrorText(), "No error");
    }

    EXPECT_EQ(text->GetText(), "line one\nline two\n");
    uint64_t received = 0;
    ASSERT_TRUE(text->GetBytesReceived(received));
    EXPECT_EQ(received, 20u); // carriage returns counted as received

    const auto binary = bytes->GetBinary();
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(*binary, BytePattern(70000));
    ASSERT_TRUE(bytes->GetBytesReceived(received));
    EXPECT_EQ(received, 70000u);
    double speed = -1.0;
    ASSERT_TRUE(bytes->GetSpeed(speed));
    EXPECT_EQ(speed, 0.0);

    // Spaces after the "?" travel as "+"; the body goes as a POST.
    EXPECT_EQ(post->GetText(), "POST /echo?q=a+b\nmetarList=KBOS,KPVD");


    const std::string spinner = WebDownload::GetSpinner();
    EXPECT_TRUE(spinner == "|" || spinner == "/" || spinner == "-" || spinner == "\\");
}

TEST_F(WebDownloadTest, RepeatedPollsLogTheirSetUpOnceAndEveryFailure)
{
    // Two hosts of their own, so that no earlier transfer has set one up.
    testsupport::StaticServer first;
    testsupport::StaticServer second;
    first.Start();
    second.Start();
    first.SetText("/poll", "nothing new");
    second.SetText("/poll", "nothing new");
    LogToMemory() = true;
    const size_t start = LogMemoryLines().size() - 1;

    // One transfer object polled again and again, as the bulletin poll does,
    // with a query that changes from poll to poll.
    WebDownload poll;
    auto pollOnce = [&](const testsupport::StaticServer& server, int n) {
        poll.Download(server.BaseUrl() + "/poll?after=" + std::to_string(n) + "&q=a b", WebDownload::ModeBinary);
        WebDownload::Pump();
    };
    for (int n = 0; n < 4; ++n)
        pollOnce(first, n);
    EXPECT_TRUE(poll.Succeeded());
    first.SetHttpError("/poll", 500);
    pollOnce(first, 4);
    pollOnce(first, 5);
    first.ClearFaults();
    pollOnce(first, 6);
    for (int n = 7; n < 9; ++n)
        pollOnce(second, n);
    second.Stop();
    pollOnce(second, 9);

    std::vector<std::string> lines;
    const std::vector<std::string> all = LogMemoryLines();
    for (size_t i = start; i < all.size(); ++i)
    {
        if (all[i].find("CURL: ") != std::string::npos)
            lines.push_back(all[i].substr(all[i].find("] ") + 2));
    }
    const std::vector<std::string> expected = {
        // The set-up line names the first URL, spaces of its query turned.
        "CURL: Initializing handle for " + first.BaseUrl() + "/poll?after=0&q=a+b\n",
        // Failures with their reasons, without the query.
        "CURL: Transfer of " + first.BaseUrl() + "/poll failed: HTTP error 500\n",
        "CURL: Transfer of " + first.BaseUrl() + "/poll failed: HTTP error 500\n",
        "CURL: Initializing handle for " + second.BaseUrl() + "/poll?after=7&q=a+b\n",
        "CURL: Transfer of " + second.BaseUrl() + "/poll failed: Couldn't connect to server\n",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(WebDownloadTest, LogLinesLeaveTheRequestTokenOut)
{
    // A host of its own, so that this transfer is the first set up to it.
    testsupport::StaticServer server;
    server.Start();
    server.SetText("/v4data.php", "signed");
    const std::string token(116, 'A');
    LogToMemory() = true;
    const size_t start = LogMemoryLines().size() - 1;

    auto original = std::make_unique<WebDownload>();
    original->Download(server.BaseUrl() + "/v4data.php?cwa=DMX&vtok=" + token + "&ef=1", WebDownload::ModeBinary);
    WebDownload moved(std::move(*original));
    original.reset();
    WebDownload::Pump();
    EXPECT_TRUE(moved.Succeeded());

    std::vector<std::string> lines;
    const std::vector<std::string> all = LogMemoryLines();
    for (size_t i = start; i < all.size(); ++i)
    {
        if (all[i].find(server.BaseUrl()) != std::string::npos)
            lines.push_back(all[i].substr(all[i].find("] ") + 2));
    }
    // The set-up line and the move's line: each names the parameter, the
    // rest of the query and no token.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CURL: Initializing handle for " + server.BaseUrl() + "/v4data.php?cwa=DMX&vtok=(token)&ef=1\n");
    EXPECT_NE(lines[1].find(server.BaseUrl() + "/v4data.php?cwa=DMX&vtok=(token)&ef=1\n"), std::string::npos)
        << lines[1];
}

TEST_F(WebDownloadTest, HttpErrorIsCountedAndWorded)
{
    WebDownload download;
    download.Download(Url("/no-such-file"), WebDownload::ModeBinary);
    WebDownload::Pump();

    EXPECT_EQ(download.m_curlCode, 0);
    EXPECT_EQ(download.m_httpCode, 404);
    uint64_t received = 0;
    ASSERT_TRUE(download.GetBytesReceived(received));
    EXPECT_GT(received, 0u);
    EXPECT_EQ(download.GetErrorText(), "HTTP error 404");
    EXPECT_FALSE(download.Succeeded());
}

TEST_F(WebDownloadTest, OnlyAWholeReplyOfASuccessStatusSucceeds)
{
    struct Case
    {
        const char* path;
        int64_t status;
        bool succeeds;
    };
    const Case cases[] = {
        {"/text", 200, true},
        {"/non-authoritative", 203, true}, // a proxy's copy is still the file
        {"/moved-nowhere", 302, false},    // no Location: nothing was followed
        {"/choices", 300, false},
        {"/part", 206, false},             // nobody asked for a range
    };
    const std::vector<std::unique_ptr<WebDownload>> downloads = PumpTextDownloads(cases);
    for (size_t i = 0; i < downloads.size(); ++i)
    {
        const Case& c = cases[i];
        WebDownload& download = *downloads[i];
        EXPECT_EQ(download.m_curlCode, 0) << c.path;
        EXPECT_EQ(download.m_httpCode, c.status) << c.path;
        EXPECT_EQ(download.Succeeded(), c.succeeds) << c.path;
        EXPECT_EQ(download.GetErrorText(), c.succeeds ? "No error" : "HTTP error " + std::to_string(c.status))
            << c.path;
    }
    EXPECT_EQ(downloads[1]->GetText(), "line one\nline two\n");
}

TEST_F(WebDownloadTest, RefusedConnectionIsWordedByLibcurl)
{
    WebDownload download;
    download.Download("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x",
                      WebDownload::ModeText);
    WebDownload::Pump();

    EXPECT_TRUE(download.IsDone());
    EXPECT_EQ(download.m_curlCode, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(download.m_httpCode, 0);
    EXPECT_EQ(download.GetErrorText(), "Couldn't connect to server");
    EXPECT_FALSE(download.Succeeded());
}

TEST_F(WebDownloadTest, EmptyReplyGivesNoBinaryAndDoesNotSucceed)
{
    WebDownload download;
    download.Download(Url("/empty?vtok=0123"), WebDownload::ModeBinary);
    EXPECT_EQ(download.GetErrorText(), "No error"); // nothing finished yet
    WebDownload::Pump();

    EXPECT_EQ(download.m_httpCode, 200);
    EXPECT_EQ(download.GetBinary(), nullptr);
    EXPECT_FALSE(download.Succeeded());
    // Said as what happened, without the query (which may carry a token).
    EXPECT_EQ(download.GetErrorText(), "Empty reply from " + Url("/empty"));
}

TEST_F(WebDownloadTest, RepliesPastTheByteLimitAreCutOffWhileArriving)
{
    struct Case
    {
        const char* path;
        int32_t mode;
        uint64_t limit;
        int32_t curlCode; // 0: the transfer succeeds
    };
    const uint64_t MiB = uint64_t(1) << 20;
    const Case cases[] = {
        {"/endless", WebDownload::ModeBinary, MiB, CURLE_WRITE_ERROR},
        {"/endless", WebDownload::ModeText, MiB, CURLE_WRITE_ERROR},
        {"/announced", WebDownload::ModeBinary, MiB, CURLE_FILESIZE_EXCEEDED},
        {"/bytes", WebDownload::ModeBinary, 69999, CURLE_FILESIZE_EXCEEDED},
        {"/chunked-bytes", WebDownload::ModeBinary, 69999, CURLE_WRITE_ERROR},
        // A reply of exactly the limit is whole.
        {"/bytes", WebDownload::ModeBinary, 70000, CURLE_OK},
        {"/chunked-bytes", WebDownload::ModeBinary, 70000, CURLE_OK},
        // Without a limit of its own, a transfer still has one.
        {"/endless", WebDownload::ModeBinary, WebDownload::DefaultByteLimit, CURLE_WRITE_ERROR},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string(c.path) + " limit " + std::to_string(c.limit);
        WebDownload download;
        if (c.limit == WebDownload::DefaultByteLimit)
            download.Download(Url(c.path), c.mode);
        else
            download.Download(Url(c.path), c.mode, c.limit);
        WebDownload::Pump();

        ASSERT_TRUE(download.IsDone()) << name;
        EXPECT_EQ(download.m_curlCode, c.curlCode) << name;
        uint64_t received = 0;
        ASSERT_TRUE(download.GetBytesReceived(received));
        EXPECT_LE(received, c.limit) << name;
        if (c.curlCode == CURLE_OK)
        {
            EXPECT_TRUE(download.Succeeded()) << name;
            ASSERT_NE(download.GetBinary(), nullptr) << name;
            EXPECT_EQ(*download.GetBinary(), BytePattern(70000)) << name;
            continue;
        }
        // Nothing of the refused reply is handed on, and the memory is back.
        EXPECT_FALSE(download.Succeeded()) << name;
        EXPECT_EQ(download.GetBinary(), nullptr) << name;
        EXPECT_EQ(download.GetText(), "") << name;
        EXPECT_EQ(download.GetErrorText(), "Reply from " + Url(c.path) + " is larger than the limit of " +
                                               std::to_string(c.limit) + " bytes")
            << name;
    }
}

TEST_F(WebDownloadTest, TheByteLimitGoesWithEachStart)
{
    // The radar feed restarts its list transfer for a picture: each start
    // sets the limit of what it fetches, and the refusal does not outlive it.
    WebDownload download;
    download.Download(Url("/bytes"), WebDownload::ModeBinary, 1000);
    WebDownload::Pump();
    ASSERT_FALSE(download.Succeeded());

    download.Download(Url("/bytes"), WebDownload::ModeBinary, 100000);
    WebDownload::Pump();
    EXPECT_TRUE(download.Succeeded());
    EXPECT_EQ(download.GetErrorText(), "No error");

    download.Restart(); // keeps the last limit
    WebDownload::Pump();
    EXPECT_TRUE(download.Succeeded());
    EXPECT_EQ(download.m_byteLimit, 100000u);
}

TEST_F(WebDownloadTest, RestartingAnActiveTransferReusesItsHandle)
{
    WebDownload download;
    download.Download(Url("/echo?first"), WebDownload::ModeText);
    CURL* handle = download.m_handle;
    download.SetPostData("a=1");
    download.Download(Url("/echo?second"), WebDownload::ModeText);
    EXPECT_EQ(download.m_handle, handle);
    EXPECT_EQ(WebDownload::GetActiveCount(), 1);

    WebDownload::Pump();
    EXPECT_EQ(download.GetText(), "POST /echo?second\na=1");
    EXPECT_EQ(LastSeen("/echo?first"), "");

    // Started again after it finished: a new handle, and an empty body makes
    // it a GET although a body was set before.
    download.SetPostData("");
    download.Start(WebDownload::ModeText);
    EXPECT_TRUE(download.m_active);
    EXPECT_FALSE(download.m_done);
    WebDownload::Pump();
    EXPECT_EQ(download.GetText(), "GET /echo?second\n");
    EXPECT_EQ(LastSeen("/echo?second"), "GET /echo?second");
}

TEST_F(WebDownloadTest, RestartRunsAFinishedTransferAgain)
{
    WebDownload download;
    download.Download(Url("/bytes"), WebDownload::ModeBinary);
    WebDownload::Pump();
    ASSERT_TRUE(download.Succeeded());

    download.Restart();
    EXPECT_TRUE(download.m_active);
    EXPECT_EQ(download.GetBinary(), nullptr); // results dropped at the start
    WebDownload::Pump();
    ASSERT_NE(download.GetBinary(), nullptr);
    EXPECT_EQ(download.GetBinary()->size(), 70000u);
}

TEST_F(WebDownloadTest, MovedTransferReceivesItsOwnResults)
{
    auto original = std::make_unique<WebDownload>();
    original->Download(Url("/text"), WebDownload::ModeText);
    WebDownload moved(std::move(*original));
    original.reset(); // must not take the handle with it
    EXPECT_EQ(WebDownload::GetActiveCount(), 1);

    WebDownload::Pump();
    EXPECT_TRUE(moved.IsDone());
    EXPECT_EQ(moved.GetText(), "line one\nline two\n");
}

TEST_F(WebDownloadTest, RedirectsFollowWebAddressesOnlyAndAtMostThree)
{
    struct Case
    {
        const char* path;
        int32_t curlCode;
    };
    const Case cases[] = {
        {"/r3", CURLE_OK},                        // three hops are allowed
        {"/loop", CURLE_TOO_MANY_REDIRECTS},      // a fourth is not
        {"/to-ftp", CURLE_UNSUPPORTED_PROTOCOL},  // no redirect into another scheme
        {"/to-file", CURLE_UNSUPPORTED_PROTOCOL},
    };
    const std::vector<std::unique_ptr<WebDownload>> downloads = PumpTextDownloads(cases);
    for (size_t i = 0; i < downloads.size(); ++i)
    {
        EXPECT_TRUE(downloads[i]->IsDone()) << cases[i].path;
        EXPECT_EQ(downloads[i]->m_curlCode, cases[i].curlCode) << cases[i].path;
    }
    EXPECT_EQ(downloads[0]->GetText(), "line one\nline two\n");
    EXPECT_EQ(downloads[1]->GetErrorText(), curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS));
}

TEST_F(WebDownloadTest, QuitBeforeThePumpLeavesTransfersUnfinished)
{
    std::atomic<bool> quit{true};
    WebDownload::SetQuitFlag(&quit);
    EXPECT_TRUE(WebDownload::IsQuitting());

    WebDownload download;
    download.Download(Url("/text"), WebDownload::ModeText);
    WebDownload::Pump();
    EXPECT_FALSE(download.IsDone());
    EXPECT_TRUE(download.m_active);

    // The transfer stays on the multi handle and finishes in a later run.
    quit = false;
    EXPECT_FALSE(WebDownload::IsQuitting());
    WebDownload::Pump();
    EXPECT_TRUE(download.IsDone());
    EXPECT_EQ(download.GetText(), "line one\nline two\n");
}

TEST_F(WebDownloadTest, QuitDuringASlowTransferEndsThePumpPromptly)
{
    std::atomic<bool> quit{false};
    WebDownload::SetQuitFlag(&quit);
    {
        WebDownload download;
        download.Download(Url("/slow"), WebDownload::ModeText);

        std::chrono::steady_clock::time_point quitAt;
        std::thread closer([&] {
            std::this_thread::sleep_for(300ms);
            quitAt = std::chrono::steady_clock::now();
            quit = true;
        });
        WebDownload::Pump();
        const auto returnedAt = std::chrono::steady_clock::now();
        closer.join();

        // The pump checks the flag at least every 50 ms; allow a loaded machine.
        EXPECT_LT(returnedAt - quitAt, 1s);
        EXPECT_FALSE(download.IsDone());
        EXPECT_EQ(WebDownload::GetActiveCount(), 1);
    }
    // Destroying the unfinished transfer takes its handle off the multi handle.
    EXPECT_EQ(WebDownload::GetActiveCount(), 0);
    EXPECT_FALSE(WebDownload::AnyActive());
}

// A host whose name lookup never ends (its name server does not answer):
// cancelling the transfer, as a quit or an abandoned start does, leaves the
// lookup behind instead of waiting for it.
TEST_F(WebDownloadTest, CancelDoesNotWaitForAHangingNameLookup)
{
    g_releaseLookups = false;
    WebDownload download;
    download.Download("http://radar.hangs.test/list.txt", WebDownload::ModeText);
    const auto pumpStart = std::chrono::steady_clock::now();
    WebDownload::Pump([&] {
        return g_hangingLookups.load() > 0 && std::chrono::steady_clock::now() - pumpStart > 200ms;
    });
    ASSERT_EQ(g_hangingLookups.load(), 1);
    ASSERT_FALSE(download.IsDone());

    const auto start = std::chrono::steady_clock::now();
    download.Cancel();
    const auto took = std::chrono::steady_clock::now() - start;
    g_releaseLookups = true;
    EXPECT_LT(took, 1s);
    EXPECT_TRUE(download.IsDone());
    EXPECT_FALSE(download.Succeeded());
    EXPECT_EQ(WebDownload::GetActiveCount(), 0);
    // The lookup left behind ends by itself.
    for (int i = 0; i < 200 && g_hangingLookups.load() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(g_hangingLookups.load(), 0);
}

// Transfers that are on no multi handle any more (never started, finished,
// failed or cancelled) end while the pump waits on another transfer whose
// server does not answer: the main thread frees such transfers with their
// data sets (the radar data sets of a locale replaced by one read while the
// station finder's batch waits on the data server), and used to wait for the
// pump's whole run, up to the other transfer's 18-second limit, with the
// window standing still. The server is let go only after every one has
// ended, or after ten seconds when one waits for it.
TEST_F(WebDownloadTest, TransfersOnNoMultiHandleEndWithoutWaitingForThePump)
{
    const struct
    {
        const char* how;
        std::function<void(WebDownload&)> end;
    } cases[] = {
        {"never started", [](WebDownload&) {}},
        {"finished", [](WebDownload& transfer) {
             transfer.Download(Url("/text"), WebDownload::ModeText);
             WebDownload::Pump();
         }},
        {"failed", [](WebDownload& transfer) {
             transfer.Download(Url("/missing"), WebDownload::ModeText);
             WebDownload::Pump();
         }},
        {"cancelled", [](WebDownload& transfer) {
             transfer.Download(Url("/slow"), WebDownload::ModeText);
             transfer.Cancel();
         }},
    };
    std::vector<std::unique_ptr<WebDownload>> idle;
    for (const auto& c : cases)
    {
        idle.push_back(std::make_unique<WebDownload>());
        c.end(*idle.back());
        ASSERT_EQ(idle.back()->m_handle, nullptr) << c.how;
    }

    testsupport::SilentServer silent;
    silent.Start();
    WebDownload held;
    held.Download(silent.BaseUrl() + "/held", WebDownload::ModeText);
    std::mutex releaseMutex;
    std::condition_variable releaseCondition;
    bool releaseNow = false;
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(releaseMutex);
        releaseCondition.wait_for(lock, 10s, [&] { return releaseNow; });
        released = true;
        silent.Stop();
    });
    std::thread pump([] { WebDownload::Pump(); });
    while (silent.ConnectionCount() == 0 && !released)
        std::this_thread::sleep_for(1ms);

    for (size_t i = 0; i < idle.size(); ++i)
    {
        idle[i].reset();
        EXPECT_FALSE(released.load()) << cases[i].how;
    }

    {
        std::lock_guard<std::mutex> lock(releaseMutex);
        releaseNow = true;
    }
    releaseCondition.notify_one();
    releaser.join();
    pump.join();
    EXPECT_TRUE(held.IsDone());
    EXPECT_FALSE(held.Succeeded());
    EXPECT_EQ(WebDownload::GetActiveCount(), 0);
}

TEST_F(WebDownloadTest, ProgressReadersDoNotWaitForABusyTransfer)
{
    WebDownload download;
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(download.m_mutex);
        locked = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    while (!locked)
        std::this_thread::sleep_for(1ms);

    uint64_t bytes = 42;
    double speed = 4.2;
    EXPECT_FALSE(download.GetBytesReceived(bytes));
    EXPECT_FALSE(download.GetSpeed(speed));
    EXPECT_FALSE(download.IsDone());
    EXPECT_EQ(bytes, 42u);
    EXPECT_EQ(speed, 4.2);
    release = true;
    holder.join();
    EXPECT_TRUE(download.GetBytesReceived(bytes));
    EXPECT_EQ(bytes, 0u);
}

TEST(WebDownloadErrors, CodesAreCheckedAndWorded)
{
    WebDownload download;
    EXPECT_TRUE(WebDownload::CheckEasyCode(CURLE_OK, nullptr));
    EXPECT_FALSE(WebDownload::CheckEasyCode(CURLE_OPERATION_TIMEDOUT, &download));
    EXPECT_EQ(download.m_curlCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(download.GetErrorText(), curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));

    try
    {
        WebDownload::CheckEasyCode(CURLE_OUT_OF_MEMORY, nullptr);
        FAIL() << "no error thrown";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), std::string("CURL easy error: ") + curl_easy_strerror(CURLE_OUT_OF_MEMORY));
    }
    try
    {
        WebDownload::CheckMultiCode(CURLM_BAD_HANDLE);
        FAIL() << "no error thrown";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), std::string("CURL multi error: ") + curl_multi_strerror(CURLM_BAD_HANDLE));
    }

    // A transfer error replaces an HTTP error in the wording.
    download.m_httpCode = 503;
    download.m_curlCode = 0;
    EXPECT_EQ(download.GetErrorText(), "HTTP error 503");
    download.m_curlCode = CURLE_COULDNT_RESOLVE_HOST;
    EXPECT_EQ(download.GetErrorText(), curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST));
}

} // namespace
