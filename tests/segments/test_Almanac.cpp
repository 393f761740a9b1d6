// The almanac's texts without a window: time texts, the days and their sun
// times (preview, a mid-latitude city, polar day and night), the moon
// phases with their dates, the zone's wall clock turned back into an
// instant, and the placing of every text by the screen's table.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "locations/City.h"
#include "locations/ConfigData.h"
#include "presentation/LocaleClock.h"
#include "segments/Almanac.h"
#include "support/TextScreenData.h"
#include "support/ScreenData.h"

using namespace TextScreenTest;

namespace
{

// Zone names shared by the cases below. They are passed both to ZoneWallClockToInstant and to the
// sun-day computation as the zone in which dates and times are shown.
const std::string Chicago = "America/Chicago";
const std::string Anchorage = "America/Anchorage";

// Opens the archive before each test and fixes the system's local zone to Denver, so that a case
// with an empty zone name has a known fallback. TearDown clears the zone again so later suites do
// not inherit it.
class AlmanacTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A non-empty result from OpenArchive stops the test here, before anything reads archive
        // data.
        ASSERT_EQ(OpenArchive(), "");
        // The empty-zone case in WallClockBackToTheInstant relies on this: 2024-01-01 00:00 comes
        // back as 07:00 UTC, which is Denver's winter offset.
        SetLocalZoneNameForTesting("America/Denver");
    }

    void TearDown() override { SetLocalZoneNameForTesting(""); }

    // The sun texts of the two days at the position, on that wall-clock date.
    static Almanac::Texts SunTexts(const glm::vec2& longLat, const DateTime& zoneNow, const std::string& zone,
                                   bool preview = false)
    {
        // Only the position is set on the city; its other fields keep their defaults. The moon
        // phases passed to BuildTexts are empty, so only the sun items and their labels get text.
        CityAst city;
        city.m_longLat = longLat;
        return Almanac::BuildTexts(Almanac::ComputeSunDays(city, zoneNow, zone, preview), {}, zone);
    }
};

} // namespace

// Every case carries 31 seconds, which never shows. Because 7:05:31 must read "7:05" and not
// "7:06", the minutes are cut rather than rounded.
TEST(AlmanacTimes, TwelveHourTexts)
{
    struct Case
    {
        uint8_t hour;
        uint8_t minute;
        const char* text;
    };
    // Hour 0 reads 12 am, hour 12 reads 12 pm and hour 20 reads 8 pm. The hour has no padding,
    // while the minute is always two digits ("7:05", "8:00").
    const Case cases[] = {
        {7, 5, "7:05 am"},   {12, 30, "12:30 pm"}, {20, 0, "8:00 pm"},  {0, 15, "12:15 am"},
        {11, 59, "11:59 am"}, {23, 1, "11:01 pm"}, {6, 52, "6:52 am"}, {12, 5, "12:05 pm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Almanac::TimeText(DateTime(2024, 5, 6, c.hour, c.minute, 31)), c.text);
}

TEST_F(AlmanacTexts, WallClockBackToTheInstant)
{
    struct Case
    {
        DateTime wall;
        std::string zone;
        DateTime utc;
    };
    // Chicago runs at UTC-6 in winter and UTC-5 in summer. On 3 November midnight is still
    // daylight time, since the change back happens at 2 am, so it maps to 05:00 UTC. Anchorage in
    // December is UTC-9.
    const Case cases[] = {
        {DateTime(2024, 1, 1), Chicago, DateTime(2024, 1, 1, 6)},
        {DateTime(2024, 7, 1), Chicago, DateTime(2024, 7, 1, 5)},
        // The day daylight-saving time begins, at 2 am: midnight still
        // standard time, noon daylight time.
        {DateTime(2024, 3, 10), Chicago, DateTime(2024, 3, 10, 6)},
        {DateTime(2024, 3, 10, 12), Chicago, DateTime(2024, 3, 10, 17)},
        {DateTime(2024, 11, 3), Chicago, DateTime(2024, 11, 3, 5)},
        {DateTime(2024, 12, 21), Anchorage, DateTime(2024, 12, 21, 9)},
        // No zone: the system's (Denver here).
        {DateTime(2024, 1, 1), "", DateTime(2024, 1, 1, 7)},
    };
    // Comparing ToString forms makes a mismatch print readable times, and the streamed wall clock
    // and zone name identify the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(DateTime(ZoneWallClockToInstant(c.wall.timePoint, c.zone)).ToString(), c.utc.ToString())
            << c.wall.ToString() << " " << c.zone;
}

// In preview the sun times are fixed at 6:00 am and 6:00 pm for both days. This holds even at
// latitude 80, where real times would differ. The weekday names still come from the wall-clock
// date.
TEST_F(AlmanacTexts, PreviewOnAMonday)
{
    // At 22:04 the wall date is still Monday, so today is Monday even though the UTC instant
    // already falls on Tuesday.
    const DateTime monday(2024, 3, 4, 22, 4, 37);
    const Almanac::Texts texts = SunTexts(glm::vec2(0.0f, 80.0f), monday, Chicago, true);
    EXPECT_EQ(texts[Almanac::TodayName], "Monday");
    EXPECT_EQ(texts[Almanac::TomorrowName], "Tuesday");
    for (Almanac::Item item : {Almanac::TodaySunrise, Almanac::TomorrowSunrise})
        EXPECT_EQ(texts[item], "6:00 am");
    for (Almanac::Item item : {Almanac::TodaySunset, Almanac::TomorrowSunset})
        EXPECT_EQ(texts[item], "6:00 pm");

    // The sample phases from now: first quarter, then full, last and new
    // moon a week apart, dated in the zone.
    const DateTime::TimePoint now = ZoneWallClockToInstant(monday.timePoint, Chicago);
    // The moon texts come from a default city. Only the phases and the zone matter for them.
    const Almanac::Texts moon =
        Almanac::BuildTexts(Almanac::ComputeSunDays(CityAst(), monday, Chicago, true), Almanac::SamplePhases(now),
                            Chicago);
    const std::vector<std::string> names{"First", "Full", "Last", "New"};
    // Here now is 22:04:37 CST on 4 March, which is 04:04:37 UTC on 5 March. The first phase
    // therefore reads "Mar 4" only because dates are shown in Chicago time, and the later ones
    // follow at seven-day steps.
    const std::vector<std::string> dates{"Mar 4", "Mar 11", "Mar 18", "Mar 25"};
    // PhaseName0 + k and PhaseDate0 + k address consecutive items, one pair per phase column.
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(moon[Almanac::PhaseName0 + k], names[k]);
        EXPECT_EQ(moon[Almanac::PhaseDate0 + k], dates[k]);
    }
    EXPECT_EQ(moon[Almanac::SunriseLabel], "Sunrise:");
    // The leading blank gives both sun labels eight characters. The table places both left-aligned
    // at x 67.
    EXPECT_EQ(moon[Almanac::SunsetLabel], " Sunset:");
    EXPECT_EQ(moon[Almanac::MoonLabel], "Moon Data:");
}

// Only the first three characters are pinned, allowing the computed minute to vary within the
// ten-minute band. One day later moves the times too little to leave the band, so tomorrow is
// checked against the same prefix.
TEST_F(AlmanacTexts, SunTimesOfAMidLatitudeCity)
{
    // Des Moines at midsummer: about 5:40 am and 8:52 pm daylight time.
    const glm::vec2 desMoines(-93.61f, 41.60f);
    const Almanac::Texts texts = SunTexts(desMoines, DateTime(2024, 6, 21, 9, 30), Chicago);
    EXPECT_EQ(texts[Almanac::TodayName], "Friday");
    EXPECT_EQ(texts[Almanac::TomorrowName], "Saturday");
    for (Almanac::Item item : {Almanac::TodaySunrise, Almanac::TomorrowSunrise})
        EXPECT_TRUE(texts[item].rfind("5:4", 0) == 0) << texts[item];
    for (Almanac::Item item : {Almanac::TodaySunset, Almanac::TomorrowSunset})
        EXPECT_TRUE(texts[item].rfind("8:5", 0) == 0) << texts[item];
    for (Almanac::Item item : {Almanac::TodaySunrise, Almanac::TomorrowSunrise})
        EXPECT_EQ(texts[item].substr(texts[item].size() - 2), "am");
    for (Almanac::Item item : {Almanac::TodaySunset, Almanac::TomorrowSunset})
        EXPECT_EQ(texts[item].substr(texts[item].size() - 2), "pm");

    // Late in the evening the times are still today's and tomorrow's.
    const Almanac::Texts late = SunTexts(desMoines, DateTime(2024, 6, 21, 23, 55), Chicago);
    // Five minutes before midnight the same wall date yields the same times, so the days follow
    // the wall date and not the next sunrise still to come.
    EXPECT_EQ(late[Almanac::TodaySunrise], texts[Almanac::TodaySunrise]);
    EXPECT_EQ(late[Almanac::TomorrowSunset], texts[Almanac::TomorrowSunset]);
}

TEST_F(AlmanacTexts, EachDayItsOwnSunNearTheDateLine)
{
    // Adak, Alaska, where the sun crosses the meridian about midnight UTC:
    // Wednesday 21 February 2024 and the days about it show their own names
    // and times (sunrise 8:49 am, sunset 7:11 pm on the 21st).
    const glm::vec2 adak(-176.634f, 51.874f);
    // The Adak zone is UTC-10 in February. At 9 am the UTC date is still the 21st, but a
    // computation keyed to the UTC noon nearest midnight could slip a day; these expectations pin
    // the local date.
    const Almanac::Texts wednesday = SunTexts(adak, DateTime(2024, 2, 21, 9), "America/Adak");
    EXPECT_EQ(wednesday[Almanac::TodayName], "Wednesday");
    EXPECT_EQ(wednesday[Almanac::TomorrowName], "Thursday");
    EXPECT_EQ(wednesday[Almanac::TodaySunrise], "8:49 am");
    EXPECT_EQ(wednesday[Almanac::TodaySunset], "7:11 pm");
    // Asked on Tuesday the 20th, tomorrow is Wednesday: the day names follow the local calendar.
    EXPECT_EQ(SunTexts(adak, DateTime(2024, 2, 20, 9), "America/Adak")[Almanac::TomorrowName], "Wednesday");
}

TEST_F(AlmanacTexts, PolarDayAndNightHaveNoSunriseOrSunset)
{
    // Utqiagvik, Alaska: the sun stays up from May into August and down from
    // November into January.
    const glm::vec2 utqiagvik(-156.79f, 71.29f);
    struct Case
    {
        DateTime date;
        bool todayRises;
        bool tomorrowRises;
    };
    // Both solstices have neither sunrise nor sunset on either day, and both equinoxes have both.
    // The zone given is Anchorage, as it is for the whole of northern Alaska.
    const Case cases[] = {
        {DateTime(2024, 6, 21, 12), false, false},
        {DateTime(2024, 12, 21, 12), false, false},
        {DateTime(2024, 3, 20, 12), true, true},
        {DateTime(2024, 9, 22, 12), true, true},
    };
    for (const Case& c : cases)
    {
        const Almanac::Texts texts = SunTexts(utqiagvik, c.date, Anchorage);
        // Sunrise and sunset of one day are checked together: either both are NoSunTime or neither
        // is. A polar day and a polar night look the same in these texts.
        const auto expect = [&](bool rises, Almanac::Item rise, Almanac::Item set) {
            if (rises)
            {
                EXPECT_NE(texts[rise], Almanac::NoSunTime) << c.date.ToString();
                EXPECT_NE(texts[set], Almanac::NoSunTime) << c.date.ToString();
            }
            else
            {
                EXPECT_EQ(texts[rise], Almanac::NoSunTime) << c.date.ToString();
                EXPECT_EQ(texts[set], Almanac::NoSunTime) << c.date.ToString();
            }
        };
        expect(c.todayRises, Almanac::TodaySunrise, Almanac::TodaySunset);
        expect(c.tomorrowRises, Almanac::TomorrowSunrise, Almanac::TomorrowSunset);
        // The weekday names stay.
        EXPECT_EQ(texts[Almanac::TodayName], c.date.GetWeekdayName());
    }

    // The last polar night of the season and the first sunrise after it.
    bool sawNone = false;
    bool sawSunrise = false;
    // The days scanned, 10 to 31 January 2025, must straddle the end of polar night. Both flags
    // have to end up set, and after the first sunrise no later day may fall back to NoSunTime.
    for (uint8_t day = 10; day <= 31; ++day)
    {
        const Almanac::Texts texts = SunTexts(utqiagvik, DateTime(2025, 1, day, 12), Anchorage);
        if (texts[Almanac::TodaySunrise] == Almanac::NoSunTime)
        {
            // This fires when a day without sunrise follows a day with one, which would mean the
            // sun had risen twice in the scan.
            EXPECT_FALSE(sawSunrise) << "the sun rises again only once, day " << int(day);
            sawNone = true;
        }
        else
        {
            // Any real sunrise text carries an am or pm suffix. Only the shape is checked here,
            // not the minute.
            EXPECT_TRUE(texts[Almanac::TodaySunrise].find("pm") != std::string::npos ||
                        texts[Almanac::TodaySunrise].find("am") != std::string::npos);
            sawSunrise = true;
        }
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawSunrise);
}

TEST_F(AlmanacTexts, NextPhasesOfTheMoonList)
{
    // Midnight UTC on 1 March. The phase instants below are whole days after it, so each one is
    // also midnight UTC.
    const DateTime::TimePoint t0 = DateTime(2024, 3, 1).timePoint;
    const auto day = std::chrono::hours(24);
    // The pairs are phase index and instant: 0 reads New, 1 First, 2 Full, 3 Last. The fifth entry
    // repeats New and lies beyond the four that are shown.
    const MoonData moon({{0, t0 + day * 9}, {1, t0 + day * 16}, {2, t0 + day * 24}, {3, t0 + day * 32},
                         {0, t0 + day * 39}});
    // GetNextPhases(t0) yields the phases after t0. BuildTexts shows the first four, each dated in
    // Chicago.
    const Almanac::Texts texts = Almanac::BuildTexts(
        Almanac::ComputeSunDays(CityAst(), DateTime(2024, 3, 2), Chicago, true), moon.GetNextPhases(t0), Chicago);
    const std::vector<std::string> names{"New", "First", "Full", "Last"};
    const std::vector<std::string> dates{"Mar 9", "Mar 16", "Mar 24", "Apr 1"};
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(texts[Almanac::PhaseName0 + k], names[k]);
        // At midnight UTC the phase is still the evening before in Chicago.
        EXPECT_EQ(texts[Almanac::PhaseDate0 + k], dates[k]) << k;
    }
    // Fewer than four phases left: the moon data needs an update.
    EXPECT_TRUE(moon.NeedsUpdate(t0 + day * 17));
    // After day 17 only the phases at days 24, 32 and 39 remain, three in all, so an update is
    // needed. After day 10, four remain (16, 24, 32, 39), so none is needed.
    EXPECT_FALSE(moon.NeedsUpdate(t0 + day * 10));
}

TEST_F(AlmanacTexts, EveryTextPlacedByTheTable)
{
    Quorin::SpriteFont font;
    LoadArchiveGlyphs(font);
    const Almanac::Texts texts = SunTexts(glm::vec2(-93.61f, 41.60f), DateTime(2024, 6, 21, 9, 30), Chicago);
    // The moon items are filled in by hand because BuildTexts without phases leaves them empty,
    // and the width check below needs text with a positive width in every item.
    Almanac::Texts all = texts;
    all[Almanac::MoonLabel] = "Moon Data:";
    for (size_t k = 0; k < 4; ++k)
    {
        all[Almanac::PhaseName0 + k] = k % 2 ? "Full" : "First";
        all[Almanac::PhaseDate0 + k] = "Dec " + std::to_string(10 + k);
    }
    // The table holds one ScreenText per item, indexed by the item's value, which is why
    // table[row.item] is used below.
    const std::vector<ScreenText> table = Almanac::MakeTable(all, font);
    ASSERT_EQ(table.size(), size_t(Almanac::ItemCount));

    struct Row
    {
        Almanac::Item item;
        TextAlign align;
        glm::vec2 anchor;
        RGBAColor color;
    };
    const RGBAColor body = DefaultTextColor;
    const RGBAColor title = Segment::TitleColor;
    // The four phase columns stand 129 px apart (122, 251, 380, 509), and the dates sit 130 px
    // below the names. Right-aligned sun times end at 371 for today and at 550 for tomorrow.
    const Row rows[] = {
        {Almanac::SunriseLabel, TextAlign::Left, {67, 114}, body},
        {Almanac::SunsetLabel, TextAlign::Left, {67, 144}, body},
        {Almanac::TodayName, TextAlign::Centre, {316, 84}, title},
        {Almanac::TomorrowName, TextAlign::Centre, {497, 84}, title},
        {Almanac::TodaySunrise, TextAlign::Right, {371, 114}, body},
        {Almanac::TodaySunset, TextAlign::Right, {371, 144}, body},
        {Almanac::TomorrowSunrise, TextAlign::Right, {550, 114}, body},
        {Almanac::TomorrowSunset, TextAlign::Right, {550, 144}, body},
        {Almanac::MoonLabel, TextAlign::Left, {67, 189}, title},
        {Almanac::Item(Almanac::PhaseName0 + 0), TextAlign::Centre, {122, 224}, body},
        {Almanac::Item(Almanac::PhaseName0 + 1), TextAlign::Centre, {251, 224}, body},
        {Almanac::Item(Almanac::PhaseName0 + 2), TextAlign::Centre, {380, 224}, body},
        {Almanac::Item(Almanac::PhaseName0 + 3), TextAlign::Centre, {509, 224}, body},
        {Almanac::Item(Almanac::PhaseDate0 + 0), TextAlign::Centre, {122, 354}, body},
        {Almanac::Item(Almanac::PhaseDate0 + 1), TextAlign::Centre, {251, 354}, body},
        {Almanac::Item(Almanac::PhaseDate0 + 2), TextAlign::Centre, {380, 354}, body},
        {Almanac::Item(Almanac::PhaseDate0 + 3), TextAlign::Centre, {509, 354}, body},
    };
    // This guarantees that the rows cover every item exactly once, as far as their count can show
    // it.
    ASSERT_EQ(std::size(rows), size_t(Almanac::ItemCount));
    for (const Row& row : rows)
    {
        const ScreenText& text = table[row.item];
        EXPECT_EQ(text.text, all[row.item]);
        EXPECT_EQ(text.font, &font);
        EXPECT_EQ(text.color, row.color) << text.text;
        // Every text uses spacing -0.6, and the width below is measured with the same spacing so
        // the alignment arithmetic matches.
        EXPECT_FLOAT_EQ(text.spacing, -0.6f);
        EXPECT_EQ(text.align, row.align) << text.text;
        EXPECT_EQ(text.position, row.anchor) << text.text;
        // Where the text begins.
        const glm::vec2 origin = TextOrigin(text);
        const float width = font.GetStringWidth(text.text, -0.6f);
        ASSERT_GT(width, 0.0f) << text.text;
        EXPECT_EQ(origin.y, row.anchor.y);
        switch (row.align)
        {
        case TextAlign::Left:
            EXPECT_EQ(origin.x, row.anchor.x) << text.text;
            break;
        case TextAlign::Right:
            EXPECT_FLOAT_EQ(origin.x + width, row.anchor.x) << text.text;
            break;
        // A centred text starts on a whole pixel. Its true centre may therefore be up to half a
        // pixel off the anchor, which is why EXPECT_NEAR uses 0.5.
        case TextAlign::Centre:
            // A whole pixel off the exact centre at most.
            EXPECT_EQ(origin.x, std::floor(origin.x)) << text.text;
            EXPECT_NEAR(origin.x + width / 2.0f, row.anchor.x, 0.5f) << text.text;
            break;
        }
    }

    // Without moon phases the moon part stays empty, its label too.
    const Almanac::Texts sunOnly =
        Almanac::BuildTexts(Almanac::ComputeSunDays(CityAst(), DateTime(2024, 3, 2), Chicago, true), {}, Chicago);
    // This loop relies on the moon items, from MoonLabel up to ItemCount, being the last in the
    // Item order.
    for (size_t i = Almanac::MoonLabel; i < Almanac::ItemCount; ++i)
        EXPECT_EQ(sunOnly[i], "") << i;
    EXPECT_EQ(sunOnly[Almanac::SunriseLabel], "Sunrise:");
}

// These are the defaults of a fresh screen. The clone must still be an Almanac when reached
// through the Segment pointer.
TEST(AlmanacScreen, ConstructionAndClone)
{
    Almanac almanac;
    EXPECT_EQ(almanac.m_duration, 12.0);
    EXPECT_EQ(almanac.m_title[0], "Almanac");
    EXPECT_EQ(almanac.m_titlePos[0], glm::vec2(158.0f, 37.0f));
    EXPECT_FLOAT_EQ(almanac.m_titleSpacing[0], 1.24f);
    EXPECT_FALSE(almanac.m_gradient.m_visible);
    EXPECT_EQ(almanac.GetName(), "Almanac 9/92");
    const std::shared_ptr<Segment> clone = almanac.CreateNewDerived();
    ASSERT_NE(dynamic_cast<Almanac*>(clone.get()), nullptr);

    ConfigData config;
    // The clone's collected data equals the data of the lower display line alone, so the almanac
    // asks for nothing beyond it.
    EXPECT_EQ(SegmentsTest::CollectedData(*clone, config), SegmentsTest::LineData(config))
        << "only the lower display line's data";
}
