// The outlook's lines without a window: the period text, the category
// texts, the centring of the period and the six lines of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeds/OutlookData.h"
#include "locations/ConfigData.h"
#include "segments/Outlook9209.h"
#include "support/ScreenData.h"

// PeriodText gives "MID-<first> TO MID-<second>" for two months and the full month name when the
// second is 0, so December to January wraps with no special case. A bad first month with second 0
// gives "BAD MONTH". In the two-month form an out-of-range month leaves its abbreviation empty, as
// in "MID- TO MID-FEB".
TEST(OutlookLines, PeriodTexts)
{
    struct Case
    {
        uint8_t first;
        uint8_t second;
        const char* text;
    };
    const Case cases[] = {
        {1, 2, "MID-JAN TO MID-FEB"},     {9, 10, "MID-SEPT TO MID-OCT"}, {6, 7, "MID-JUNE TO MID-JULY"},
        {12, 1, "MID-DEC TO MID-JAN"},    {1, 0, "JANUARY"},              {12, 0, "DECEMBER"},
        {0, 0, "BAD MONTH"},              {13, 0, "BAD MONTH"},           {13, 2, "MID- TO MID-FEB"},
        {255, 255, "MID- TO MID-"},
    };
    // The months are streamed as int because a uint8_t would print as a character.
    for (const Case& c : cases)
        EXPECT_EQ(Outlook9209::PeriodText(c.first, c.second), c.text) << int(c.first) << " " << int(c.second);

    // Not all abbreviations have three letters: JUNE, JULY and SEPT are longer, which the period
    // texts above rely on.
    const char* abbreviations[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUNE", "JULY", "AUG", "SEPT", "OCT", "NOV", "DEC"};
    for (uint8_t month = 1; month <= 12; ++month)
        EXPECT_EQ(Outlook9209::MonthAbbreviation(month), abbreviations[month - 1]);
}

// Only the three named categories have texts, and EqualChances reads "Normal". Any other value,
// including 0 and negatives, gives an empty text rather than a failure.
TEST(OutlookLines, CategoryTexts)
{
    EXPECT_EQ(Outlook9209::CategoryText(OutlookData::EqualChances), "Normal");
    EXPECT_EQ(Outlook9209::CategoryText(OutlookData::AboveNormal), "Above normal");
    EXPECT_EQ(Outlook9209::CategoryText(OutlookData::BelowNormal), "Below normal");
    for (int32_t other : {0, -1, 4, 1000})
        EXPECT_EQ(Outlook9209::CategoryText(other), "") << other;
}

// The period gets (32 - length) / 2 leading blanks in integer division. For example, "JANUARY" has
// 7 letters, so (32 - 7) / 2 = 12. A period of 32 or more characters gets no blanks and is not
// cut.
TEST(OutlookLines, TheSixLinesWithThePeriodCentredIn32Columns)
{
    struct Case
    {
        std::string period;
        size_t blanks;
    };
    const Case cases[] = {
        {"MID-SEPT TO MID-OCT", 6}, // (32 - 19) / 2, rounded down
        {"JANUARY", 12},
        {"MID-JAN TO MID-FEB", 7},
        {"", 16},
        {std::string(32, 'X'), 0},
        {std::string(40, 'X'), 0}, // too long: as it is
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> lines = Outlook9209::BuildLines(c.period, "Above normal", "");
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], "        30 Day Outlook");
        EXPECT_EQ(lines[1], std::string(c.blanks, ' ') + c.period) << c.period;
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "Temperatures:  Above normal");
        EXPECT_EQ(lines[4], "");
        EXPECT_EQ(lines[5], "Precipitation: ");
    }
    // Both values begin in column 16.
    const std::vector<std::string> lines = Outlook9209::BuildLines("JANUARY", "Normal", "Below normal");
    // "Temperatures:  " and "Precipitation: " are both 15 characters long, so both values start at
    // index 15.
    EXPECT_EQ(lines[3].find("Normal"), 15u);
    EXPECT_EQ(lines[5].find("Below normal"), 15u);
}

TEST(OutlookScreen, CloneNameAndData)
{
    Outlook9209 prototype;
    EXPECT_EQ(prototype.m_duration, 9.0);
    EXPECT_EQ(prototype.m_title[0], "Outlook");
    EXPECT_EQ(prototype.m_title[1], "");
    EXPECT_EQ(prototype.m_titlePos[0], glm::vec2(167.0f, 37.0f));
    EXPECT_FLOAT_EQ(prototype.m_titleSpacing[0], -0.96f);
    // CreateNewDerived returns a Segment pointer; the dynamic_cast checks that the clone is really
    // an Outlook9209.
    const std::shared_ptr<Segment> clone = prototype.CreateNewDerived();
    ASSERT_NE(dynamic_cast<Outlook9209*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetName(), "Outlook 9/92");

    ConfigData config;
    // The expected sets are exactly the line's data sets plus the home outlook, so a missing or
    // extra data set fails the comparison.
    DataSetCollection expected = SegmentsTest::LineData(config);
    expected.insert(&config.m_home.m_outlook);
    EXPECT_EQ(SegmentsTest::CollectedData(*clone, config), expected);
}
