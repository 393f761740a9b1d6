// libcurl is loaded when the first transfer is set up, not mapped with the
// program; without it every transfer fails at once with the reason, which is
// logged, and the data sets end their updates as failed ones. This program
// links the feeds alone, so nothing else maps the library for it.
#include "support/MappedLibraries.h"
#include <string>

#include <gtest/gtest.h>

#include "FeedTestHelpers.h"
#include "StaticServerEnvironment.h"
#include "feeds/CurlLibrary.h"
#include "feeds/NowcastData.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"

namespace {

using feedtest::RunUpdate;

const char* const MissingLibrary = "libzephra-not-installed.so.4";
const char* const NowcastPath = "/data/forecasts/nowcast/ma/maz005.txt";

using testsupport::Mapped;

size_t LogLinesWith(const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : LogMemoryLines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class CurlLibraryTest : public StaticServerTest
{
};

// First in this file: no transfer before it has loaded the library.
TEST_F(CurlLibraryTest, AMissingLibraryFailsEveryTransferWithTheReason)
{
    ReplaceCurlLibraryForTesting(MissingLibrary);
    LogToMemory() = true;
    LogClearMemory();
    Server().SetText("/text", "served");
    const std::string reason = std::string("Downloads are unavailable: cannot load ") + MissingLibrary;

    for (const int32_t mode : {WebDownload::ModeText, WebDownload::ModeBinary})
    {
        WebDownload download;
        ASSERT_NO_THROW(download.Download(Server().BaseUrl() + "/text", mode));
        // Done before any pump: nothing waits for a transfer that never runs.
        EXPECT_TRUE(download.IsDone());
        EXPECT_FALSE(WebDownload::AnyActive());
        ASSERT_NO_THROW(WebDownload::Pump());
        EXPECT_FALSE(download.Succeeded());
        EXPECT_EQ(download.GetErrorText().rfind(reason, 0), 0u) << download.GetErrorText();
        EXPECT_EQ(download.GetBinary(), nullptr);
        EXPECT_EQ(download.GetText(), "");
    }

    // A data set ends its update failed, with the reason to log.
    Server().SetFile(NowcastPath, std::string(ZEPHRA_TEST_DATA_DIR) + "/nowcast_maz005.txt");
    std::string state = "MA";
    std::string zone = "005";
    NowcastData nowcast(&state, &zone);
    RunUpdate(nowcast);
    EXPECT_NE(nowcast.m_downloadState, 1);
    EXPECT_TRUE(nowcast.IsBadData());
    EXPECT_TRUE(nowcast.DownloadFailed());
    EXPECT_EQ(nowcast.m_errorText.rfind(reason, 0), 0u) << nowcast.m_errorText;
    EXPECT_EQ(nowcast.m_nowcastText, "");

    // Said once, however many transfers fail for it; nothing was sent.
    EXPECT_EQ(LogLinesWith(std::string("CURL: cannot load ") + MissingLibrary), 1u);
    EXPECT_EQ(LogLinesWith("nothing can be downloaded"), 1u);
    EXPECT_EQ(Server().RequestCount(), 0u);
    EXPECT_FALSE(Mapped(CurlLibrarySoname()));
    ReplaceCurlLibraryForTesting("");
}

TEST_F(CurlLibraryTest, IsMappedOnlyWhenTheFirstTransferIsSetUp)
{
    const std::string soname = CurlLibrarySoname();
    ASSERT_FALSE(Mapped(soname)) << soname << " is mapped before main";
    Server().SetText("/text", "served");
    WebDownload download;
    EXPECT_FALSE(WebDownload::AnyActive());
    EXPECT_FALSE(Mapped(soname)) << soname << " is mapped for a transfer that was not started";

    download.Download(Server().BaseUrl() + "/text", WebDownload::ModeText);
    EXPECT_TRUE(Mapped(soname));
    WebDownload::Pump();
    EXPECT_TRUE(download.Succeeded()) << download.GetErrorText();
    EXPECT_EQ(download.GetText(), "served");
}

} // namespace
