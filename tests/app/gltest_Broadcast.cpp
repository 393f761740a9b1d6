// The whole broadcast end to end: the program under the virtual X server in
// a directory of its own, with Data.000, a profile and a Des Moines locale
// written by the program's own save functions (today's season plays one
// entry of a short flavor, loop off), and every feed pointed at loopback
// servers with data of our own (the sample data server; NWS text products,
// radar mosaics, outlooks and precipitation from a static server). The
// simulation starts as "Run Simulation" starts it, every segment is captured
// as a PNG test artefact (broadcast_*.png), the log shows the start and each
// advance, and after the close the profile and the locale read back as they
// were written. While the simulation runs the data server issues a warning,
// which crawls along the bottom until it expires, and then a statement,
// which scrolls over the screen; both are captured and their hand-overs
// are in the log.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <optional>
#include <array>
#include <atomic>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <lodepng.h>
#include <zephra/BuildSettings.h>

#include "FeedReplies.h"
#include "SampleServer.h"
#include "SampleSettings.h"
#include "StaticServer.h"
#include "app/ProfileFile.h"
#include "app/ProgramVersion.h"
#include "feeds/HMACArchive.h"
#include "feeds/RadarGifs.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/VerticalBulletinScroll.h"
#include "presentation/WarningCrawl.h"
#include "support/ProgramRun.h"
#include "support/X11Client.h"

using namespace std::chrono_literals;
using apptest::ExitTimeout;
using apptest::ProgramDirectory;
using apptest::ProgramProcess;
using apptest::ReadText;
using apptest::WaitFor;

namespace
{

constexpr auto StartTimeout = 120s;
// The short flavor plays for well under a minute; loading and software GL add to it.
constexpr auto BroadcastTimeout = 180s;
// The warning crawls this long; the statement's scroll begins after it.
constexpr int64_t WarningSeconds = 15;
// Into the scroll's showing: past its intro, with text on screen.
constexpr auto ScrollCaptureDelay = 9s;

int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Pixels close to the colour (the frame is scaled to the window).
size_t CountNear(const std::vector<uint8_t>& rgba, const RGBAColor& colour)
{
    size_t count = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        count += std::abs(rgba[i] - colour.r) + std::abs(rgba[i + 1] - colour.g) + std::abs(rgba[i + 2] - colour.b) < 12;
    return count;
}

std::string UtcStamp(std::chrono::system_clock::time_point instant, const char* format)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[64];
    std::strftime(text, sizeof text, format, &fields);
    return text;
}

// NWS products for Des Moines (zone IAZ060) that expire tomorrow.
std::string ZoneForecast(std::chrono::system_clock::time_point now)
{
    return "Expires:" + UtcStamp(now + 24h, "%Y%m%d%H%M") +
           ";;123456\nFPUS53 KDMX 011200\nZFPDMX\n\nZone Forecast Product for Iowa\n"
           "National Weather Service Des Moines IA\n600 AM CST Mon Jan 1 2024\n\nIAZ060-011800-\nPolk-\n"
           "Including the city of Des Moines\n600 AM CST Mon Jan 1 2024\n\n"
           ".TODAY...Sunny. Highs in the lower 40s. South winds 5 to 10 mph.\n"
           ".TONIGHT...Partly cloudy. Lows around 25. South winds around 5 mph.\n"
           ".TUESDAY...Mostly cloudy. Highs in the mid 40s.\n"
           ".TUESDAY NIGHT...Cloudy. A chance of rain. Lows around 30.\n\n$$\n";
}

std::string Nowcast(std::chrono::system_clock::time_point now)
{
    return "Expires:" + UtcStamp(now + 24h, "%Y%m%d%H%M") +
           ";;654321\nFPUS73 KDMX 011200\nNOWDMX\n\nShort Term Forecast\n"
           "National Weather Service Des Moines IA\n600 AM CST Mon Jan 1 2024\n\nIAZ060-011800-\nPolk-\n"
           "600 AM CST Mon Jan 1 2024\n\n.NOW...\nSunny skies will continue through the morning with light "
           "south winds. Temperatures will climb into the upper 30s by noon.\n\n$$\n";
}

// This month so far at Des Moines, a little rain every third day.
std::string DailyPrecipitation(std::chrono::system_clock::time_point now)
{
    std::string csv = "station,day,max_temp_f,min_temp_f,max_dewpoint_f,min_dewpoint_f,precip_in,avg_wind_speed_kts\n";
    const int today = std::stoi(UtcStamp(now, "%d"));
    const std::string month = UtcStamp(now, "%Y-%m-");
    for (int day = 1; day <= today; ++day)
    {
        char line[128];
        std::snprintf(line, sizeof line, "DSM,%s%02d,40,25,20,15,%s,6.0\n", month.c_str(), day,
                      day % 3 == 0 ? "0.12" : "0.00");
        csv += line;
    }
    return csv;
}

// Bands of echoes across the whole mosaic, so that any view shows some.
const std::vector<uint8_t>& BandedMosaic()
{
    static const std::vector<uint8_t> bytes = radartest::MakeMosaic(
        radartest::HalfWidth, radartest::HalfHeight,
        [](int x, int y) {
            const int band = ((x + 2 * y) / 24) % 9;
            return band < 3 ? static_cast<uint8_t>(radartest::Green1 + band) : uint8_t(radartest::Background);
        },
        100);
    return bytes;
}

struct Screen
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The number of distinct colours: a drawn screen has many, a blank one few.
    size_t Colours() const
    {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
            seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
        return seen.size();
    }
};

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The log's lines that hold the text, each with the repeats that the log
// counted beneath it instead of writing it again: two segments may end with
// nothing logged between them.
size_t CountLinesOf(const std::string& log, const std::string& what)
{
    const std::string repeated = "] (the line above was repeated ";
    std::istringstream lines(log);
    std::string line;
    size_t count = 0;
    bool above = false;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(repeated);
        if (at != std::string::npos)
        {
            if (above)
                count += std::stoul(line.substr(at + repeated.size()));
            continue;
        }
        above = line.find(what) != std::string::npos;
        count += above ? 1 : 0;
    }
    return count;
}

class BroadcastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x11.IsConnected())
            GTEST_SKIP() << "no X display";
        const auto now = std::chrono::system_clock::now();
        data.Start("127.0.0.1", 0);
        files.Start();
        files.SetText("/data/forecasts/zone/ia/iaz060.txt", ZoneForecast(now));
        files.SetText("/data/forecasts/nowcast/ia/iaz060.txt", Nowcast(now));
        files.SetFile("/products/predictions/30day/lead14_temp.kml",
                      std::string(ZEPHRA_SOURCE_DIR) + "/tests/feeds/data/outlooks/lead14_temp.kml");
        files.SetFile("/products/predictions/30day/lead14_prcp.kml",
                      std::string(ZEPHRA_SOURCE_DIR) + "/tests/feeds/data/outlooks/lead14_prcp.kml");
        files.SetText("/cgi-bin/request/daily.py", DailyPrecipitation(now));
        std::string list;
        const std::string mosaic(BandedMosaic().begin(), BandedMosaic().end());
        for (int i = 6; i >= 1; --i)
        {
            const radartest::Stamp stamp = radartest::StampAt(now - std::chrono::minutes(10 * i));
            list += "Conus_" + stamp.text + "_N0Ronly.gif\n";
            files.SetText(radartest::FramePath(stamp), mosaic);
        }
        files.SetText(radartest::ListPath(), list);
    }

    // The warning from the moment it is issued, and the statement once it
    // is, each as the data server hands them out.
    void IssueBulletinsOnRequest()
    {
        data.SetBulletinSource([this](int64_t) {
            std::vector<std::string> pieces;
            if (const int64_t at = warningIssued.load(); at != 0)
                pieces.push_back(testsupport::BulletinPiece(
                    "SVR", at - 1, at + WarningSeconds,
                    "SEVERE THUNDERSTORM WARNING FOR POLK COUNTY UNTIL 415 PM CDT. THIS IS A TEST OF THE WARNING CRAWL."));
            if (const int64_t at = statementIssued.load(); at != 0)
                pieces.push_back(testsupport::BulletinPiece(
                    "SPS", at - 1, at + 3600,
                    "SPECIAL WEATHER STATEMENT\nNATIONAL WEATHER SERVICE DES MOINES IA\n"
                    "1010 AM CDT MON JUN 3 2024\n\n* STRONG STORMS NEAR DES MOINES\nTHIS IS A TEST OF THE "
                    "BULLETIN SCROLL."));
            return pieces;
        });
    }

    std::vector<std::string> Arguments() const
    {
        // The static server answers for every host but the data server.
        return {data.BaseUrl(), files.BaseUrl(), files.BaseUrl(), files.BaseUrl(), files.BaseUrl()};
    }

    apptest::X11Client x11;
    sampledata::SampleServer data{std::nullopt, [](const std::string&) {}};
    testsupport::StaticServer files;
    std::atomic<int64_t> warningIssued{0};
    std::atomic<int64_t> statementIssued{0};
};

// What the flavor is made of, read back field by field.
std::vector<std::string> Describe(const ProfileData& profile)
{
    std::vector<std::string> lines;
    for (const auto& flavor : profile.m_flavors)
    {
        std::string line = flavor->m_name;
        for (const auto& layout : flavor->m_layouts)
            for (const auto& segment : layout)
                line += " | " + segment->GetName() + " " + std::to_string(segment->m_duration) + " " +
                        segment->m_narration;
        lines.push_back(line);
    }
    for (const auto& season : profile.m_seasons)
    {
        std::string line = std::string("season ") + season->m_name;
        for (const auto& date : season->m_dates)
            line += " " + std::to_string(date.month) + "/" + std::to_string(date.day);
        for (const auto& entry : season->m_playlist)
            line += std::string(" entry ") + entry.name + " " + (entry.flavor ? entry.flavor->m_name : "-") + " " +
                    std::to_string(entry.counter) + " " + std::to_string(entry.weight);
        lines.push_back(line);
    }
    lines.push_back("loop " + std::to_string(profile.m_loopContinuously) + " locale " + profile.m_defaultLocalePath);
    return lines;
}

} // namespace

TEST_F(BroadcastTest, RunSimulationPlaysEverySegmentOfTheFlavorAndTheSettingsReadBackIdentically)
{
    ProgramDirectory directory(ZEPHRA_BROADCAST_PROGRAM_PATH, true);
    ConfigData locale;
    sample_settings::MakeLocale(locale);
    ProfileData profile;
    const std::shared_ptr<Flavor> flavor = sample_settings::MakeShortFlavor();
    sample_settings::MakeProfile(profile, directory.File(sample_settings::LocaleFileName), flavor, false);
    ASSERT_TRUE(sample_settings::WriteSettings(directory.Path(), profile, locale).success);
    const std::vector<std::string> written = Describe(profile);
    std::array<uint8_t, 32> localeHash{};
    locale.Hash(localeHash.data());

    IssueBulletinsOnRequest();
    ProgramProcess program(directory, true, Arguments());
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = x11.FindWindow("Zephra Simulator", program.Pid())) != 0; },
                        StartTimeout))
        << ReadText(directory.File("stderr.txt"));
    ASSERT_TRUE(WaitFor(
        [&] {
            x11.PressKey(window, XK_space);
            return ReadText(directory.File("log.txt")).find("Intro done") != std::string::npos;
        },
        StartTimeout));

    bool crawlShot = false;
    bool scrollShot = false;
    std::optional<std::chrono::steady_clock::time_point> scrollSeen;
    const auto CaptureBulletin = [&](const std::string& name, const std::function<void(const Screen&)>& check) {
        Screen screen;
        x11.Raise(window);
        std::this_thread::sleep_for(50ms);
        if (!x11.Capture(window, screen.width, screen.height, screen.rgba))
            return false;
        EXPECT_EQ(lodepng::encode(name, screen.rgba, unsigned(screen.width), unsigned(screen.height)), 0u);
        check(screen);
        return true;
    };
    // One screenshot a little into each segment's showing.
    const size_t segmentCount = flavor->m_layouts[1].size();
    size_t captured = 0; // the segments up to this one (counted from 1) are captured
    size_t shots = 0;
    const bool ended = WaitFor(
        [&] {
            const std::string log = ReadText(directory.File("log.txt"));
            if (log.find("** BEGIN SIMULATION **") == std::string::npos)
                return false;
            const size_t playing = CountLinesOf(log, "incrementing to next segment");
            if (log.find("** END SIMULATION **") != std::string::npos)
                return true;
            // A warning during the simulation, then a statement once the
            // crawl is on screen; the statement shows when the warning ends.
            if (warningIssued.load() == 0)
                warningIssued = NowSeconds();
            if (!crawlShot && log.find("Obtained lock on warn crawl store") != std::string::npos)
            {
                std::this_thread::sleep_for(1500ms);
                crawlShot = CaptureBulletin("broadcast_crawl.png", [&](const Screen& screen) {
                    EXPECT_GT(CountNear(screen.rgba, WarningCrawl::BandColor) +
                                  CountNear(screen.rgba, WarningCrawl::RadarBandColor),
                              screen.rgba.size() / 4 / 40)
                        << "no warning band";
                });
                statementIssued = NowSeconds();
            }
            if (!scrollSeen && log.find("Obtained lock on vscrollstore") != std::string::npos)
                scrollSeen = std::chrono::steady_clock::now();
            // Later, without holding up the segments' captures meanwhile.
            if (!scrollShot && scrollSeen && std::chrono::steady_clock::now() - *scrollSeen > ScrollCaptureDelay)
            {
                scrollShot = CaptureBulletin("broadcast_scroll.png", [&](const Screen& screen) {
                    EXPECT_GT(CountNear(screen.rgba, VerticalBulletinScroll::BackgroundColor), screen.rgba.size() / 4 / 3)
                        << "no bulletin scroll";
                });
            }
            if (playing >= captured && playing < segmentCount)
            {
                std::this_thread::sleep_for(1500ms);
                // Other tests' windows may cover this one for a moment.
                Screen screen;
                for (int attempt = 0; attempt < 20; ++attempt)
                {
                    x11.Raise(window);
                    std::this_thread::sleep_for(50ms);
                    if (x11.Capture(window, screen.width, screen.height, screen.rgba) && screen.Colours() > 8)
                        break;
                }
                const std::string name = "broadcast_" + std::to_string(playing + 1) + ".png";
                EXPECT_EQ(lodepng::encode(name, screen.rgba, unsigned(screen.width), unsigned(screen.height)), 0u);
                // The bulletin scroll covers the segments with its few colours.
                const bool scrollShown = log.find("Obtained lock on vscrollstore") != std::string::npos &&
                                         log.find("VerticalBulletinScroll::Reset()") == std::string::npos;
                if (!scrollShown)
                {
                    EXPECT_GT(screen.Colours(), 8u) << name << " looks blank";
                }
                captured = playing + 1;
                ++shots;
            }
            return false;
        },
        BroadcastTimeout);
    const std::string log = ReadText(directory.File("log.txt"));
    // Kept beside the pictures as a test artefact.
    apptest::WriteBytes("broadcast_log.txt", std::vector<uint8_t>(log.begin(), log.end()));
    ASSERT_TRUE(ended) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    // A segment may pass while the one before is captured, not two.
    EXPECT_GE(shots, segmentCount - 1);

    // The start, each segment's initialisation and advance, and the end.
    EXPECT_NE(log.find("Broadcast test: Run Simulation"), std::string::npos);
    EXPECT_NE(log.find("Got a playlist entry"), std::string::npos);
    EXPECT_NE(log.find("Loading done!"), std::string::npos);
    EXPECT_EQ(CountOf(log, "initialize "), segmentCount);
    // The nowcast's one page chose layout 1, which shows the Local Update.
    EXPECT_NE(log.find("Theres a local update in the segments list"), std::string::npos);
    EXPECT_EQ(CountOf(log, "initialize Local Update"), 1u);
    EXPECT_EQ(CountOf(log, "** BEGIN SIMULATION **"), 1u);
    EXPECT_EQ(CountLinesOf(log, "incrementing to next segment"), segmentCount);
    EXPECT_EQ(CountOf(log, "** END SIMULATION **"), 1u);
    EXPECT_EQ(log.find("Fatal Error"), std::string::npos);
    // The warning's crawl and the statement's scroll, each handed over once.
    EXPECT_TRUE(crawlShot);
    EXPECT_TRUE(scrollShot);
    EXPECT_EQ(CountOf(log, "Found active bulletin warning crawl"), 1u);
    EXPECT_EQ(CountOf(log, "Obtained lock on warn crawl store"), 1u);
    EXPECT_EQ(CountOf(log, "Found active bulletin, creating vscroll store.."), 1u);
    EXPECT_EQ(CountOf(log, "Obtained lock on vscrollstore"), 1u);
    // The scroll finished its two passes before the simulation ended.
    const size_t scrollEnd = log.find("VerticalBulletinScroll::Reset()");
    ASSERT_NE(scrollEnd, std::string::npos);
    EXPECT_LT(scrollEnd, log.find("** END SIMULATION **"));

    x11.RequestClose(window);
    if (program.Wait(ExitTimeout) != 0)
    {
        const std::string whole = ReadText(directory.File("log.txt"));
        const std::string closing = whole.size() > log.size() ? whole.substr(log.size()) : whole;
        FAIL() << "the program did not end cleanly after the close; its log after the simulation:\n"
               << closing << "\nits errors:\n"
               << ReadText(directory.File("stderr.txt"));
    }

    ProfileData reread;
    reread.m_seasons.clear();
    const OpResult profileRead = ReadProfileFile(directory.File("profile.dat"), reread);
    ASSERT_TRUE(profileRead.success) << profileRead.errorText;
    EXPECT_EQ(Describe(reread), written);
    ConfigData localeRead;
    const OpResult localeResult = LoadHMACArchive<ConfigData>(directory.File(sample_settings::LocaleFileName),
                                                             localeRead, BuildSettings::SeedLocaleFile);
    ASSERT_TRUE(localeResult.success) << localeResult.errorText;
    std::array<uint8_t, 32> rereadHash{};
    localeRead.Hash(rereadHash.data());
    EXPECT_EQ(rereadHash, localeHash);
}
