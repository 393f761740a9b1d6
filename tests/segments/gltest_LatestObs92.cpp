// The latest-observations screen under a real window: the preview, rows from
// fixture reports (one city without a report), the header and the rows at
// their places, and the data sets the screen asks for. Frames are written as
// segments_latestobs_*.png.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "segments/LatestObs92.h"
#include "support/Observations.h"
#include "support/ScreenGLTest.h"

using namespace ScreenTest;
using PresentationTest::MakeCurrent;

namespace
{

const char* const Cities[ObservationCityCount] = {"Des Moines", "Ames", "Mason City", "Waterloo",
                                                   "Cedar Rapids", "Ottumwa", "Sioux City"};

class LatestObsScreen : public ScreenGLTest
{
protected:
    void SetUp() override
    {
        ScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (size_t k = 0; k < ObservationCityCount; ++k)
            m_config.m_obsCities[k]->SetName(Cities[k]);
    }

    static void Observe(CityASOS& city, double celsius, const std::string& weather, double speed, double direction)
    {
        MakeCurrent(city.m_report);
        city.m_report.m_temperature = celsius;
        city.m_report.m_icon = weather.empty() ? "" : "Cloudy";
        city.m_report.m_tableConditions = weather;
        city.m_report.m_windSpeed = speed;
        city.m_report.m_windDirection = direction;
    }

    // Each row of the table (header first) shows where the table puts it,
    // and the box shows nothing of the data colour outside the rows.
    static void ExpectRowsAtTheirPlaces(const Shot& frame, const LatestObs92& screen)
    {
        ASSERT_EQ(screen.m_table.size(), 8u);
        EXPECT_EQ(screen.m_table[0].position, glm::vec2(70.0f, 91.0f));
        ExpectTableDrawn(frame, screen.m_table);
        for (size_t k = 0; k < ObservationCityCount; ++k)
            EXPECT_EQ(screen.m_table[k + 1].position, glm::vec2(70.0f, 108.0f + 40.0f * static_cast<float>(k)));
        EXPECT_EQ(frame.Count(DefaultTextColor, 52, 95, 69, 395), 0);
    }
};

} // namespace

TEST_F(LatestObsScreen, PreviewRowsAreTheSample)
{
    LatestObs92 screen;
    EXPECT_EQ(screen.GetName(), "Latest Observations");
    EXPECT_EQ(screen.m_duration, 11.0);
    screen.Init(Renderer(), true);
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "latestobs_preview");
    ASSERT_EQ(screen.m_rows.size(), ObservationCityCount);
    for (size_t k = 0; k < ObservationCityCount; ++k)
        EXPECT_EQ(screen.m_rows[k], PadRight(Cities[k], 14, ' ') + " 71 Fair      Calm");
    ExpectRowsAtTheirPlaces(frame, screen);
    // One title line from (157,37), in the title colour.
    EXPECT_GT(frame.Count(Segment::TitleColor, 157, 37, 400, 70), 100);
    EXPECT_EQ(frame.Count(Segment::TitleColor, 0, 0, 155, 90), 0);
}

TEST_F(LatestObsScreen, RowsFromTheReportsAndNoReportForTheRest)
{
    Observe(*m_config.m_obsCities[0], 20.0, "Cloudy", 5, 270);
    Observe(*m_config.m_obsCities[1], -5.0, "Lt Snow", 12, 315);
    Observe(*m_config.m_obsCities[2], -20.0, "Fair", 0, 0);
    Observe(*m_config.m_obsCities[3], -40.0, "Fair", 15, 202.5);
    Observe(*m_config.m_obsCities[4], 30.0, "Thunderstorm", 7, 400);
    Observe(*m_config.m_obsCities[5], 10.0, "", -1, 0);
    LatestObs92 screen;
    screen.Init(Renderer(), false);
    const std::vector<std::string> expected = {
        "Des Moines     68 Cloudy    W  5",  "Ames           23 Lt Snow   NW12",
        "Mason City     -4 Fair      Calm",  "Waterloo      -40 Fair      SW15",
        "Cedar Rapids   86 Thundersto Calm",  "Ottumwa        50           ",
        "Sioux City        No Report",
    };
    EXPECT_EQ(screen.m_rows, expected);
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "latestobs_reports");
    ExpectRowsAtTheirPlaces(frame, screen);
}

TEST_F(LatestObsScreen, ColumnsKeepApartAndRowsKeepToTheBox)
{
    // The same wind after weather texts of 4, 10, 12 and 6000 letters, and
    // a wild wind speed at the end of a row.
    Observe(*m_config.m_obsCities[0], 20.0, "Fair", 0, 0);
    Observe(*m_config.m_obsCities[1], 20.0, "FzRa/Sleet", 0, 0);
    Observe(*m_config.m_obsCities[2], 20.0, "Thunderstorm", 0, 0);
    Observe(*m_config.m_obsCities[3], 20.0, std::string(6000, 'W'), 0, 0);
    Observe(*m_config.m_obsCities[4], 20.0, "Fair", 1e9, 90);
    const size_t flushes = BatchFlushes();
    LatestObs92 screen;
    screen.Init(Renderer(), false);
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "latestobs_long_texts");
    EXPECT_EQ(BatchFlushes(), flushes) << "every row cut to the box";
    ExpectRowsAtTheirPlaces(frame, screen);

    // "Calm" stays where the header puts the wind after a short weather
    // text. After a text that fills the weather column it ends one
    // character further right, and the character before it is blank: the
    // weather never touches the wind.
    auto rightEdge = [&](int k) {
        for (int x = 639; x >= 300; --x)
            if (frame.Count(DefaultTextColor, x, 108 + 40 * k, x + 1, 140 + 40 * k) > 0)
                return x;
        return -1;
    };
    const float pitch = 16.0f + Segment::DataTextSpacing;
    const int calmRight = rightEdge(0);
    EXPECT_GT(calmRight, 300);
    const int gapLeft = static_cast<int>(70.0f + 28.0f * pitch) + 2;
    const int gapRight = static_cast<int>(70.0f + 29.0f * pitch) - 2;
    EXPECT_GT(frame.Count(DefaultTextColor, gapLeft, 108, gapRight, 140), 0) << "the C of Calm";
    for (int k = 1; k < 4; ++k)
    {
        EXPECT_NEAR(rightEdge(k), calmRight + pitch, 1.0) << k;
        EXPECT_EQ(frame.Count(DefaultTextColor, gapLeft, 108 + 40 * k, gapRight, 140 + 40 * k), 0) << k;
    }
    // No row leaves the blue box.
    EXPECT_EQ(frame.Count(DefaultTextColor, 589, 95, 640, 395), 0);
}

TEST_F(LatestObsScreen, AThreeDigitWindKeepsItsDigitsAfterAWeatherTextThatFillsItsColumn)
{
    // Hurricane and mountain-top winds: a two-letter direction and three
    // digits, the widest wind a row shows, after weather texts of 10 letters
    // and more.
    Observe(*m_config.m_obsCities[0], 26.0, "Heavy Rain", 100, 45);
    Observe(*m_config.m_obsCities[1], 27.0, "Thunderstorm", 134, 315);
    Observe(*m_config.m_obsCities[2], -20.0, "FzRa/Sleet", 150, 225);
    LatestObs92 screen;
    screen.Init(Renderer(), false);
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "latestobs_three_digit_winds");
    ExpectRowsAtTheirPlaces(frame, screen);
    const char* const winds[] = {"NE100", "NW134", "SW150"};
    const float pitch = 16.0f + Segment::DataTextSpacing;
    for (size_t k = 0; k < std::size(winds); ++k)
    {
        const std::string& shown = screen.m_table[k + 1].text;
        EXPECT_EQ(shown, screen.m_rows[k]) << "nothing of the row cut off";
        ASSERT_GE(shown.size(), 5u);
        EXPECT_EQ(shown.substr(shown.size() - 5), winds[k]);
        // The last digit drawn in its cell, the row's 33rd, inside the box.
        const int top = 108 + 40 * static_cast<int>(k);
        EXPECT_GT(frame.Count(DefaultTextColor, static_cast<int>(70.0f + 32.0f * pitch) + 1, top,
                              static_cast<int>(70.0f + 33.0f * pitch), top + 32),
                  0)
            << winds[k];
    }
    EXPECT_EQ(frame.Count(DefaultTextColor, 589, 95, 640, 395), 0);
}

TEST_F(LatestObsScreen, AsksForEveryObservationCityAndTheCurrentConditionsCities)
{
    LatestObs92 screen;
    DataSetCollection data;
    screen.CollectData(data);
    for (CityASOS* city : m_config.m_obsCities)
        EXPECT_EQ(data.count(&city->m_report), 1u);
    EXPECT_EQ(data.count(&m_config.m_ccPrimary.m_report), 1u);
    EXPECT_EQ(data.count(&m_config.m_ccBackup.m_report), 1u);
    EXPECT_EQ(data.size(), ObservationCityCount + 4);
}
