/*
 * Exercises DateTime, which holds civil fields (year to second) alongside a time point. The tests
 * cover conversion between the two, rollover of out-of-range fields, names and text formatting,
 * and whether a date fits the clock's range. They also check the portable-binary saved form, where
 * a time point is written as a versioned DateTime and each class version appears only once per
 * archive. The final part tests saturating arithmetic on time points, and a Record type showing
 * the saving wrappers used inside one serialize function for both directions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>

#include "foundation/DateTime.h"
#include "foundation/SaturatingTime.h"

using namespace std::chrono_literals;
using TimePoint = DateTime::TimePoint;

namespace
{

// 2017-03-05 06:07:08 UTC.
const TimePoint March5 = TimePoint(1488694028s);

// Compares only the six civil fields, never the time point, so tests that care about the time
// point check it separately.
void ExpectFields(const DateTime& dt, int year, int month, int day, int hour, int minute, int second)
{
    EXPECT_EQ(dt.year, year);
    EXPECT_EQ(dt.month, month);
    EXPECT_EQ(dt.day, day);
    EXPECT_EQ(dt.hour, hour);
    EXPECT_EQ(dt.minute, minute);
    EXPECT_EQ(dt.second, second);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(DateTime, DefaultIsTheEpochWithZeroFields)
{
    // The default object's fields are all zero rather than 1970-01-01, so its fields and its zero
    // time point disagree; ToString and the weekday below show which one each accessor reads.
    const DateTime dt;
    ExpectFields(dt, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(dt.timePoint.time_since_epoch().count(), 0);
}

TEST(DateTime, TimePointConstructorAddsTheTimeOfDayAndNormalises)
{
    ExpectFields(DateTime(March5), 2017, 3, 5, 6, 7, 8);
    // The extra hour, minute and second are added as durations: 25 h + 61 min + 61 s = 93721 s,
    // which is one day plus 7321 s, giving 1970-01-02 02:02:01.
    const DateTime plus(TimePoint{}, 25, 61, 61);
    ExpectFields(plus, 1970, 1, 2, 2, 2, 1);
    EXPECT_EQ(plus.timePoint, TimePoint(25h + 61min + 61s));
}

TEST(DateTime, FromCivilRollsOverOutOfRangeFields)
{
    struct Case
    {
        int year, month, day, hour;
        int wantYear, wantMonth, wantDay, wantHour;
    };
    // Each row pairs raw fields with the date they roll to; fields are cast to the narrow
    // parameter types, and month 0, day 0 and hour 24 all fall back or forward across a boundary.
    const Case cases[] = {
        {2016, 2, 30, 0, 2016, 3, 1, 0},    // leap year
        {2017, 2, 29, 0, 2017, 3, 1, 0},
        {2017, 4, 31, 0, 2017, 5, 1, 0},
        {2017, 0, 15, 0, 2016, 12, 15, 0},  // month 0: December of the year before
        {2017, 13, 1, 0, 2018, 1, 1, 0},    // month 13: January of the next year
        {2017, 3, 0, 0, 2017, 2, 28, 0},    // day 0: last day of the month before
        {2016, 3, 0, 0, 2016, 2, 29, 0},
        {2017, 1, 0, 0, 2016, 12, 31, 0},
        {2017, 12, 31, 24, 2018, 1, 1, 0},  // hour 24: next day
        {1969, 12, 31, 23, 1969, 12, 31, 23},
        {2000, 2, 29, 12, 2000, 2, 29, 12}, // ordinary dates stay
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day) + " " + std::to_string(c.hour));
        const DateTime dt = DateTime::FromCivil(static_cast<int16_t>(c.year),
                                                static_cast<uint8_t>(c.month),
                                                static_cast<uint8_t>(c.day),
                                                static_cast<uint8_t>(c.hour), 0, 0);
        ExpectFields(dt, c.wantYear, c.wantMonth, c.wantDay, c.wantHour, 0, 0);
        // Comparing with the field constructor of the wanted date works because equality compares
        // time points.
        EXPECT_EQ(dt, DateTime(static_cast<int16_t>(c.wantYear), static_cast<uint8_t>(c.wantMonth),
                               static_cast<uint8_t>(c.wantDay), static_cast<uint8_t>(c.wantHour), 0, 0));
    }
}

TEST(DateTime, FieldConstructorKeepsFieldsButRollsTheTimePoint)
{
    // The field constructor stores 29 February 2017 unchanged, but its time point and weekday are
    // those of 1 March.
    const DateTime dt(2017, 2, 29, 0, 0, 0);
    ExpectFields(dt, 2017, 2, 29, 0, 0, 0);
    EXPECT_EQ(dt.GetWeekday(), 3); // 1 March 2017 was a Wednesday
    EXPECT_EQ(dt.timePoint, DateTime::FromCivil(2017, 3, 1).timePoint);
    // Equality is that of the time points, not the fields.
    EXPECT_EQ(dt, DateTime::FromCivil(2017, 3, 1));
    EXPECT_LT(DateTime(2017, 3, 1, 0, 0, 0), DateTime(2017, 3, 1, 0, 0, 1));
}

TEST(DateTime, TimePointOfFieldsMatchesTheCalendar)
{
    EXPECT_EQ(DateTime(2017, 3, 5, 6, 7, 8).timePoint, March5);
    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 0).timePoint, TimePoint{});
    // Worked check: 1970 to 2000 is 10950 days plus 7 leap days, 10957, and January plus a leap
    // February add 60, giving 11017.
    EXPECT_EQ(DateTime(2000, 3, 1, 0, 0, 0).DaysSinceEpoch(), 11017);
    // 1900 is not a leap year, so 1 March 1900 lies 59 days after 1 January 1900, and -25567 + 59
    // = -25508.
    EXPECT_EQ(DateTime(1900, 3, 1, 0, 0, 0).DaysSinceEpoch(), -25508);
    // 2^31 seconds, one past the largest 32-bit signed count, must come back exactly.
    EXPECT_EQ(DateTime(2038, 1, 19, 3, 14, 8).SecondsSinceEpoch(), 2147483648LL);
}

TEST(DateTime, HalfASecondBeforeTheEpoch)
{
    // Half a second before the epoch floors to the last second of 1969 for the fields, the weekday
    // and the day count.
    const DateTime dt(TimePoint(-500ms));
    ExpectFields(dt, 1969, 12, 31, 23, 59, 59);
    EXPECT_EQ(dt.GetWeekday(), 3);
    EXPECT_EQ(dt.GetWeekdayName(), "Wednesday");
    EXPECT_EQ(dt.DaysSinceEpoch(), -1);     // floored
    EXPECT_EQ(dt.SecondsSinceEpoch(), 0);   // truncated towards zero
    // -1.5 s truncates to -1, where flooring would give -2, confirming SecondsSinceEpoch
    // truncates.
    EXPECT_EQ(DateTime(TimePoint(-1500ms)).SecondsSinceEpoch(), -1);
}

TEST(DateTime, WeekdayNamesOverAWeek)
{
    const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char* abbrevs[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    // Weekday numbers run from 0 for Sunday, so adding i days to a Sunday gives weekday i; the
    // static and member name lookups must agree.
    for (int i = 0; i < 7; ++i)
    {
        const DateTime dt(March5 + std::chrono::days(i)); // 5 March 2017 was a Sunday
        EXPECT_EQ(dt.GetWeekday(), i);
        EXPECT_EQ(dt.GetWeekdayName(), names[i]);
        EXPECT_EQ(DateTime::GetWeekdayName(dt), names[i]);
        EXPECT_EQ(dt.GetWeekdayAbbrev(), abbrevs[i]);
    }
    EXPECT_EQ(DateTime().GetWeekdayName(), "Thursday");
}

TEST(DateTime, ToString)
{
    EXPECT_EQ(DateTime(2017, 3, 5, 6, 7, 8).ToString(), "2017-03-05 06:07:08");
    EXPECT_EQ(DateTime(March5).ToString(), "2017-03-05 06:07:08");
    // Years are printed without padding and negative years keep their sign, while the other fields
    // are padded to two digits.
    EXPECT_EQ(DateTime(999, 12, 31, 23, 59, 59).ToString(), "999-12-31 23:59:59");
    EXPECT_EQ(DateTime(-44, 3, 15, 0, 0, 0).ToString(), "-44-03-15 00:00:00");
    EXPECT_EQ(DateTime().ToString(), "0-00-00 00:00:00");
}

TEST(DateTime, TwelveHourClock)
{
    struct Case
    {
        int hour;
        int hour12;
        const char* upper;
        const char* lower;
        const char* text2;
        const char* text1;
    };
    // Midnight reads as 12 AM and noon as 12 PM; the true flag pads the hour to two digits.
    const Case cases[] = {
        {0, 12, "AM", "am", "12", "12"},  {1, 1, "AM", "am", "01", "1"},
        {11, 11, "AM", "am", "11", "11"}, {12, 12, "PM", "pm", "12", "12"},
        {13, 1, "PM", "pm", "01", "1"},   {23, 11, "PM", "pm", "11", "11"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hour);
        const DateTime dt(2017, 3, 5, static_cast<uint8_t>(c.hour), 4, 9);
        EXPECT_EQ(dt.GetHour12(), c.hour12);
        EXPECT_EQ(dt.GetAmPm(true), c.upper);
        EXPECT_EQ(dt.GetAmPm(false), c.lower);
        EXPECT_EQ(dt.GetHour12Text(true), c.text2);
        EXPECT_EQ(dt.GetHour12Text(false), c.text1);
    }
}

TEST(DateTime, FieldTexts)
{
    const DateTime dt(2017, 3, 5, 6, 7, 8);
    EXPECT_EQ(dt.GetMinuteText(true), "07");
    EXPECT_EQ(dt.GetMinuteText(false), "7");
    EXPECT_EQ(dt.GetMonthText(true), "03");
    EXPECT_EQ(dt.GetDayText(false), "5");
    EXPECT_EQ(dt.GetSecondText(true), "08");
    EXPECT_EQ(DateTime::FormatField(0, true), "00");
    EXPECT_EQ(DateTime::FormatField(0, false), "0");
    EXPECT_EQ(DateTime::FormatField(45, false), "45");
    // Padding sets a minimum width only, so a three-digit value is not cut.
    EXPECT_EQ(DateTime::FormatField(255, true), "255");
}

TEST(DateTime, MonthNames)
{
    EXPECT_EQ(DateTime::LookupMonthName(1), "January");
    EXPECT_EQ(DateTime::LookupMonthName(12), "December");
    // LookupMonthName and MonthNumberToName report out-of-range input with different texts.
    EXPECT_EQ(DateTime::LookupMonthName(0), "BAD MONTH");
    EXPECT_EQ(DateTime::LookupMonthName(13), "BAD MONTH");
    EXPECT_EQ(DateTime::MonthNumberToName(9), "September");
    EXPECT_EQ(DateTime::MonthNumberToName(0), "Bad number");
    EXPECT_EQ(DateTime::MonthNumberToName(13), "Bad number");
    EXPECT_EQ(DateTime::MonthNumberToName(-1), "Bad number");
    EXPECT_EQ(DateTime(March5).GetMonthName(), "March");
    // The month name comes from the stored field 13, not from the rolled time point, so it is
    // reported as bad.
    EXPECT_EQ(DateTime::GetMonthName(DateTime(2017, 13, 1, 0, 0, 0)), "BAD MONTH");
}

TEST(DateTime, MonthFromNameLowerCasesTheCallersText)
{
    struct Case
    {
        const char* text;
        int number;
        const char* after;
    };
    // MonthFromName accepts full names and three-letter forms in any case and returns 0 otherwise;
    // the text is lower-cased in place even when nothing matches.
    const Case cases[] = {
        {"SEPT", 0, "sept"},      {"Sep", 9, "sep"},       {"september", 9, "september"},
        {"DECEMBER", 12, "december"}, {"May", 5, "may"},   {"jAn", 1, "jan"},
        {"", 0, ""},              {"Sep.", 0, "sep."},     {" jan", 0, " jan"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(DateTime::MonthFromName(text), c.number) << c.text;
        EXPECT_EQ(text, c.after);
    }
}

TEST(DateTime, DaysInMonthIgnoresLeapYears)
{
    // February is always 28, and months 0, 13 and 255 all give 30.
    const int expected[] = {30, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 30};
    for (int month = 0; month <= 13; ++month)
        EXPECT_EQ(DateTime::DaysInMonth(static_cast<uint8_t>(month)), expected[month]) << month;
    EXPECT_EQ(DateTime::DaysInMonth(255), 30);
}

TEST(DateTime, HMSToSeconds)
{
    EXPECT_EQ(HMSToSeconds(1, 2, 3), 3723u);
    EXPECT_EQ(HMSToSeconds(0, 0, 0), 0u);
    // An hour of 24 is accepted and gives a whole day in seconds.
    EXPECT_EQ(HMSToSeconds(24, 0, 0), 86400u);
}

// ---- Saved form -----------------------------------------------------------

TEST(DateTimeSavedForm, FirstTimePointCarriesBothClassVersions)
{
    std::ostringstream out(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(out);
        SaveTimePoint(archive, March5 + 700ms);
        SaveTimePoint(archive, TimePoint(-500ms));
    }
    // Each DateTime takes seven bytes: day, month, a little-endian 16-bit year (0x07E1 is 2017),
    // then hour, minute and second; a class version is written only the first time its type
    // appears in the archive.
    const std::vector<uint8_t> expected = {
        0x01,                                     // little-endian archive
        0x00, 0x00, 0x00, 0x00,                   // time-point class version 0
        0x01, 0x00, 0x00, 0x00,                   // DateTime class version 1
        0x05, 0x03, 0xE1, 0x07, 0x06, 0x07, 0x08, // 5 Mar 2017 06:07:08
        0x1F, 0x0C, 0xB1, 0x07, 0x17, 0x3B, 0x3B, // 31 Dec 1969 23:59:59
    };
    EXPECT_EQ(Bytes(out.str()), expected);

    std::istringstream in(out.str(), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(in);
    TimePoint first{}, second{};
    // Loading keeps only whole seconds, and fields floored before the epoch load as the second
    // that contains the instant.
    LoadTimePoint(archive, first);
    LoadTimePoint(archive, second);
    EXPECT_EQ(first, March5);           // the 0.7 s are not kept
    EXPECT_EQ(second, TimePoint(-1s));  // the whole second the instant lies in
}

TEST(DateTimeSavedForm, EachClassVersionIsWrittenOncePerArchive)
{
    const TimePoint epoch{};
    std::ostringstream out(std::ios::binary);
    {
        // The order here reverses the first test: the DateTime version comes first, the time-point
        // version is written at its first use, and a plain DateTime adds only its seven bytes.
        cereal::PortableBinaryOutputArchive archive(out);
        SaveTimePointAsDateTime(archive, March5);  // DateTime version only
        SaveTimePoint(archive, epoch);             // time-point version only
        archive(DateTime(March5));                 // nothing more
    }
    const std::vector<uint8_t> expected = {
        0x01,
        0x01, 0x00, 0x00, 0x00,
        0x05, 0x03, 0xE1, 0x07, 0x06, 0x07, 0x08,
        0x00, 0x00, 0x00, 0x00,
        0x01, 0x01, 0xB2, 0x07, 0x00, 0x00, 0x00,
        0x05, 0x03, 0xE1, 0x07, 0x06, 0x07, 0x08,
    };
    EXPECT_EQ(Bytes(out.str()), expected);

    std::istringstream in(out.str(), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(in);
    // b starts at March5 so the check proves the load overwrote it with the epoch.
    TimePoint a{}, b = March5;
    DateTime c;
    LoadDateTimeAsTimePoint(archive, a);
    LoadTimePoint(archive, b);
    archive(c);
    EXPECT_EQ(a, March5);
    EXPECT_EQ(b, epoch);
    ExpectFields(c, 2017, 3, 5, 6, 7, 8);
    EXPECT_EQ(c.timePoint, March5);
}

TEST(DateTimeSavedForm, LoadedFieldsAreNotChecked)
{
    // 30 February 2017 25:00:00 comes back with its fields and a rolled time point.
    const std::string bytes = {'\x01', '\x01', '\0', '\0', '\0', 30, 2, '\xE1', '\x07', 25, 0, 0};
    // The bytes hold DateTime version 1, day 30, month 2, year 2017 and hour 25; 30 February 2017
    // rolls to 2 March, and 25 hours more gives 3 March 01:00.
    std::istringstream in(bytes, std::ios::binary);
    cereal::PortableBinaryInputArchive archive(in);
    DateTime dt(March5);
    archive(dt);
    ExpectFields(dt, 2017, 2, 30, 25, 0, 0);
    EXPECT_EQ(dt.timePoint, DateTime(2017, 3, 3, 1, 0, 0).timePoint);
}

TEST(DateTime, ClockRangeOfTheFields)
{
    // IsInClockRange judges the rolled date, so 2262-03-42 counts as 11 April and is in range,
    // while 43 March is out.
    const struct
    {
        int16_t year;
        uint8_t month, day, hour, minute, second;
        bool inRange;
    } cases[] = {
        {1677, 9, 21, 0, 12, 44, true},   // the first whole second the clock holds
        {1677, 9, 21, 0, 12, 43, false},
        {2262, 4, 11, 23, 47, 16, true},  // the last
        {2262, 4, 11, 23, 47, 17, false},
        {2262, 3, 42, 0, 0, 0, true},     // rolls over to 11 April
        {2262, 3, 43, 0, 0, 0, false},    // rolls over to 12 April
        {9999, 99, 99, 99, 99, 0, false}, // an absurd server stamp
        {3000, 1, 1, 0, 0, 0, false},
        {1600, 1, 1, 0, 0, 0, false},
        {-32768, 0, 0, 0, 0, 0, false},
        {32767, 255, 255, 255, 255, 255, false},
        {1970, 1, 1, 0, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        const DateTime dt(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(dt.IsInClockRange(), c.inRange) << dt.ToString();
        if (c.inRange)
        {
            // An in-range date must survive a round trip through its time point.
            EXPECT_TRUE(DateTime(dt.timePoint).IsInClockRange()) << "the time point reads back in range";
        }
    }
}

TEST(DateTimeSavedForm, DatesBeyondTheClocksRangeAreRefused)
{
    // 1 January 3000 and 1 January 1600 would wrap to unrelated instants
    // (and be saved back as those).
    for (const DateTime& stored : {DateTime(3000, 1, 1), DateTime(1600, 1, 1), DateTime(9999, 99, 99, 99, 99, 0)})
    {
        // Out-of-range dates still save with their raw fields; only LoadDateTimeAsTimePoint
        // refuses them.
        std::ostringstream out(std::ios::binary);
        {
            cereal::PortableBinaryOutputArchive archive(out);
            archive(stored);
        }
        std::istringstream in(out.str(), std::ios::binary);
        cereal::PortableBinaryInputArchive archive(in);
        TimePoint loaded = March5;
        // The refusal is a cereal::Exception whose message includes the stored date's text, thrown
        // before the target time point is assigned.
        try
        {
            LoadDateTimeAsTimePoint(archive, loaded);
            ADD_FAILURE() << stored.ToString() << " was accepted";
        }
        catch (const cereal::Exception& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "stored date " + stored.ToString() + " lies outside the representable range");
        }
        EXPECT_EQ(loaded, March5) << "the time point is not touched";
    }

    // The ends of the range load.
    for (const DateTime& stored : {DateTime(1677, 9, 21, 0, 12, 44), DateTime(2262, 4, 11, 23, 47, 16)})
    {
        std::ostringstream out(std::ios::binary);
        {
            cereal::PortableBinaryOutputArchive archive(out);
            archive(stored);
        }
        std::istringstream in(out.str(), std::ios::binary);
        cereal::PortableBinaryInputArchive archive(in);
        TimePoint loaded{};
        // Both ends of the range load exactly, down to the second.
        LoadDateTimeAsTimePoint(archive, loaded);
        EXPECT_EQ(DateTime(loaded).ToString(), stored.ToString());
    }
}

TEST(SaturatingTime, StopsAtTheEndsOfTheClock)
{
    constexpr TimePoint First = TimePoint::min();
    constexpr TimePoint Last = TimePoint::max();
    constexpr auto Longest = SaturatingDuration::max();
    constexpr auto Shortest = SaturatingDuration::min();
    const TimePoint now = March5;

    // Sums and differences are exact inside the clock's range and clamp to its first or last
    // instant when they would pass it.
    EXPECT_EQ(SaturatingAdd(now, 1h), now + 1h);
    EXPECT_EQ(SaturatingAdd(now, -1h), now - 1h);
    EXPECT_EQ(SaturatingAdd(Last - 1s, 2s), Last);
    EXPECT_EQ(SaturatingAdd(First + 1s, -2s), First);
    // Adding the shortest duration to the last instant stays in range, so the exact result is
    // expected.
    EXPECT_EQ(SaturatingAdd(Last, Shortest), Last + Shortest);

    EXPECT_EQ(SaturatingSubtract(now, 1h), now - 1h);
    EXPECT_EQ(SaturatingSubtract(First + 1s, 2s), First);
    EXPECT_EQ(SaturatingSubtract(Last - 1s, -2s), Last);
    // Subtracting the most negative duration would pass the end of the clock, so the result clamps
    // to Last.
    EXPECT_EQ(SaturatingSubtract(now, Shortest), Last);
    EXPECT_EQ(SaturatingSubtract(First, Shortest), First - Shortest);

    EXPECT_EQ(SaturatingDifference(now, now - 1h), 1h);
    EXPECT_EQ(SaturatingDifference(now - 1h, now), -1h);
    // The span from First to Last exceeds any duration, so the difference clamps to Longest and
    // the reverse to Shortest.
    EXPECT_EQ(SaturatingDifference(Last, First), Longest);
    EXPECT_EQ(SaturatingDifference(First, Last), Shortest);
    EXPECT_EQ(SaturatingDifference(now, First), Longest);
    // A span measured from First that fits the duration range comes back exact.
    EXPECT_EQ(SaturatingDifference(First + (now - TimePoint{}), First), now - TimePoint{});
}

namespace
{

// A record with one serialize function for both directions, as later code
// writes them.
struct Record
{
    // Saved through SavedTimePoint, which writes the time-point version before the DateTime
    // version on first use.
    TimePoint downloadAt{};
    // Saved through SavedTimePointAsDateTime, which writes only the DateTime form.
    TimePoint issued{};
    int32_t value = 0;

    template <class Archive>
    void serialize(Archive& archive)
    {
        // The same call saves or loads depending on the archive type; the order of members fixes
        // the byte layout.
        archive(SavedTimePoint(downloadAt), SavedTimePointAsDateTime(issued), value);
    }
};

} // namespace

TEST(DateTimeSavedForm, WrappersServeOneSerializeFunction)
{
    const std::vector<Record> records = {
        {March5 + 250ms, TimePoint(-1s), 7},
        {TimePoint{}, March5, -3},
    };
    std::ostringstream out(std::ios::binary);
    {
        // Only the first record carries the two class versions, so later records are shorter.
        cereal::PortableBinaryOutputArchive archive(out);
        for (const Record& r : records)
            archive(r);
    }
    // 1 + (4 + 4 + 7 + 7 + 4) + (7 + 7 + 4) bytes.
    EXPECT_EQ(out.str().size(), 45u);

    std::istringstream in(out.str(), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(in);
    for (const Record& expected : records)
    {
        Record r;
        archive(r);
        // Sub-second parts are dropped on saving, so the loaded value equals the original floored
        // to seconds; issued already holds whole seconds.
        EXPECT_EQ(r.downloadAt, std::chrono::floor<std::chrono::seconds>(expected.downloadAt));
        EXPECT_EQ(r.issued, expected.issued);
        EXPECT_EQ(r.value, expected.value);
    }
}
