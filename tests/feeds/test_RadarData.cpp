// The radar feed against a loopback static server: the mosaic list, the local
// loop's frame choice, the current radar, the cache's part in both, the crop
// of the view out of the mosaic with the recolouring by the echo floor, the
// faults of damaged or small replies, and the saved form.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "FeedTestHelpers.h"
#include "RadarGifs.h"
#include "StaticServerEnvironment.h"
#include "feeds/RadarData.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;
using namespace radartest;
using feedtest::RunUpdate;

namespace {

using Clock = std::chrono::system_clock;
using TimePoint = Clock::time_point;

// The origin of the Denver view (RadarGifs.h) on the map.
const glm::ivec2 DenverOrigin(2296, 1532);

std::string AsText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

RGBAColor PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return RGBAColor(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

// One update, with what it wrote to the error stream.
std::string UpdateCapturingErrors(RadarData& radar)
{
    testing::internal::CaptureStderr();
    RunUpdate(radar);
    return testing::internal::GetCapturedStderr();
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::chrono::seconds> Ages(std::chrono::seconds newest, std::chrono::seconds step, int count)
{
    std::vector<std::chrono::seconds> ages;
    for (int i = 0; i < count; ++i)
        ages.push_back(newest + step * i);
    return ages;
}

class RadarDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server().RemoveAll();
        Server().ClearFaults();
        Server().ClearRequests();
        RadarData::Cache.clear();
        s_floor = 0;
        RadarData::DBZ_Hide = &s_floor;
        m_now = Clock::now();
    }

    void TearDown() override
    {
        RadarData::Cache.clear();
        RadarData::DBZ_Hide = nullptr;
        LogToMemory() = false;
    }

    static testsupport::StaticServer& Server() { return StaticServerEnvironment::Server(); }

    void Wire(RadarData& radar)
    {
        radar.m_loc = &m_home;
        radar.m_offset = &m_offset;
    }

    // Stamps `ages` before now (newest last in the list, as the server
    // writes it), served from the list path; every frame path serves bytes.
    std::vector<Stamp> ServeList(const std::vector<std::chrono::seconds>& ages, const std::vector<uint8_t>* bytes)
    {
        std::vector<Stamp> stamps;
        for (const std::chrono::seconds age : ages)
            stamps.push_back(StampAt(m_now - age));
        std::sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.time < b.time; });
        std::string list;
        for (const Stamp& stamp : stamps)
        {
            list += "Conus_" + stamp.text + "_N0Ronly.gif\n";
            if (bytes != nullptr)
                Server().SetText(FramePath(stamp), AsText(*bytes));
        }
        Server().SetText(ListPath(), list);
        return stamps;
    }

    // A loop of six good mosaics eight minutes apart, the newest nine minutes
    // old, taken by one update of the wired radar.
    std::vector<Stamp> TakeACompleteLoop(RadarData& radar)
    {
        const std::vector<Stamp> stamps = ServeList(Ages(540s, 480s, 6), &SmallMosaic());
        RunUpdate(radar);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        EXPECT_EQ(radar.m_frames.size(), 6u);
        return stamps;
    }

    size_t FrameRequests() const
    {
        size_t count = 0;
        for (const std::string& request : Server().Requests())
            count += request.find("_N0Ronly.gif") != std::string::npos ? 1 : 0;
        return count;
    }

    static uint8_t s_floor;
    glm::vec2 m_home = Denver;
    glm::ivec2 m_offset{0, 1};
    TimePoint m_now;
};

uint8_t RadarDataTest::s_floor = 0;

// The loop's frame times, oldest first.
std::vector<TimePoint> TimesOf(const RadarData& radar)
{
    std::vector<TimePoint> times;
    for (const auto& frame : radar.m_frames)
        times.push_back(frame->time);
    return times;
}

} // namespace

TEST_F(RadarDataTest, ConstructionAndName)
{
    RadarData local;
    EXPECT_FALSE(local.m_current);
    EXPECT_FALSE(local.m_framePhase);
    EXPECT_TRUE(local.m_frames.empty());
    EXPECT_EQ(local.GetName(), "CONUS Radar echo data");
    EXPECT_EQ(local.m_updateInterval, 300s);
    EXPECT_EQ(local.GetViewSize(), glm::ivec2(640, 480));
    EXPECT_EQ(local.GetTileWidth(), 676);
    EXPECT_EQ(local.GetTileHeight(), 494);
    EXPECT_FALSE(local.m_cacheTiles);
    local.SetTileCache(true);
    EXPECT_TRUE(local.m_cacheTiles);

    const glm::vec2 home(-87.6298f, 41.8781f);
    RadarData current(true, &home);
    EXPECT_TRUE(current.m_current);
    EXPECT_EQ(current.m_loc, &home);
    // The radar map's calibration is in place.
    EXPECT_EQ(current.m_longLatMap.LongLatToPixel(home), glm::ivec2(4625, 1455));
}

TEST_F(RadarDataTest, MosaicListKeepsStampsInTextOrderOnce)
{
    const std::string text = "header 20170412_1848 junk\n20170412_1853\n20170412_1848\nx20170412_1858y 2017041_1900\n";
    const std::vector<RadarData::ListEntry> list = RadarData::ParseMosaicList(text);
    ASSERT_EQ(list.size(), 3u);
    const std::string base = StaticServerEnvironment::Server().BaseUrl() + "/ridge/Conus/RadarImg/";
    EXPECT_EQ(list[0].url, base + "Conus_20170412_1848_N0Ronly.gif");
    EXPECT_EQ(list[1].url, base + "Conus_20170412_1853_N0Ronly.gif");
    EXPECT_EQ(list[2].url, base + "Conus_20170412_1858_N0Ronly.gif");
    EXPECT_EQ(list[0].time, DateTime(2017, 4, 12, 18, 48, 0).timePoint);
    EXPECT_EQ(list[2].time, DateTime(2017, 4, 12, 18, 58, 0).timePoint);
    EXPECT_TRUE(RadarData::ParseMosaicList("no stamps here 2017_0412").empty());
}

// Stamps of a hostile list: a year the clock cannot hold is skipped (its
// time would wrap); stamps centuries apart are compared without overflow, so
// one from 1678 is far too old for the loop and one at the clock's end
// expires at its end.
TEST_F(RadarDataTest, StampsAtTheEndsOfTheClock)
{
    LogClearMemory();
    LogToMemory() = true;
    const std::vector<RadarData::ListEntry> parsed =
        RadarData::ParseMosaicList("99999999_9999\n30000101_0000\n20170412_1848\n");
    LogToMemory() = false;
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].time, DateTime(2017, 4, 12, 18, 48, 0).timePoint);
    EXPECT_TRUE(feedtest::LogHas("RadarData: mosaic stamp 99999999_9999 lies outside the representable range"));
    EXPECT_TRUE(feedtest::LogHas("RadarData: mosaic stamp 30000101_0000 lies outside the representable range"));

    const Stamp ancient{"16780101_0000", DateTime(1678, 1, 1, 0, 0, 0).timePoint};
    const Stamp recent = StampAt(m_now - 60s);
    const Stamp last{"22620411_2347", DateTime(2262, 4, 11, 23, 47, 0).timePoint};
    for (const Stamp& stamp : {ancient, recent, last})
        RadarData::Cache[stamp.time] = std::make_shared<std::vector<uint8_t>>(SmallMosaic());
    Server().SetText(ListPath(), ancient.text + "\n" + recent.text + "\n" + last.text + "\n");

    RadarData radar(false);
    Wire(radar);
    RunUpdate(radar);
    EXPECT_EQ(radar.m_expiresAt, TimePoint::max());
    std::vector<TimePoint> times;
    for (const auto& frame : radar.m_frames)
        times.push_back(frame->time);
    EXPECT_EQ(times, (std::vector<TimePoint>{recent.time, last.time}));
}

TEST_F(RadarDataTest, LongMosaicListKeepsItsNewestEntries)
{
    // Far more stamps than the service ever lists, every one repeated: the
    // newest MaxListEntries are kept, once each, in text order.
    const size_t count = RadarData::MaxListEntries + 700;
    const TimePoint first = DateTime(2017, 4, 12, 0, 0, 0).timePoint;
    std::vector<Stamp> stamps;
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        stamps.push_back(StampAt(first + std::chrono::minutes(i)));
        text += "Conus_" + stamps.back().text + "_N0Ronly.gif\n";
        if (i >= 2)
            text += stamps[i - 2].text + "\n";
    }
    LogToMemory() = true;
    const std::vector<RadarData::ListEntry> list = RadarData::ParseMosaicList(text);
    ASSERT_EQ(list.size(), RadarData::MaxListEntries);
    const size_t dropped = count - RadarData::MaxListEntries;
    for (size_t i = 0; i < list.size(); ++i)
    {
        ASSERT_EQ(list[i].time, stamps[dropped + i].time) << i;
        ASSERT_EQ(list[i].url, RadarData::BaseUrl() + "Conus_" + stamps[dropped + i].text + "_N0Ronly.gif") << i;
    }
    EXPECT_TRUE(feedtest::LogHas("RadarData::ParseMosaicList: " + std::to_string(count) +
                                 " mosaics listed, keeping the newest " +
                                 std::to_string(RadarData::MaxListEntries)));
}

TEST_F(RadarDataTest, MosaicPastItsByteLimitIsNotTaken)
{
    // A reply larger than any mosaic is cut off while it arrives: the frame
    // fails like any failed transfer and nothing of it reaches the cache.
    const std::vector<Stamp> stamps = ServeList({60s}, nullptr);
    Server().SetText(FramePath(stamps[0]), std::string(RadarData::MaxMosaicSize + 1, 'G'));
    RadarData current(true);
    Wire(current);
    testing::internal::CaptureStderr();
    RunUpdate(current);
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(current.m_badData);
    EXPECT_TRUE(Contains(errors, "Radar download failed: Reply from " + Server().BaseUrl() + FramePath(stamps[0]) +
                                     " is larger than the limit of " + std::to_string(RadarData::MaxMosaicSize) +
                                     " bytes"));
    EXPECT_TRUE(RadarData::Cache.empty());
}

TEST_F(RadarDataTest, FailedOrEmptyListLeavesTheDataBad)
{
    RadarData radar(false);
    Wire(radar);

    Server().SetHttpError(ListPath(), 404);
    const std::string errors = UpdateCapturingErrors(radar);
    EXPECT_TRUE(radar.m_badData);
    EXPECT_EQ(radar.m_downloadState, 2);
    EXPECT_TRUE(Contains(LinesOf(errors), "failed to download radar txt file: HTTP error 404")) << errors;

    Server().ClearFaults();
    Server().SetText(ListPath(), "nothing to see\n");
    RunUpdate(radar);
    EXPECT_TRUE(radar.m_badData);
    EXPECT_EQ(radar.m_downloadState, 2);
    EXPECT_EQ(radar.m_errorText, "Could not parse urls from text file: \nnothing to see\n");
    EXPECT_EQ(FrameRequests(), 0u);
}

TEST_F(RadarDataTest, LoopTakesFramesMoreThanSevenMinutesApart)
{
    // Ten stamps five minutes apart, the newest a minute old: every second
    // one is taken, oldest first, and five frames are not enough.
    const std::vector<Stamp> stamps = ServeList(Ages(60s, 300s, 10), &SmallMosaic());
    RadarData radar(false);
    Wire(radar);
    LogClearMemory();
    LogToMemory() = true;
    RunUpdate(radar);
    LogToMemory() = false;

    EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
    EXPECT_EQ(radar.m_downloadState, 2);
    EXPECT_FALSE(radar.m_framePhase);
    ASSERT_EQ(radar.m_frames.size(), 5u);
    // stamps are oldest first: the taken ones are the 1st, 3rd, ... newest.
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(radar.m_frames[i]->time, stamps[1 + 2 * i].time) << i;
        EXPECT_EQ(radar.m_frames[i]->pendingTransfer, nullptr);
        EXPECT_FALSE(radar.m_frames[i]->pixels.empty());
        EXPECT_TRUE(RadarData::GetCachedFrame(stamps[1 + 2 * i].time));
    }
    EXPECT_EQ(FrameRequests(), 5u);
    EXPECT_EQ(RadarData::Cache.size(), 5u);
    EXPECT_EQ(radar.m_expiresAt, stamps.back().time + 1800s);

    bool logged = false;
    for (const std::string& line : LogMemoryLines())
        logged |= line.find("adding " + RadarData::BaseUrl() + "Conus_" + stamps.back().text +
                            "_N0Ronly.gif to download list.") != std::string::npos;
    EXPECT_TRUE(logged);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(radar.BadData());
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(Contains(errors, "RadarData::BadData: not enough frames"));
    // The five are decoded and cached: they wait only to be composed, which
    // a showing does without decoding anything.
    EXPECT_FALSE(Contains(errors, "RadarData::BadData: not all frames are ready"));
}

TEST_F(RadarDataTest, LoopSpacingAndAgeLimits)
{
    struct Case
    {
        const char* name;
        std::chrono::seconds newest;
        std::chrono::seconds step;
        int count;
        size_t frames;
    };
    const Case cases[] = {
        {"seven minutes apart: every other", 60s, 420s, 8, 4},
        {"eight minutes apart: six in a row", 60s, 480s, 8, 6},
        {"newest two hours five minutes old", 7500s, 300s, 3, 0},
        {"only the frames younger than the limit", 6450s, 480s, 4, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RadarData::Cache.clear();
        Server().ClearRequests();
        // Every frame already cached: the loop is built without transfers.
        const std::vector<Stamp> stamps = ServeList(Ages(c.newest, c.step, c.count), nullptr);
        for (const Stamp& stamp : stamps)
            RadarData::Cache[stamp.time] = std::make_shared<std::vector<uint8_t>>(SmallMosaic());
        RadarData radar(false);
        Wire(radar);
        RunUpdate(radar);
        EXPECT_FALSE(radar.m_badData);
        EXPECT_EQ(radar.m_frames.size(), c.frames);
        EXPECT_EQ(FrameRequests(), 0u);
        for (size_t i = 1; i < radar.m_frames.size(); ++i)
            EXPECT_GT(radar.m_frames[i]->time - radar.m_frames[i - 1]->time, 420s);
        for (const auto& frame : radar.m_frames)
            EXPECT_FALSE(frame->pixels.empty());
    }
}

// A list whose lines are not in time order: mosaics finished out of turn
// are listed out of turn, and a list may run newest first. The current radar
// still takes the newest mosaic, and the loop its newest frames, oldest
// first, whatever line each stands on.
TEST_F(RadarDataTest, ListOutOfTimeOrderGivesTheNewestFrameAndAnOrderedLoop)
{
    // Eight mosaics eight minutes apart, the newest a minute old, oldest first.
    std::vector<Stamp> stamps;
    for (const std::chrono::seconds age : Ages(60s, 480s, 8))
        stamps.insert(stamps.begin(), StampAt(m_now - age));
    const std::vector<TimePoint> newestSix = {stamps[2].time, stamps[3].time, stamps[4].time,
                                              stamps[5].time, stamps[6].time, stamps[7].time};
    struct Case
    {
        const char* name;
        std::vector<size_t> lines; // the stamps' indices in list order
    };
    const Case cases[] = {
        {"oldest first", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"the one before the newest listed last", {0, 1, 2, 3, 4, 5, 7, 6}},
        {"newest first", {7, 6, 5, 4, 3, 2, 1, 0}},
        {"shuffled", {3, 7, 0, 5, 1, 6, 2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RadarData::Cache.clear();
        std::string list;
        for (const size_t line : c.lines)
        {
            list += "Conus_" + stamps[line].text + "_N0Ronly.gif\n";
            RadarData::Cache[stamps[line].time] = std::make_shared<std::vector<uint8_t>>(SmallMosaic());
        }
        Server().SetText(ListPath(), list);

        RadarData current(true);
        Wire(current);
        RunUpdate(current);
        EXPECT_FALSE(current.m_badData) << current.m_errorText;
        EXPECT_EQ(current.m_currentFrame.time, stamps.back().time);
        EXPECT_EQ(current.m_expiresAt, stamps.back().time + 1800s);

        RadarData radar(false);
        Wire(radar);
        RunUpdate(radar);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        EXPECT_EQ(TimesOf(radar), newestSix);
        EXPECT_EQ(radar.m_expiresAt, stamps.back().time + 1800s);
    }
}

TEST_F(RadarDataTest, AChosenFrameOutlivesTheNextPrune)
{
    // A frame of 2 h 3 min is still taken into the loop; the next update's
    // prune must not drop it from the cache.
    const std::vector<Stamp> stamps = ServeList({7380s}, &SmallMosaic());
    RadarData radar(false);
    Wire(radar);
    RunUpdate(radar);
    ASSERT_EQ(radar.m_frames.size(), 1u);
    ASSERT_TRUE(RadarData::GetCachedFrame(stamps[0].time));

    RadarData current(true);
    Wire(current);
    current.Update(); // prunes at its start
    EXPECT_TRUE(RadarData::GetCachedFrame(stamps[0].time));
    EXPECT_FALSE(radar.NeedsUpdate());

    // The limit itself: entries older than it go, younger ones stay.
    const TimePoint now = Clock::now();
    RadarData::Cache.clear();
    RadarData::Cache[now - 7501s] = std::make_shared<std::vector<uint8_t>>(1, 1);
    RadarData::Cache[now - 7499s] = std::make_shared<std::vector<uint8_t>>(1, 2);
    RadarData::PruneCache(now);
    ASSERT_EQ(RadarData::Cache.size(), 1u);
    EXPECT_EQ(RadarData::Cache.begin()->first, now - 7499s);
}

// A clock a day behind the radar service (or a list that stamps its mosaics
// ahead of time): every frame lies ahead of now, where no age ever drops it.
// Each update still shows its loop, but the cache keeps only what lies within
// the age limit of now on either side, instead of every frame ever fetched.
TEST_F(RadarDataTest, FramesAheadOfTheClockDoNotPileUpInTheCache)
{
    RadarData radar(false);
    Wire(radar);
    RadarData current(true);
    Wire(current);
    for (int update = 0; update < 4; ++update)
    {
        SCOPED_TRACE(update);
        // The service moves on ten minutes between updates.
        const std::vector<Stamp> stamps =
            ServeList(Ages(-24h - std::chrono::minutes(10 * update), 480s, 6), &SmallMosaic());
        RunUpdate(current);
        RunUpdate(radar);
        EXPECT_FALSE(current.m_badData) << current.m_errorText;
        EXPECT_EQ(current.m_currentFrame.time, stamps.back().time);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        EXPECT_EQ(radar.m_frames.size(), 6u);
        EXPECT_FALSE(radar.NeedsUpdate());
        // This update's six frames, the newest shared by both.
        EXPECT_EQ(RadarData::Cache.size(), 6u);
    }

    // The limit ahead mirrors the one behind.
    const TimePoint now = Clock::now();
    RadarData::Cache.clear();
    for (const auto offset : {-7501s, -7499s, 7499s, 7501s})
        RadarData::Cache[now + offset] = std::make_shared<std::vector<uint8_t>>(1, 1);
    RadarData::Cache[DateTime(2262, 4, 11, 23, 47, 0).timePoint] = std::make_shared<std::vector<uint8_t>>(1, 2);
    RadarData::PruneCache(now);
    std::vector<TimePoint> kept;
    for (const auto& [time, bytes] : RadarData::Cache)
        kept.push_back(time);
    EXPECT_EQ(kept, (std::vector<TimePoint>{now - 7499s, now + 7499s}));
}

TEST_F(RadarDataTest, CurrentRadarTakesTheNewestFrame)
{
    const std::vector<Stamp> stamps = ServeList(Ages(120s, 300s, 4), &SmallMosaic());
    RadarData radar(true);
    Wire(radar);
    RunUpdate(radar);
    EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
    EXPECT_EQ(radar.m_currentFrame.time, stamps.back().time);
    EXPECT_EQ(radar.m_currentFrame.pendingTransfer, nullptr);
    EXPECT_FALSE(radar.m_currentFrame.pixels.empty());
    EXPECT_TRUE(radar.m_frames.empty());
    EXPECT_EQ(FrameRequests(), 1u);
    ASSERT_EQ(RadarData::Cache.size(), 1u);
    EXPECT_EQ(RadarData::GetCachedFrame(stamps.back().time)->size(), SmallMosaic().size());

    // Cached now: the next update finishes with the list alone.
    Server().ClearRequests();
    radar.m_currentFrame.pixels.clear();
    radar.Update();
    WebDownload::Pump();
    radar.ProcessDownload();
    EXPECT_EQ(radar.m_downloadState, 2);
    EXPECT_FALSE(radar.m_badData);
    EXPECT_FALSE(radar.m_currentFrame.pixels.empty());
    EXPECT_EQ(Server().RequestCount(), 1u);

    // Too old for the loop, still the current radar's frame.
    RadarData::Cache.clear();
    Server().ClearRequests();
    const std::vector<Stamp> old = ServeList({7600s}, &SmallMosaic());
    RunUpdate(radar);
    EXPECT_FALSE(radar.m_badData);
    EXPECT_EQ(radar.m_currentFrame.time, old[0].time);
    EXPECT_EQ(FrameRequests(), 1u);
}

TEST_F(RadarDataTest, NeedsUpdateWhenALoopFrameLeftTheCache)
{
    const std::vector<Stamp> stamps = ServeList(Ages(60s, 480s, 6), &SmallMosaic());
    RadarData radar(false);
    Wire(radar);
    RunUpdate(radar);
    ASSERT_EQ(radar.m_frames.size(), 6u);
    EXPECT_FALSE(radar.NeedsUpdate());
    RadarData::Cache.erase(stamps[2].time);
    EXPECT_TRUE(radar.NeedsUpdate());

    RadarData current(true);
    Wire(current);
    Server().ClearRequests();
    RunUpdate(current);
    EXPECT_FALSE(current.NeedsUpdate());
    RadarData::Cache.erase(current.m_currentFrame.time);
    EXPECT_TRUE(current.NeedsUpdate());
}

TEST_F(RadarDataTest, ReplySizeLimit)
{
    // A valid small mosaic padded to the size limit and one byte beyond.
    const std::vector<uint8_t> small = MakeMosaic(707, 425, [](int, int) { return Background; });
    ASSERT_LT(small.size(), 99999u);
    struct Case
    {
        size_t size;
        bool accepted;
    };
    for (const Case c : {Case{99999, false}, Case{100000, true}})
    {
        SCOPED_TRACE(c.size);
        RadarData::Cache.clear();
        const std::vector<uint8_t> bytes = PaddedTo(small, c.size);
        const std::vector<Stamp> stamps = ServeList({60s}, &bytes);
        RadarData radar(true);
        Wire(radar);
        RunUpdate(radar);
        EXPECT_EQ(radar.m_downloadState, 2);
        EXPECT_EQ(radar.m_badData, !c.accepted);
        EXPECT_EQ(radar.m_errorText, c.accepted ? "" : "Malformed image data from radar server");
        EXPECT_EQ(RadarData::GetCachedFrame(stamps[0].time) != nullptr, c.accepted);
    }
}

TEST_F(RadarDataTest, RejectedMosaicSpoilsOnlyItsFrame)
{
    // Six frames, the third newest a large reply that is no GIF at all.
    const std::vector<Stamp> stamps = ServeList(Ages(60s, 480s, 6), &SmallMosaic());
    const std::string garbage(150000, 'x');
    Server().SetText(FramePath(stamps[3]), garbage);

    RadarData radar(false);
    Wire(radar);
    const std::string errors = UpdateCapturingErrors(radar);
    EXPECT_NE(errors.find("RadarData: radar image rejected: "), std::string::npos) << errors;
    // No picture of that time is held: the loop shows the other five.
    EXPECT_FALSE(radar.m_badData);
    EXPECT_EQ(radar.m_downloadState, 2);
    EXPECT_EQ(TimesOf(radar), (std::vector<TimePoint>{stamps[0].time, stamps[1].time, stamps[2].time, stamps[4].time,
                                                      stamps[5].time}));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(radar.BadData());
    testing::internal::GetCapturedStderr();
    // The others are cached, the rejected bytes are not.
    EXPECT_EQ(RadarData::Cache.size(), 5u);
    EXPECT_FALSE(RadarData::GetCachedFrame(stamps[3].time));

    // Mended on the server: the next update fetches only that frame.
    Server().SetText(FramePath(stamps[3]), AsText(SmallMosaic()));
    Server().ClearRequests();
    RunUpdate(radar);
    EXPECT_FALSE(radar.m_badData);
    EXPECT_EQ(FrameRequests(), 1u);
    EXPECT_EQ(RadarData::Cache.size(), 6u);
    EXPECT_EQ(radar.m_frames.size(), 6u);

    // The current radar with a rejected mosaic: bad, nothing cached.
    RadarData::Cache.clear();
    Server().SetText(FramePath(stamps.back()), garbage);
    RadarData current(true);
    Wire(current);
    UpdateCapturingErrors(current);
    EXPECT_TRUE(current.m_badData);
    EXPECT_TRUE(RadarData::Cache.empty());
}

TEST_F(RadarDataTest, MosaicFinerThanTheMapIsRefusedAndTheOtherFramesKept)
{
    // Pictures one pixel wider or taller than the map's own resolution; the
    // reader alone would take both.
    struct Case
    {
        int width;
        int height;
        const char* error;
    };
    const Case cases[] = {
        {7067, 8, "GIF image of 7067x8 pixels is larger than the reader accepts (at most 7066x4248"},
        {8, 4249, "GIF image of 8x4249 pixels is larger than the reader accepts (at most 7066x4248"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        RadarData::Cache.clear();
        Server().ClearRequests();
        // A complete loop, cached.
        ServeList(Ages(540s, 480s, 6), &SmallMosaic());
        RadarData radar(false);
        Wire(radar);
        RunUpdate(radar);
        ASSERT_FALSE(radar.m_badData) << radar.m_errorText;
        ASSERT_EQ(RadarData::Cache.size(), 6u);

        // A newer mosaic arrives, too large.
        const std::vector<Stamp> stamps = ServeList(Ages(60s, 480s, 7), &SmallMosaic());
        const std::vector<uint8_t> oversized =
            PaddedTo(MakeMosaic(c.width, c.height, [](int, int) { return Background; }), 150000);
        Server().SetText(FramePath(stamps.back()), AsText(oversized));
        const std::string errors = UpdateCapturingErrors(radar);
        EXPECT_NE(errors.find(std::string("RadarData: radar image rejected: ") + c.error), std::string::npos)
            << errors;
        // No picture of the newest time was held: the loop ends with the one
        // before it, shown once.
        EXPECT_FALSE(radar.m_badData);
        EXPECT_EQ(TimesOf(radar), (std::vector<TimePoint>{stamps[1].time, stamps[2].time, stamps[3].time,
                                                          stamps[4].time, stamps[5].time}));
        EXPECT_FALSE(RadarData::GetCachedFrame(stamps.back().time));
        // The frames already held stay cached and decoded.
        EXPECT_EQ(RadarData::Cache.size(), 6u);
        for (size_t i = 0; i < radar.m_frames.size(); ++i)
            EXPECT_FALSE(radar.m_frames[i]->pixels.empty()) << i;
    }
}

TEST_F(RadarDataTest, RefusedFrameOfANewTimeLeavesTheLoop)
{
    // A complete loop, then an update five minutes later whose six frames are
    // all new and whose third newest is damaged on the server: no picture of
    // that time is held, and a picture of another time would show the loop
    // out of order.
    RadarData radar(false);
    Wire(radar);
    const std::vector<Stamp> before = TakeACompleteLoop(radar);
    ASSERT_FALSE(HasFailure());

    const std::vector<Stamp> after = ServeList(Ages(240s, 480s, 6), &SmallMosaic());
    Server().SetText(FramePath(after[3]), std::string(150000, 'x'));
    Server().ClearRequests();
    const std::string errors = UpdateCapturingErrors(radar);
    EXPECT_NE(errors.find("RadarData: radar image rejected: "), std::string::npos) << errors;
    EXPECT_EQ(FrameRequests(), 6u);

    EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
    EXPECT_EQ(TimesOf(radar), (std::vector<TimePoint>{after[0].time, after[1].time, after[2].time, after[4].time,
                                                      after[5].time}));
    for (const auto& frame : radar.m_frames)
        EXPECT_FALSE(frame->rejected);
    EXPECT_FALSE(RadarData::GetCachedFrame(after[3].time));
    EXPECT_TRUE(radar.AllFramesReady());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(radar.BadData());
    testing::internal::GetCapturedStderr();

    // Mended on the server: the next update takes the new picture.
    Server().SetText(FramePath(after[3]), AsText(SmallMosaic()));
    RunUpdate(radar);
    EXPECT_FALSE(radar.m_badData);
    EXPECT_EQ(TimesOf(radar), (std::vector<TimePoint>{after[0].time, after[1].time, after[2].time, after[3].time,
                                                      after[4].time, after[5].time}));
}

TEST_F(RadarDataTest, LoopWithoutItsNewestFramesExpiresByTheFramesItShows)
{
    // The server lists new mosaics but sends each damaged: they leave the
    // loop, which is shown with the older frames it still has. It is current
    // only as long as its newest frame allows, not the list's newest stamp.
    struct Case
    {
        size_t refused;
        bool expired;
    };
    for (const Case c : {Case{1, false}, Case{4, true}, Case{5, true}})
    {
        SCOPED_TRACE(c.refused);
        RadarData::Cache.clear();
        const std::vector<Stamp> stamps = ServeList(Ages(60s, 480s, 6), &SmallMosaic());
        for (size_t i = 0; i < c.refused; ++i)
            Server().SetText(FramePath(stamps[5 - i]), std::string(150000, 'x'));
        RadarData radar(false);
        Wire(radar);
        UpdateCapturingErrors(radar);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        ASSERT_EQ(radar.m_frames.size(), 6 - c.refused);
        const TimePoint shownNewest = stamps[5 - c.refused].time;
        EXPECT_EQ(radar.m_frames.back()->time, shownNewest);
        EXPECT_EQ(radar.m_expiresAt, shownNewest + 1800s);
        testing::internal::CaptureStderr();
        EXPECT_EQ(radar.BadData(), c.expired);
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(RadarDataTest, RefusedFrameKeepsTheHeldPictureOfItsOwnTime)
{
    // Update one: T1..T6, all good. Update two lists T1..T7: the loop takes
    // T2..T7, where the new T7 is damaged, and T4 is fetched again (its cached
    // copy is gone) and damaged too. T4 keeps the picture held for it, cut for
    // the same view; T7 has none and leaves the loop. With the view moved in
    // between, the picture held for T4 shows another part of the map: T4
    // leaves the loop as well.
    struct Case
    {
        const char* name;
        glm::ivec2 move;
        bool keepsT4;
    };
    const Case cases[] = {
        {"same view", glm::ivec2(0, 0), true},
        {"view moved", glm::ivec2(20, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RadarData::Cache.clear();
        m_offset = glm::ivec2(0, 1);
        RadarData radar(false);
        Wire(radar);
        const std::vector<Stamp> before = TakeACompleteLoop(radar);
        ASSERT_FALSE(HasFailure());
        const RadarData::Frame* heldT4 = radar.m_frames[3].get();
        const std::vector<uint8_t> pictureT4 = heldT4->pixels;

        const std::vector<Stamp> t = ServeList(Ages(60s, 480s, 7), &SmallMosaic());
        ASSERT_EQ(t[3].time, before[3].time);
        Server().SetText(FramePath(t[3]), std::string(150000, 'x'));
        Server().SetText(FramePath(t[6]), std::string(150000, 'x'));
        RadarData::Cache.erase(t[3].time);
        m_offset += c.move;
        Server().ClearRequests();
        UpdateCapturingErrors(radar);
        EXPECT_EQ(FrameRequests(), 2u);

        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        std::vector<TimePoint> shown{t[1].time, t[2].time, t[3].time, t[4].time, t[5].time};
        if (!c.keepsT4)
            shown.erase(shown.begin() + 2);
        EXPECT_EQ(TimesOf(radar), shown);
        if (c.keepsT4)
        {
            ASSERT_EQ(radar.m_frames.size(), 5u);
            EXPECT_EQ(radar.m_frames[2].get(), heldT4);
            EXPECT_EQ(radar.m_frames[2]->pixels, pictureT4);
            // Its bytes are the cache's again, for the next showing and the
            // next update.
            ASSERT_TRUE(RadarData::GetCachedFrame(t[3].time));
            EXPECT_EQ(*RadarData::GetCachedFrame(t[3].time), SmallMosaic());
        }
        else
        {
            EXPECT_FALSE(RadarData::GetCachedFrame(t[3].time));
        }
        EXPECT_FALSE(RadarData::GetCachedFrame(t[6].time));
        EXPECT_TRUE(radar.AllFramesReady());
        EXPECT_FALSE(radar.NeedsUpdate());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(radar.BadData());
        testing::internal::GetCapturedStderr();

        // Mended on the server: the next update fetches what it lacks and
        // shows all six.
        Server().SetText(FramePath(t[3]), AsText(SmallMosaic()));
        Server().SetText(FramePath(t[6]), AsText(SmallMosaic()));
        Server().ClearRequests();
        RunUpdate(radar);
        EXPECT_FALSE(radar.m_badData);
        EXPECT_EQ(FrameRequests(), c.keepsT4 ? 1u : 2u);
        EXPECT_EQ(TimesOf(radar), (std::vector<TimePoint>{t[1].time, t[2].time, t[3].time, t[4].time, t[5].time,
                                                          t[6].time}));
    }
}

TEST_F(RadarDataTest, EveryFrameRefusedLeavesTheLoopUnavailable)
{
    const std::vector<Stamp> stamps = ServeList(Ages(60s, 480s, 6), nullptr);
    for (const Stamp& stamp : stamps)
        Server().SetText(FramePath(stamp), std::string(150000, 'x'));
    RadarData radar(false);
    Wire(radar);
    testing::internal::CaptureStderr();
    RunUpdate(radar);
    EXPECT_TRUE(radar.m_badData);
    EXPECT_TRUE(radar.m_frames.empty());
    EXPECT_TRUE(radar.BadData());
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(Contains(errors, "RadarData::BadData: not enough frames"));
    EXPECT_TRUE(RadarData::Cache.empty());
}

TEST_F(RadarDataTest, CurrentRadarKeepsItsPictureWhenTheNewestIsRefused)
{
    struct Case
    {
        const char* name;
        std::string refused;
    };
    const Case cases[] = {
        {"damaged", std::string(150000, 'x')},
        {"finer than the map",
         AsText(PaddedTo(MakeMosaic(7067, 8, [](int, int) { return Background; }), 150000))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RadarData::Cache.clear();
        const std::vector<Stamp> first = ServeList({360s}, &SmallMosaic());
        RadarData radar(true);
        Wire(radar);
        RunUpdate(radar);
        ASSERT_FALSE(radar.m_badData) << radar.m_errorText;
        const std::vector<uint8_t> picture = radar.m_currentFrame.pixels;
        ASSERT_FALSE(picture.empty());

        // Five minutes on, a newer mosaic that the reader refuses.
        const std::vector<Stamp> second = ServeList({360s, 60s}, &SmallMosaic());
        Server().SetText(FramePath(second[1]), c.refused);
        Server().ClearRequests();
        const std::string errors = UpdateCapturingErrors(radar);
        EXPECT_NE(errors.find("RadarData: radar image rejected: "), std::string::npos) << errors;
        EXPECT_EQ(FrameRequests(), 1u);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        EXPECT_FALSE(radar.m_currentFrame.rejected);
        EXPECT_EQ(radar.m_currentFrame.time, first[0].time);
        EXPECT_EQ(radar.m_currentFrame.pixels, picture);
        EXPECT_TRUE(RadarData::GetCachedFrame(first[0].time));
        EXPECT_FALSE(RadarData::GetCachedFrame(second[1].time));
        EXPECT_FALSE(radar.NeedsUpdate());

        // The next update tries the newest again and takes it once mended.
        Server().SetText(FramePath(second[1]), AsText(SmallMosaic()));
        Server().ClearRequests();
        RunUpdate(radar);
        EXPECT_EQ(FrameRequests(), 1u);
        EXPECT_FALSE(radar.m_badData);
        EXPECT_EQ(radar.m_currentFrame.time, second[1].time);
    }
}

TEST_F(RadarDataTest, CurrentRadarKeepsOnlyAPictureOfItsOwnTime)
{
    // A mosaic whose transfer failed leaves no picture under its time: the
    // picture held from before is one of an older time, and a later mosaic
    // that the reader refuses must not put it in the cache, nor on screen,
    // as the failed one's.
    const std::vector<uint8_t> older = MakeMosaic(707, 425, [](int, int) { return Red1; }, 250);
    const std::vector<Stamp> first = ServeList({900s}, &older);
    RadarData radar(true);
    Wire(radar);
    RunUpdate(radar);
    ASSERT_FALSE(radar.m_badData) << radar.m_errorText;
    const std::vector<uint8_t> picture = radar.m_currentFrame.pixels;

    // The server fails the next mosaic.
    const std::vector<Stamp> second = ServeList({900s, 600s}, &SmallMosaic());
    Server().SetText(FramePath(second[0]), AsText(older));
    Server().SetHttpError(FramePath(second[1]), 500);
    UpdateCapturingErrors(radar);
    EXPECT_TRUE(radar.m_badData);
    EXPECT_FALSE(RadarData::GetCachedFrame(second[1].time));

    // Then serves a newer one that the reader refuses.
    const std::vector<Stamp> third = ServeList({900s, 600s, 60s}, &SmallMosaic());
    Server().SetText(FramePath(third[0]), AsText(older));
    Server().SetText(FramePath(third[2]), std::string(150000, 'x'));
    UpdateCapturingErrors(radar);
    EXPECT_FALSE(RadarData::GetCachedFrame(second[1].time)) << "the older picture was cached as the failed mosaic's";
    if (!radar.m_badData)
    {
        EXPECT_EQ(radar.m_currentFrame.time, first[0].time);
        EXPECT_EQ(radar.m_currentFrame.pixels, picture);
        EXPECT_EQ(radar.m_expiresAt, first[0].time + 1800s);
    }

    // Once the server is mended the failed time shows its own picture.
    Server().ClearFaults();
    ServeList({900s, 600s}, &SmallMosaic());
    RadarData::Cache.erase(first[0].time);
    RunUpdate(radar);
    EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
    EXPECT_EQ(radar.m_currentFrame.time, second[1].time);
    ASSERT_TRUE(RadarData::GetCachedFrame(second[1].time));
    EXPECT_EQ(*RadarData::GetCachedFrame(second[1].time), SmallMosaic());
}

TEST_F(RadarDataTest, CloseStopsBetweenFrames)
{
    std::atomic<bool> quit{false};
    WebDownload::SetQuitFlag(&quit);
    ServeList(Ages(60s, 480s, 6), &SmallMosaic());

    // Downloaded frames: none is decoded once the close began.
    RadarData radar(false);
    Wire(radar);
    radar.Update();
    WebDownload::Pump();
    radar.ProcessDownload(); // the list; the six frame transfers start
    WebDownload::Pump();     // the frames arrive
    quit = true;
    radar.ProcessDownload();
    EXPECT_EQ(radar.m_downloadState, 2);
    EXPECT_TRUE(radar.m_badData);
    EXPECT_TRUE(RadarData::Cache.empty());
    for (const auto& frame : radar.m_frames)
        EXPECT_TRUE(frame->pixels.empty());

    // Cached frames: the loop's choice decodes none of them either.
    quit = false;
    RunUpdate(radar);
    ASSERT_EQ(RadarData::Cache.size(), 6u);
    radar.Update();
    WebDownload::Pump();
    quit = true;
    radar.ProcessDownload();
    WebDownload::SetQuitFlag(nullptr);
    EXPECT_TRUE(radar.m_badData);
    EXPECT_TRUE(radar.m_frames.empty());
}

TEST_F(RadarDataTest, LoopReadBackFromTheLocaleIsUpdatedAtTheNextStart)
{
    // The locale keeps the update's time but not the frames: a program
    // started again soon after has a loop without frames, which only an
    // update (from the cache) fills.
    RadarData radar(false);
    Wire(radar);
    TakeACompleteLoop(radar);
    std::stringstream stream;
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(radar);
    }
    RadarData loaded;
    {
        cereal::PortableBinaryInputArchive archive(stream);
        archive(loaded);
    }
    Wire(loaded);
    ASSERT_TRUE(loaded.m_frames.empty());
    ASSERT_FALSE(loaded.m_badData);
    EXPECT_TRUE(loaded.NeedsUpdate());

    Server().ClearRequests();
    RunUpdate(loaded);
    EXPECT_FALSE(loaded.m_badData);
    EXPECT_EQ(loaded.m_frames.size(), 6u);
    EXPECT_EQ(FrameRequests(), 0u);
    EXPECT_FALSE(loaded.NeedsUpdate());
}

TEST_F(RadarDataTest, FramesCutForAnotherViewAreCutAgainByAnUpdate)
{
    ServeList(Ages(60s, 480s, 6), &SmallMosaic());
    RadarData radar(false);
    Wire(radar);
    RunUpdate(radar);
    ASSERT_FALSE(radar.m_badData);
    EXPECT_FALSE(radar.NeedsUpdate());
    m_offset += glm::ivec2(20, 0);
    EXPECT_TRUE(radar.NeedsUpdate());
    RunUpdate(radar);
    EXPECT_FALSE(radar.NeedsUpdate());
}

TEST_F(RadarDataTest, DamagedCachedMosaicIsFetchedAgain)
{
    const std::vector<Stamp> stamps = ServeList({60s}, &SmallMosaic());
    RadarData::Cache[stamps[0].time] = std::make_shared<std::vector<uint8_t>>(120000, 7);
    RadarData current(true);
    Wire(current);
    UpdateCapturingErrors(current);
    EXPECT_FALSE(current.m_badData);
    EXPECT_EQ(FrameRequests(), 1u);
    EXPECT_EQ(*RadarData::GetCachedFrame(stamps[0].time), SmallMosaic());
}

TEST_F(RadarDataTest, FailedFrameTransferStopsTheLoop)
{
    const std::vector<Stamp> stamps = ServeList(Ages(60s, 480s, 6), &SmallMosaic());
    Server().SetHttpError(FramePath(stamps[4]), 500);
    RadarData radar(false);
    Wire(radar);
    testing::internal::CaptureStderr();
    RunUpdate(radar);
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(radar.m_badData);
    EXPECT_TRUE(Contains(errors, "Radar download failed: HTTP error 500"));
    // Frames before the failure (oldest first) are set up, later ones not.
    EXPECT_EQ(RadarData::Cache.size(), 4u);
    EXPECT_FALSE(RadarData::GetCachedFrame(stamps[5].time));
}

TEST_F(RadarDataTest, RecolouringFollowsTheEchoFloor)
{
    const std::vector<RGBAColor> source = MosaicColors();
    struct Case
    {
        uint8_t floor;
        int firstShown; // first of the four floor rows shown (4: none)
    };
    for (const Case c : {Case{0, 0}, Case{5, 1}, Case{10, 2}, Case{15, 3}, Case{7, 4}, Case{20, 4}})
    {
        SCOPED_TRACE(static_cast<int>(c.floor));
        s_floor = c.floor;
        std::vector<RGBAColor> colors = source;
        RadarData::RemapPalette(colors);
        EXPECT_EQ(colors[Background], source[Background]);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(colors[Below5 + row], row >= c.firstShown ? OwnColor(0) : source[Below5 + row]) << row;
        const int own[12] = {1, 1, 2, 3, 4, 5, 5, 6, 7, 7, 7, 7};
        for (int row = 0; row < 12; ++row)
            EXPECT_EQ(colors[Green1 + row], OwnColor(own[row])) << row;
        for (int i = FirstOther; i < 32; ++i)
            EXPECT_EQ(colors[i], source[i]);
    }

    RadarData::DBZ_Hide = nullptr;
    std::vector<RGBAColor> colors = source;
    try
    {
        RadarData::RemapPalette(colors);
        ADD_FAILURE() << "no exception";
    }
    catch (const RadarException& exception)
    {
        EXPECT_STREQ(exception.what(), "DBZ_Hide pointer has not been set!");
    }
}

TEST_F(RadarDataTest, CropOfTheViewRecolouredAboveTheFloor)
{
    RadarData radar(false);
    Wire(radar);
    ASSERT_EQ(radar.GetViewRect().first, DenverOrigin);
    s_floor = 10;
    RadarData::Frame frame;
    radar.DecodeFrame(frame, DenverMosaic());
    EXPECT_EQ(frame.cropWidth, 320.0f);
    EXPECT_EQ(frame.cropHeight, 240.0f);
    EXPECT_EQ(frame.scaleX, 1.0f);
    EXPECT_EQ(frame.scaleY, 1.0f);
    EXPECT_EQ(frame.origin, glm::vec2(0.0f));
    ASSERT_EQ(frame.pixels.size(), 320u * 240u * 4u);

    auto alphaAt = [&](int x, int y) { return PixelAt(frame.pixels, 320, x, y).a; };
    // Below the floor of 10 dBZ: hidden; from it: own colour 0.
    EXPECT_EQ(alphaAt(15 * Below5 + 5, 15), 0);
    EXPECT_EQ(alphaAt(15 * Dbz5 + 5, 15), 0);
    EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Dbz10 + 5, 15), OwnColor(0));
    EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Dbz15 + 5, 15), OwnColor(0));
    EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Green1 + 5, 15), OwnColor(1));
    EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Gold + 5, 15), OwnColor(4));
    EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * White + 9, 19), OwnColor(7));
    // The block edges sit where the crop puts them.
    EXPECT_EQ(alphaAt(15 * Green1 - 1, 15), 0);
    EXPECT_EQ(alphaAt(15 * Green1 + 5, 9), 0);
    EXPECT_EQ(alphaAt(15 * Green1 + 5, 20), 0);
    // Map background is transparent.
    EXPECT_EQ(alphaAt(300, 200), 0);
}

TEST_F(RadarDataTest, EchoesInTheImagesOwnColourTableAreRecoloured)
{
    // A GIF may carry its colours in the image's own table, beside a global
    // one or without any: the image is drawn in its own table's colours.
    std::vector<uint8_t> raster(static_cast<size_t>(HalfWidth) * HalfHeight);
    for (int y = 0; y < HalfHeight; ++y)
        for (int x = 0; x < HalfWidth; ++x)
            raster[static_cast<size_t>(y) * HalfWidth + x] = EchoBlocks(x, y, DenverCrop);
    const std::vector<RGBAColor> greys(32, RGBAColor(90, 90, 90, 255));
    for (const std::vector<RGBAColor>& global : {std::vector<RGBAColor>{}, greys})
    {
        SCOPED_TRACE(global.size());
        std::vector<uint8_t> bytes;
        GifFileType* gif = EngineTest::OpenGifWriter(bytes, HalfWidth, HalfHeight, global);
        EngineTest::AddGifImage(gif, 0, 0, HalfWidth, HalfHeight, raster, MosaicColors());
        EngineTest::SpewGif(gif);

        RadarData radar(false);
        Wire(radar);
        RadarData::Frame frame;
        radar.DecodeFrame(frame, bytes);
        ASSERT_EQ(frame.pixels.size(), 320u * 240u * 4u);
        EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Below5 + 5, 15), OwnColor(0));
        EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Green1 + 5, 15), OwnColor(1));
        EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * Gold + 5, 15), OwnColor(4));
        EXPECT_EQ(PixelAt(frame.pixels, 320, 15 * White + 9, 19), OwnColor(7));
        EXPECT_EQ(PixelAt(frame.pixels, 320, 300, 200).a, 0);
    }
}

TEST_F(RadarDataTest, ImageCoveringPartOfTheMosaicKeepsItsPlace)
{
    // The mosaic is the GIF's whole screen; its image may cover only a part
    // of it, at its place on the screen (the rest holds no echoes).
    RadarData radar(false);
    Wire(radar);
    RadarData::Frame whole;
    radar.DecodeFrame(whole, DenverMosaic());
    ASSERT_EQ(whole.cropWidth, 320.0f);

    struct Case
    {
        glm::ivec4 image; // left, top, width, height on the screen
        glm::ivec4 shown; // the part of the crop it covers
    };
    const Case cases[] = {
        {{1100, 600, 400, 350}, {0, 0, 320, 240}}, // holds the whole crop
        {{1300, 700, 200, 250}, {152, 31, 168, 209}}, // its top-left part is empty
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image.x);
        std::vector<uint8_t> raster;
        for (int y = 0; y < c.image.w; ++y)
            for (int x = 0; x < c.image.z; ++x)
                raster.push_back(EchoBlocks(c.image.x + x, c.image.y + y, DenverCrop));
        std::vector<uint8_t> bytes;
        GifFileType* gif = EngineTest::OpenGifWriter(bytes, HalfWidth, HalfHeight, MosaicColors());
        EngineTest::AddGifImage(gif, c.image.x, c.image.y, c.image.z, c.image.w, raster);
        EngineTest::SpewGif(gif);

        RadarData::Frame frame;
        radar.DecodeFrame(frame, bytes);
        ASSERT_EQ(frame.cropWidth, static_cast<float>(c.shown.z));
        ASSERT_EQ(frame.cropHeight, static_cast<float>(c.shown.w));
        EXPECT_FLOAT_EQ(frame.scaleX, c.shown.z / 320.0f);
        EXPECT_FLOAT_EQ(frame.scaleY, c.shown.w / 240.0f);
        EXPECT_FLOAT_EQ(frame.origin.x, c.shown.x / 320.0f);
        EXPECT_FLOAT_EQ(frame.origin.y, c.shown.y / 240.0f);
        int different = 0;
        for (int y = 0; y < c.shown.w; ++y)
            for (int x = 0; x < c.shown.z; ++x)
                different += !(PixelAt(frame.pixels, c.shown.z, x, y) ==
                               PixelAt(whole.pixels, 320, c.shown.x + x, c.shown.y + y));
        EXPECT_EQ(different, 0);
    }
}

TEST_F(RadarDataTest, ViewNorthOfTheMosaicIsCutAndPlacedLower)
{
    // A home in the far north puts the view's top above the mosaic's first
    // map row (194): the rows above hold nothing and the crop starts lower.
    const std::vector<uint8_t> mosaic =
        MakeMosaic(HalfWidth, HalfHeight, [](int, int y) { return y == 0 ? Green1 : Background; }, 100);
    m_home = glm::vec2(-100.0f, 50.5f);
    m_offset = glm::ivec2(0, 0);
    RadarData radar(false);
    Wire(radar);
    const glm::ivec2 origin = radar.GetViewRect().first;
    ASSERT_LT(origin.y, 194);
    const double requestedTop = std::round((origin.y - 194) * 0.5);

    RadarData::Frame frame;
    radar.DecodeFrame(frame, mosaic);
    EXPECT_EQ(frame.cropWidth, 320.0f);
    EXPECT_EQ(frame.cropHeight, static_cast<float>(240 + requestedTop));
    EXPECT_FLOAT_EQ(frame.scaleY, static_cast<float>((240 + requestedTop) / 240.0));
    EXPECT_FLOAT_EQ(frame.origin.y, static_cast<float>(-requestedTop / 240.0));
    EXPECT_EQ(frame.origin.x, 0.0f);
    // The first decoded row is the mosaic's first row.
    EXPECT_EQ(PixelAt(frame.pixels, 320, 10, 0), OwnColor(1));
    EXPECT_EQ(PixelAt(frame.pixels, 320, 10, 1).a, 0);
}

TEST_F(RadarDataTest, ViewPastTheMosaicsRightEdgeIsNarrowed)
{
    // East of the mosaic (map x 7066) the view goes on over the map; a map
    // offset from a locale file pushes it further than the map reaches, and
    // the view is kept on the map.
    const std::vector<uint8_t> mosaic =
        MakeMosaic(HalfWidth, HalfHeight, [](int x, int) { return x == HalfWidth - 1 ? Red2 : Background; }, 100);
    m_home = glm::vec2(-66.0f, 45.0f);
    m_offset = glm::ivec2(5000, 0);
    RadarData radar(false);
    Wire(radar);
    const glm::ivec2 origin = radar.GetViewRect().first;
    EXPECT_EQ(origin.x, 7426 - 640);

    RadarData::Frame frame;
    radar.DecodeFrame(frame, mosaic);
    const int cropX = origin.x / 2;
    EXPECT_EQ(frame.cropWidth, static_cast<float>(HalfWidth - cropX));
    EXPECT_EQ(frame.cropHeight, 240.0f);
    EXPECT_FLOAT_EQ(frame.scaleX, (HalfWidth - cropX) / 320.0f);
    EXPECT_EQ(frame.origin, glm::vec2(0.0f));
    const int width = static_cast<int>(frame.cropWidth);
    EXPECT_EQ(PixelAt(frame.pixels, width, width - 1, 100), OwnColor(6));

    // A wild offset the other way, and a home off the map: still inside.
    m_offset = glm::ivec2(-100000, -100000);
    EXPECT_EQ(radar.GetViewRect().first, glm::ivec2(0, 0));
    m_home = glm::vec2(-170.0f, 80.0f);
    m_offset = glm::ivec2(0, 0);
    EXPECT_EQ(radar.GetViewRect().first, glm::ivec2(0, 0));
    radar.DecodeFrame(frame, mosaic);
    EXPECT_EQ(frame.cropWidth, 320.0f);
    EXPECT_EQ(frame.cropHeight, 240.0f - 97.0f);
}

TEST_F(RadarDataTest, SavedFormIsTheBaseAndTheCurrentFlag)
{
    RadarData current(true);
    current.m_badData = true;
    current.m_rawData = "raw";
    std::stringstream stream;
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(current);
    }
    const std::string bytes = stream.str();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\x01');
    // The same object without the flag is one byte shorter.
    RadarData local(false);
    local.m_badData = true;
    local.m_rawData = "raw";
    std::stringstream localStream;
    {
        cereal::PortableBinaryOutputArchive archive(localStream);
        archive(local);
    }
    EXPECT_EQ(localStream.str().back(), '\x00');

    RadarData loaded;
    {
        cereal::PortableBinaryInputArchive archive(stream);
        archive(loaded);
    }
    EXPECT_TRUE(loaded.m_current);
    EXPECT_TRUE(loaded.m_badData);
    EXPECT_EQ(loaded.m_rawData, "raw");

    // Through a shared pointer of its own type, as the locale file holds
    // it: the marker 2^30, the pointer id 2^31 + 1, then the object.
    const auto shared = std::make_shared<RadarData>(true);
    std::stringstream pointerStream;
    {
        cereal::PortableBinaryOutputArchive archive(pointerStream);
        archive(shared);
    }
    const std::string pointerBytes = pointerStream.str();
    ASSERT_GT(pointerBytes.size(), 9u);
    EXPECT_EQ(pointerBytes.substr(1, 8), std::string("\x00\x00\x00\x40\x01\x00\x00\x80", 8));
    std::shared_ptr<RadarData> back;
    {
        cereal::PortableBinaryInputArchive archive(pointerStream);
        archive(back);
    }
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->m_current);
}

