// The lower display line without a window: the on/off schedule on the
// presentation clock, typing and cycling of lines, the hand-over to the ad
// crawl, and the crawl message chosen by the locale's clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "locations/ProfileData.h"
#include "presentation/LDL.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "presentation/Segment.h"
#include "support/Observations.h"
#include "support/TestFont.h"

using namespace PresentationTest;

namespace
{

constexpr double Tick = 1.0 / 32.0;

class LDLSchedule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Name(m_city, "Des Moines");
        m_ldl.m_city = &m_city;
        m_ldl.m_state.lineTimes = &m_lineTimes;
        m_ldl.m_state.crawlTimes = &m_crawlTimes;
        LoadMetricsFont(m_font);
    }

    // Gives the line a crawl text, as LDL::Init does with the scheduled message.
    void SetCrawl(const std::string& text)
    {
        m_ldl.m_crawl.Init(text, m_font, LDL::CrawlVelocity, LDL::CrawlSpacing, DefaultTextColor, LDL::CrawlStart);
    }

    // One tick as an LDL screen's UpdateShared runs it.
    void Tick1()
    {
        m_clock += Tick;
        m_ldl.Update(Tick);
    }

    // Ticks until the presentation clock passes the time.
    void RunTo(double time)
    {
        while (m_clock < time)
            Tick1();
    }

    // Starts the line on a current report of a cloudy 20 C: the city line,
    // then "Cloudy", then the temperature, four seconds each.
    void StartWithACloudyReport()
    {
        MakeCurrent(m_city.m_report);
        m_city.m_report.m_icon = "Cloudy1";
        m_city.m_report.m_ldlConditions = "Cloudy";
        m_city.m_report.m_temperature = 20.0;
        m_lineTimes = {0.0};
        m_ldl.NextProducer();
    }

    double m_clock = 0.0;
    LDL m_ldl{&m_clock};
    CityCC m_city;
    Quorin::SpriteFont m_font;
    std::vector<double> m_lineTimes;
    std::vector<double> m_crawlTimes;
};

} // namespace

TEST_F(LDLSchedule, ResetStartsThePresentationClockAndClearsTheState)
{
    m_clock = 12.0;
    m_ldl.m_state.lineOn = true;
    m_ldl.m_state.lineTimeIndex = 3;
    m_ldl.Reset();
    EXPECT_EQ(m_clock, 0.0);
    EXPECT_FALSE(m_ldl.m_state.lineOn);
    EXPECT_EQ(m_ldl.m_state.lineTimeIndex, 0);
    EXPECT_EQ(m_ldl.m_state.typingClock, 5000.0);
    EXPECT_EQ(m_ldl.m_state.lineTimes, &m_lineTimes);
}

TEST_F(LDLSchedule, TheLineSwitchesOnCompleteAndOffByItsList)
{
    m_lineTimes = {5.0, 20.0};
    m_ldl.NextProducer();
    RunTo(5.0);
    EXPECT_FALSE(m_ldl.m_state.lineOn);
    Tick1();
    EXPECT_TRUE(m_ldl.m_state.lineOn);
    EXPECT_EQ(m_ldl.m_state.shownText, "Conditions at Des Moines");
    EXPECT_TRUE(m_ldl.m_lineTexture.m_needsRendering);

    RunTo(20.0);
    EXPECT_TRUE(m_ldl.m_state.lineOn);
    Tick1();
    EXPECT_FALSE(m_ldl.m_state.lineOn);
    // An exhausted list switches nothing more.
    RunTo(40.0);
    EXPECT_FALSE(m_ldl.m_state.lineOn);
}

TEST_F(LDLSchedule, AnEmptyListNeverShowsTheLine)
{
    RunTo(30.0);
    EXPECT_FALSE(m_ldl.LineShowing());
    EXPECT_EQ(m_ldl.m_state.shownText, "");
}

TEST_F(LDLSchedule, WithoutObservationsTheLineAlternatesTwoTexts)
{
    m_lineTimes = {0.0};
    m_ldl.NextProducer();
    std::vector<std::string> seen;
    for (int i = 0; i < 5 * 4 * 32; ++i)
    {
        Tick1();
        if (seen.empty() || seen.back() != m_ldl.m_state.currentLine)
            seen.push_back(m_ldl.m_state.currentLine);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Conditions at Des Moines", "No Current Report",
                                              "Conditions at Des Moines", "No Current Report",
                                              "Conditions at Des Moines"}));
}

TEST_F(LDLSchedule, AnObservationThatGoesStaleMidCycleIsNotShownOn)
{
    struct Case
    {
        const char* what;
        void (*makeStale)(WeatherReport&);
    };
    const Case cases[] = {
        {"expired",
         [](WeatherReport& r) { r.m_expiresAt = std::chrono::system_clock::now() - std::chrono::minutes(1); }},
        {"bad", [](WeatherReport& r) { r.m_badData = true; }},
    };
    for (const Case& c : cases)
    {
        m_clock = 0.0;
        m_ldl.Reset();
        MakeCloudyDesMoines(m_city);
        WeatherReport& report = m_city.m_report;
        report.m_dewpoint = 10.0;
        report.m_pressure = "30.01";
        report.m_windSpeed = 5.0;
        report.m_windDirection = 180.0;
        report.m_visibility = 10.0;
        m_lineTimes = {0.0};
        m_ldl.NextProducer();
        RunTo(8.1);
        ASSERT_EQ(m_ldl.m_state.currentLine, "Temp:  68\xB0" "F") << c.what;

        // The report goes stale while its temperature shows: the lines after
        // it would show the old humidity, pressure, wind and visibility.
        c.makeStale(report);
        std::vector<std::string> seen;
        for (int i = 0; i < 3 * 4 * 32; ++i)
        {
            Tick1();
            if (seen.empty() || seen.back() != m_ldl.m_state.currentLine)
                seen.push_back(m_ldl.m_state.currentLine);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"Temp:  68\xB0" "F", "Conditions at Des Moines",
                                                  "No Current Report", "Conditions at Des Moines"}))
            << c.what;
    }
}

TEST_F(LDLSchedule, LinesAreTypedAndHeldForFourSeconds)
{
    StartWithACloudyReport();
    Tick1(); // switches on: the first line complete
    EXPECT_EQ(m_ldl.m_state.shownText, "Conditions at Des Moines");

    // The line changes in the first tick after 4 s and is typed from there.
    RunTo(4.0);
    EXPECT_EQ(m_ldl.m_state.shownText, "Conditions at Des Moines");
    Tick1();
    EXPECT_EQ(m_ldl.m_state.currentLine, "Cloudy");
    EXPECT_EQ(m_ldl.m_state.shownText, "");
    m_ldl.m_lineTexture.m_needsRendering = false;
    Tick1(); // 1/32 s is five characters at 6.25 ms each
    EXPECT_EQ(m_ldl.m_state.shownText, "Cloud");
    EXPECT_TRUE(m_ldl.m_lineTexture.m_needsRendering);
    m_ldl.m_lineTexture.m_needsRendering = false;
    Tick1();
    EXPECT_EQ(m_ldl.m_state.shownText, "Cloudy");
    EXPECT_TRUE(m_ldl.m_lineTexture.m_needsRendering);
    m_ldl.m_lineTexture.m_needsRendering = false;
    Tick1();
    EXPECT_FALSE(m_ldl.m_lineTexture.m_needsRendering) << "same text, no new rendering";

    RunTo(8.1);
    EXPECT_EQ(m_ldl.m_state.currentLine, "Temp:  68\xB0" "F");
}

// A server text in UTF-8 is wrapped and typed in the characters that the
// font draws: 31 of them in 35 bytes are one line, typed without ever
// showing part of a character, and shown to its end.
TEST_F(LDLSchedule, AUtf8LineIsWrappedAndTypedByTheCharactersDrawn)
{
    StartWithACloudyReport();
    const std::string weather = "Snow\xE2\x80\xA6" "Fog \xE2\x80\x93 Espa\xC3\xB1ola Caf\xC3\xA9 area";
    m_city.m_report.m_ldlConditions = weather;
    Tick1();
    RunTo(4.0);
    Tick1();
    ASSERT_EQ(m_ldl.m_state.currentLine, weather);
    EXPECT_EQ(m_ldl.m_state.lines, std::vector<std::string>{weather});
    EXPECT_EQ(m_ldl.m_state.shownText, "");
    Tick1(); // five characters typed: the ellipsis needs three more
    EXPECT_EQ(m_ldl.m_state.shownText, "Snow");
    RunTo(4.5);
    EXPECT_EQ(m_ldl.m_state.shownText, weather);
}

TEST_F(LDLSchedule, HidingRestartsAtTheCityLine)
{
    MakeCurrent(m_city.m_report);
    m_city.m_report.m_temperature = 20.0;
    m_city.m_report.m_dewpoint = 10.0;
    m_lineTimes = {0.0};
    m_ldl.NextProducer();
    RunTo(9.0);
    ASSERT_NE(m_ldl.m_state.currentLine, "Conditions at Des Moines");

    m_ldl.SetHidden(true);
    RunTo(12.0);
    EXPECT_EQ(m_ldl.m_state.lines, (std::vector<std::string>{"Conditions at Des Moines"}));
    m_ldl.SetHidden(false);
    Tick1();
    EXPECT_EQ(m_ldl.m_state.currentLine, "Conditions at Des Moines");
}

TEST_F(LDLSchedule, AfterHidingTheCityLineIsTypedOutAndHeldFourSeconds)
{
    const std::string cityLine = "Conditions at Des Moines";
    StartWithACloudyReport();
    // Hidden and shown again (as a bulletin scroll does when it ends) late
    // in the weather line's four seconds.
    RunTo(7.9);
    ASSERT_EQ(m_ldl.m_state.currentLine, "Cloudy");
    m_ldl.SetHidden(true);
    m_ldl.SetHidden(false);

    Tick1();
    ASSERT_EQ(m_ldl.m_state.currentLine, cityLine);
    int ticks = 1;
    std::string fullest = m_ldl.m_state.shownText;
    while (m_ldl.m_state.currentLine == cityLine && ticks < 10 * 32)
    {
        Tick1();
        ++ticks;
        if (m_ldl.m_state.currentLine == cityLine && m_ldl.m_state.shownText.size() > fullest.size())
            fullest = m_ldl.m_state.shownText;
    }
    EXPECT_EQ(fullest, cityLine);
    // The tick that shows the next line is the first one past four seconds.
    EXPECT_EQ(ticks, 129);
}

TEST_F(LDLSchedule, TheCrawlTakesOverAndTheLineWaits)
{
    SetCrawl("VISIT OUR SPONSORS");
    m_crawlTimes = {2.0, 6.0};
    m_lineTimes = {0.0, 30.0};
    m_ldl.NextProducer();
    RunTo(2.0);
    EXPECT_TRUE(m_ldl.LineShowing());
    EXPECT_FALSE(m_ldl.CrawlShowing());
    Tick1();
    EXPECT_TRUE(m_ldl.CrawlShowing());
    // Restarted at its start, and moved on by this tick.
    EXPECT_EQ(m_ldl.m_crawl.m_position, LDL::CrawlStart + LDL::CrawlVelocity * static_cast<float>(Tick));
    const double typing = m_ldl.m_state.typingClock;
    RunTo(4.0);
    EXPECT_EQ(m_ldl.m_state.typingClock, typing) << "the line stands still meanwhile";
    EXPECT_LT(m_ldl.m_crawl.m_position.x, -150.0f);
    RunTo(6.1);
    EXPECT_FALSE(m_ldl.CrawlShowing());
    EXPECT_TRUE(m_ldl.LineShowing());
}

TEST_F(LDLSchedule, AnEmptyCrawlNeverSwitchesOn)
{
    SetCrawl("");
    m_crawlTimes = {0.5, 6.0};
    RunTo(3.0);
    EXPECT_FALSE(m_ldl.m_state.crawlOn);
    EXPECT_EQ(m_ldl.m_state.crawlTimeIndex, 0);
}

TEST_F(LDLSchedule, ACrawlAndALineEntryInOneTick)
{
    SetCrawl("AD");
    // The crawl's entry is the later one: the line entry takes effect.
    m_crawlTimes = {5.01};
    m_lineTimes = {5.0};
    RunTo(5.0);
    Tick1();
    EXPECT_TRUE(m_ldl.m_state.crawlOn);
    EXPECT_TRUE(m_ldl.m_state.lineOn);

    // The line's entry is the later one: the running crawl drops it.
    m_clock = 0.0;
    m_ldl.Reset();
    m_crawlTimes = {5.0};
    m_lineTimes = {5.01};
    RunTo(5.0);
    Tick1();
    EXPECT_TRUE(m_ldl.m_state.crawlOn);
    EXPECT_FALSE(m_ldl.m_state.lineOn);
    EXPECT_EQ(m_ldl.m_state.lineTimeIndex, 1);
}

TEST_F(LDLSchedule, ForcedOnShowsTheLineAndKeepsTheCrawlOff)
{
    SetCrawl("AD");
    m_crawlTimes = {1.0};
    m_ldl.NextProducer();
    m_ldl.SetForcedOn(true);
    RunTo(3.0);
    EXPECT_TRUE(m_ldl.m_state.crawlOn);
    EXPECT_FALSE(m_ldl.CrawlShowing());
    EXPECT_TRUE(m_ldl.LineShowing());
    EXPECT_EQ(m_ldl.m_state.shownText, "Conditions at Des Moines");
}

namespace
{

class CrawlMessage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < ProfileData::CrawlMessageCount; ++i)
            std::snprintf(m_profile.m_crawlMessages[i].text, ProfileData::CrawlMessage::TextSize, "Message %zu", i);
        Segment::Profile = &m_profile;
    }

    void TearDown() override
    {
        Segment::Profile = nullptr;
        SetLocaleNowSource(nullptr);
    }

    static void At(int hour, int minute)
    {
        SetLocaleNowSource([hour, minute] {
            return DateTime(2024, 3, 4, static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), 0);
        });
    }

    ProfileData m_profile;
};

} // namespace

TEST_F(CrawlMessage, TheSlotOfTheLocalTimeNamesTheMessage)
{
    m_profile.m_crawlSchedule.fill(-1);
    m_profile.m_crawlSchedule[0] = 3;
    m_profile.m_crawlSchedule[6] = 7;
    At(2, 31); // (151 / 15) mod 10 = 0
    EXPECT_EQ(LDL::ScheduledCrawlText(), "Message 3");
    At(4, 10); // 16 mod 10 = 6
    EXPECT_EQ(LDL::ScheduledCrawlText(), "Message 7");
    At(4, 30); // 18 mod 10 = 8: no message
    EXPECT_EQ(LDL::ScheduledCrawlText(), "");
}

TEST_F(CrawlMessage, DamagedSchedulesGiveNoCrawl)
{
    At(2, 31);
    m_profile.m_crawlSchedule.fill(2);
    m_profile.m_crawlInterval = 0;
    EXPECT_EQ(LDL::ScheduledCrawlText(), "");
    m_profile.m_crawlInterval = 15;
    for (int32_t entry : {10, 12, -2, 2147483647})
    {
        m_profile.m_crawlSchedule.fill(entry);
        EXPECT_EQ(LDL::ScheduledCrawlText(), "") << entry;
    }
    Segment::Profile = nullptr;
    EXPECT_EQ(LDL::ScheduledCrawlText(), "");
}
