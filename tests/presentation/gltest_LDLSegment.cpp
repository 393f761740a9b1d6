// The lower display line's screens under a real window: the strip with its
// boxes, the typed line, the ad crawl, the clock and the logo at their
// places, the data screens' blue box and the NWS pages. Every frame is
// written as presentation_ldl_*.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <lodepng.h>
#include <unistd.h>

#include "engine/support/PngMaker.h"
#include "foundation/DataManager.h"
#include "locations/ProfileData.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "presentation/NWS_Segment.h"
#include "support/ArchivePicture.h"
#include "support/GuiFrame.h"
#include "support/HeapWatch.h"
#include "support/Observations.h"
#include "support/LineGLTest.h"
#include "support/PresentationGLTest.h"
#include "support/TestSegment.h"

using namespace PresentationTest;
using EngineTest::ArchivePicture;

namespace
{

constexpr double Tick = 1.0 / 32.0;
constexpr RGBAColor LogoColor{200, 30, 30, 255};

class LDLScreen : public LineGLTest
{
protected:
    void SetUp() override
    {
        LineGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetLocaleNowSource([] { return DateTime(2024, 3, 4, 22, 4, 37); });

        MakeCloudyDesMoines(m_config.m_ccPrimary);
    }

    void ReleaseStatics() override
    {
        LineGLTest::ReleaseStatics();
        for (const std::string& path : m_logoPaths)
            std::filesystem::remove(path);
    }

    // A logo PNG of one colour in a temporary file of this process (tests run side by side); its path.
    std::string WriteLogo(unsigned width, unsigned height)
    {
        const std::vector<uint8_t> pixels =
            EngineTest::SolidPixels(static_cast<int>(width), static_cast<int>(height), LogoColor);
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("zephra-logo-" + std::to_string(::getpid()) + "-" + std::to_string(width) + "x" +
                                   std::to_string(height) + ".png"))
                                     .string();
        EXPECT_EQ(lodepng::encode(path, pixels, width, height), 0u);
        m_logoPaths.push_back(path);
        return path;
    }

    std::vector<std::string> m_logoPaths;
};

} // namespace

TEST_F(LDLScreen, TheStripWithLineClockAndLogo)
{
    m_profile.m_logoPath = WriteLogo(100, 80);
    TestDataSegment s;
    s.Init(Renderer(), false);
    EXPECT_EQ(s.m_logoError, "");
    ASSERT_NE(s.m_logo.m_texture, nullptr);
    Play(s, 1.0);
    ASSERT_TRUE(LDLSegment::LDL.LineShowing());
    EXPECT_EQ(LDLSegment::LDL.m_state.shownText, "Conditions at Des Moines");

    const Shot frame = RenderFrame(s, 0.0, "ldl_strip_line_clock_logo");
    // Dividers at y 399 (dark) and 401 (light), the blue strip from 403.
    for (int x : {0, 320, 639})
    {
        EXPECT_EQ(frame.At(x, 399), LDLSegment::DividerDark) << x;
        EXPECT_EQ(frame.At(x, 400), LDLSegment::DividerDark) << x;
        EXPECT_EQ(frame.At(x, 401), LDLSegment::DividerLight) << x;
        EXPECT_EQ(frame.At(x, 402), LDLSegment::DividerLight) << x;
        EXPECT_EQ(frame.At(x, 470), LDLSegment::BackgroundColor) << x;
    }
    // The line from (70,398), in light grey over the strip.
    EXPECT_GT(frame.Count(DefaultTextColor, 70, 398, 500, 440), 200);
    EXPECT_EQ(frame.Count(DefaultTextColor, 0, 403, 68, 480), 0);
    // The logo's 100 x 80 at (44,25).
    EXPECT_EQ(frame.At(44, 25), LogoColor);
    EXPECT_EQ(frame.At(143, 104), LogoColor);
    EXPECT_NE(frame.At(144, 105), LogoColor);
    EXPECT_EQ(frame.Count(LogoColor, 44, 25, 144, 105), 100 * 80);
    // The clock: time from (410,49), date from (428,69); the line from (70,398).
    EXPECT_GT(frame.Count(DefaultTextColor, 410, 49, 560, 68), 80);
    EXPECT_GT(frame.Count(DefaultTextColor, 428, 69, 560, 88), 60);
    EXPECT_EQ(frame.Count(DefaultTextColor, 0, 0, 400, 90), 0);
    const auto leftmost = [&](int x0, int y0, int y1) {
        for (int x = x0; x < 640; ++x)
            if (frame.Count(DefaultTextColor, x, y0, x + 1, y1) > 0)
                return x;
        return -1;
    };
    EXPECT_NEAR(leftmost(400, 49, 66), 411, 2);
    EXPECT_NEAR(leftmost(400, 69, 86), 429, 2);
    EXPECT_NEAR(leftmost(0, 398, 440), 71, 2);
    // The blue box of the data screens at (52,90).
    const Shot box = ArchivePicture("Layers/bluebox");
    EXPECT_EQ(frame.At(52 + 100, 90 + 100), box.At(100, 100));
    EXPECT_EQ(frame.At(52 + 400, 90 + 250), box.At(400, 250));
}

TEST_F(LDLScreen, TheAdCrawlReplacesTheLine)
{
    m_profile.m_crawlSchedule.fill(4);
    std::snprintf(m_profile.m_crawlMessages[4].text, ProfileData::CrawlMessage::TextSize, "%s",
                  "THANK YOU FOR WATCHING THE LOCAL FORECAST ON YOUR CABLE WEATHER CHANNEL");
    m_flavor.m_crawlTimes[0] = {1.0, 60.0};
    m_flavor.m_ldlTimes[0] = {0.0, 0.5};
    TestLDLSegment s;
    s.Init(Renderer(), false);
    EXPECT_EQ(LDLSegment::LDL.m_crawl.GetChunkCount(), 2u);
    EXPECT_EQ(LDLSegment::LDL.m_state.lineTimes, &m_flavor.m_ldlTimes[0]);
    Play(s, 4.0);
    ASSERT_TRUE(LDLSegment::LDL.CrawlShowing());

    const Shot frame = RenderFrame(s, 0.0, "ldl_ad_crawl");
    // After about 3 s the text starts 650 - 104 x 3 = 338 pixels from the left.
    const float left = LDLSegment::LDL.m_crawl.m_position.x + 650.0f;
    EXPECT_NEAR(left, 338.0f, 8.0f);
    EXPECT_EQ(frame.Count(DefaultTextColor, 0, 398, static_cast<int>(left) - 2, 440), 0);
    EXPECT_GT(frame.Count(DefaultTextColor, static_cast<int>(left), 398, 640, 440), 200);
    // The strip's background lies over the screen's layers while it shows.
    EXPECT_EQ(s.GetLayers().back(), &s.m_ldlBackground);
}

TEST_F(LDLScreen, RenderingTheLineAheadLeavesTheScreenAlone)
{
    // Two entries: the tick takes the first (on), a copy drawn ahead of the
    // tick would take the second (off) and must not put the background back.
    m_flavor.m_ldlTimesNoCrawl[0] = {0.0, 0.001};
    TestLDLSegment s;
    s.Init(Renderer(), false);
    Play(s, Tick);
    ASSERT_TRUE(LDLSegment::LDL.LineShowing());
    ASSERT_EQ(s.GetLayers().back(), &s.m_ldlBackground);
    ASSERT_TRUE(LDLSegment::LDL.m_lineTexture.m_needsRendering);
    const uint16_t entry = LDLSegment::LDL.m_state.lineTimeIndex;

    s.PreRender(Renderer(), 0.01);
    EXPECT_EQ(s.GetLayers().back(), &s.m_ldlBackground);
    EXPECT_EQ(LDLSegment::LDL.m_state.lineTimeIndex, entry);
    EXPECT_TRUE(LDLSegment::LDL.LineShowing());
    EXPECT_FALSE(LDLSegment::LDL.m_lineTexture.m_needsRendering);
    const Shot line = Read(LDLSegment::LDL.m_lineTexture, "ldl_line_texture");
    EXPECT_GT(line.Count(DefaultTextColor, 0, 0, 640, 80), 200);
}

TEST_F(LDLScreen, PreviewsHideTheClockForGoodAndKeepTheLine)
{
    TestLDLSegment s;
    s.Init(Renderer(), true);
    EXPECT_TRUE(s.m_hideClock);
    Play(s, 1.0);
    const Shot frame = RenderFrame(s, 0.0, "ldl_preview");
    EXPECT_EQ(frame.Count(DefaultTextColor, 380, 40, 640, 90), 0);
    EXPECT_GT(frame.Count(DefaultTextColor, 70, 398, 500, 440), 200);
    s.Init(Renderer(), false);
    EXPECT_TRUE(s.m_hideClock);
}

TEST_F(LDLScreen, LogoFailuresAndARemovedLogo)
{
    TestLDLSegment s;
    m_profile.m_logoPath = WriteLogo(100, 80);
    s.Init(Renderer(), false);
    const auto logoLayers = [&] {
        return std::count(s.GetLayers().begin(), s.GetLayers().end(), &s.m_logo);
    };
    EXPECT_EQ(logoLayers(), 1);
    EXPECT_EQ(*std::next(std::find(s.GetLayers().begin(), s.GetLayers().end(), &s.m_ldlBackground)), &s.m_logo);

    // No logo path: the logo goes.
    m_profile.m_logoPath.clear();
    s.Init(Renderer(), false);
    EXPECT_EQ(logoLayers(), 0);
    EXPECT_EQ(s.m_logo.m_texture, nullptr);

    // Too large, or missing: an error for the window, none in a preview.
    TestLDLSegment large;
    m_profile.m_logoPath = WriteLogo(116, 80);
    large.Init(Renderer(), false);
    EXPECT_NE(large.m_logoError.find("width"), std::string::npos) << large.m_logoError;
    RenderFrame(large, 0.0); // no GUI frame here: nothing to draw the window on

    // Inside a GUI frame the error shows in its window over the logo's place.
    InGuiFrame([&] {
        RenderFrame(large, 0.0);
        ExpectLogoFailureWindow(LDLSegment::LogoPosition);
    });

    TestLDLSegment missing;
    m_profile.m_logoPath = "/nonexistent/logo.png";
    missing.Init(Renderer(), true);
    EXPECT_EQ(missing.m_logoError, "");
    EXPECT_EQ(std::count(missing.GetLayers().begin(), missing.GetLayers().end(), &missing.m_logo), 0);
}

TEST_F(LDLScreen, ALogoAnnouncingAChunkOfAGibibyteIsRefusedWithinAFewMegabytes)
{
    if (!heapwatch::Works())
        GTEST_SKIP() << "a sanitizer's allocator takes the place of the heap watch";
    // The line, its fonts and the clock are made first, so that the watch
    // sees the logo's reading and little else.
    TestLDLSegment first;
    first.Init(Renderer(), false);

    // 42 bytes under the logo's 100 KB that announce a chunk of 1 GiB.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zephra-logo-" + std::to_string(::getpid()) + "-announcing.png"))
            .string();
    EngineTest::WriteBytes(path, EngineTest::PngAnnouncingChunkOf(0x4000000C));
    m_logoPaths.push_back(path);
    m_profile.m_logoPath = path;
    TestLDLSegment s;
    const heapwatch::Use use = heapwatch::Watch(size_t(256) << 20, [&] { s.Init(Renderer(), false); });
    EXPECT_EQ(s.m_logoError, path + ": Decoding PNG failed: chunk length too large, chunk broken off at end of file");
    EXPECT_EQ(std::count(s.GetLayers().begin(), s.GetLayers().end(), &s.m_logo), 0);
    EXPECT_LE(use.largestBlock, size_t(4) << 20);
    EXPECT_LE(use.peakHeld, int64_t(4) << 20);
    InGuiFrame([&] {
        RenderFrame(s, 0.0);
        ExpectLogoFailureWindow(LDLSegment::LogoPosition);
    });
}

TEST_F(LDLScreen, NWSPagesAtTheirLinesAndTurning)
{
    TestNWSSegment s;
    s.m_noaaLogo.m_position = glm::vec2(356.0f, 39.0f);
    s.Init(Renderer(), false);
    s.m_pages = {{"PAGE ONE FIRST LINE", "SECOND LINE"}, {"PAGE TWO"}};
    s.m_pageCount = 2;
    s.UpdateTotalDuration();

    const Shot first = RenderFrame(s, 0.0, "ldl_nws_page_one");
    EXPECT_GT(first.Count(DefaultTextColor, 70, 108, 400, 140), 150);
    EXPECT_GT(first.Count(DefaultTextColor, 70, 148, 400, 180), 100);
    EXPECT_EQ(first.Count(DefaultTextColor, 52, 190, 588, 390), 0);
    EXPECT_GT(first.Count(Segment::TitleColor, 168, 23, 400, 50), 100);
    const Shot logo = ArchivePicture("Layers/noaalogo");
    EXPECT_EQ(first.At(356 + 18, 39 + 18), logo.At(18, 18));

    Play(s, 10.5);
    EXPECT_EQ(s.m_page, 1u);
    const Shot second = RenderFrame(s, 0.0, "ldl_nws_page_two");
    EXPECT_GT(second.Count(DefaultTextColor, 70, 108, 400, 140), 100);
    EXPECT_EQ(second.Count(DefaultTextColor, 70, 148, 588, 390), 0);
    EXPECT_GT(second.Count(Segment::TitleColor, 168, 23, 400, 50), 100) << "titles drawn again";
}
