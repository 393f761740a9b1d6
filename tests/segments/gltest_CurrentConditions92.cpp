// The current-conditions screen under a real window: the preview, a report
// from a fixture, the backup city, the "No Report Available" form, a report
// whose icon the icon table lacks, the night picture and the trend mark,
// each checked where the layout places it; a condition of several lines, and
// every picture clear of a condition of one line. Frames are written as
// segments_currentconditions_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "segments/CurrentConditions92.h"
#include "support/Observations.h"
#include "support/ScreenGLTest.h"

using namespace ScreenTest;
using PresentationTest::MakeCurrent;
using PresentationTest::Name;

namespace
{

const std::string Deg(1, static_cast<char>(176));
// The shadow that the screen's texts are drawn with.
const RGBAColor TextShadow{20, 20, 20, 255};

// The longitude on the equator where the sun stands highest (hours = 12) or
// lowest (hours = 0) at this moment.
float LongitudeAtSolarHour(double hours)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double utcHours = std::fmod(std::chrono::duration<double>(now).count() / 3600.0, 24.0);
    double longitude = (hours - utcHours) * 15.0;
    longitude = std::fmod(longitude + 540.0, 360.0) - 180.0;
    return static_cast<float>(longitude);
}

// The texts of the table, in drawing order, that are not empty.
std::vector<std::string> Texts(const std::vector<ScreenText>& table)
{
    std::vector<std::string> texts;
    for (const ScreenText& row : table)
        if (!row.text.empty())
            texts.push_back(row.text);
    return texts;
}

class CurrentConditionsScreen : public ScreenGLTest
{
protected:
    void SetUp() override
    {
        ScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Name(m_config.m_ccPrimary, "Des Moines");
        m_config.m_ccPrimary.m_station.m_id = "KDSM";
        Name(m_config.m_ccBackup, "Ankeny");
        m_config.m_ccBackup.m_station.m_id = "KIKV";
    }

    // A whole report: 2 C, rain, a west wind with gusts, falling pressure.
    static void Observe(CityCC& city, const std::string& icon = "Rain")
    {
        WeatherReport& r = city.m_report;
        MakeCurrent(r);
        r.m_temperature = 2.0;
        r.m_dewpoint = -3.0;
        r.m_conditions = "Light Rain";
        r.m_icon = icon;
        r.m_pressure = "29.92";
        r.m_pressureTendency = "F";
        r.m_windSpeed = 12.0;
        r.m_windDirection = 270.0;
        r.m_windGust = 20.0;
        r.m_visibility = 2.5;
        r.m_ceiling = 2500;
    }

    // The screen as the simulation starts it, played for a second.
    Shot Show(CurrentConditions92& screen, bool preview, const std::string& name)
    {
        screen.Init(Renderer(), preview);
        Play(screen, 1.0);
        return Frame(screen, name);
    }

    // Pixels of the data colour in the blue box's right column and under the
    // title, where the values are.
    static int ValuePixels(const Shot& frame) { return frame.Count(DefaultTextColor, 330, 120, 600, 380); }
};

} // namespace

TEST_F(CurrentConditionsScreen, PreviewShowsTheSampleValuesAndAStillIcon)
{
    CurrentConditions92 screen;
    const Shot frame = Show(screen, true, "currentconditions_preview");
    EXPECT_EQ(screen.GetName(), "Current Conditions 9/92");
    // Neither city has a report: the backup stands in, as in a broadcast.
    EXPECT_EQ(screen.m_city, &m_config.m_ccBackup);
    EXPECT_FALSE(screen.m_hasData);
    EXPECT_EQ(Texts(screen.m_table),
              (std::vector<std::string>{"Fair", "Ankeny", "  72" + Deg, "Humidity:", "43", "%", "Pressure:",
                                        "30.10", "Wind:", "Calm", "S", "Dewpoint:", "  48", Deg, "Ceiling:",
                                        "Unlimited", "Visibility:", "  10", "mi."}));
    ExpectTableDrawn(frame, screen.m_table);
    // Title lines in the title colour from x 167.
    EXPECT_GT(frame.Count(Segment::TitleColor, 167, 23, 330, 80), 100);

    // The sample icon at (126,168), on its first frame: a preview does not animate.
    ASSERT_EQ(screen.m_iconName, "PartlyCloudy1");
    EXPECT_EQ(screen.m_icons["PartlyCloudy1"].m_anim.frame, 0);
    const Shot picture = ArchivePicture("CurrentConditionsIcons/PartlyCloudy1");
    const auto [same, opaque] = Matching(frame, 126, 168, picture, 0, 0, picture.width / 7, picture.height);
    EXPECT_GT(same, opaque * 8 / 10);
}

TEST_F(CurrentConditionsScreen, AReportFillsTheLayoutAndItsIconAnimates)
{
    Observe(m_config.m_ccPrimary);
    CurrentConditions92 screen;
    screen.Init(Renderer(), false);
    ASSERT_TRUE(screen.m_hasData);
    EXPECT_EQ(Texts(screen.m_table),
              (std::vector<std::string>{"Light Rain", "Des Moines", "  36" + Deg, "Humidity:", "  69", "%",
                                        "Pressure:", "29.92", "Wind Chill:", "27" + Deg, "Wind:", "W", "12",
                                        "Gusts to", "20", std::string(1, static_cast<char>(197)), "Dewpoint:",
                                        "  27", Deg, "Ceiling:", " 2500", "ft.", "Visibility:", " 2.5", "mi."}));
    Play(screen, 0.5);
    EXPECT_NE(screen.m_icons["Rain"].m_anim.frame, 0);
    const Shot frame = Frame(screen, "currentconditions_report");
    ExpectTableDrawn(frame, screen.m_table);

    // Right-aligned values end at their anchors: nothing of the data colour
    // right of the humidity value's edge before its "%" at 543.
    EXPECT_EQ(frame.Count(DefaultTextColor, 541, 132, 543, 160), 0);
    // The wind speed ends at 294; the gust value at 274.
    EXPECT_GT(frame.Count(DefaultTextColor, 270, 302, 295, 335), 0);
    EXPECT_EQ(frame.Count(DefaultTextColor, 296, 302, 330, 380), 0);
    // The condition is centred on x 178.
    const int left = frame.Count(DefaultTextColor, 52, 140, 178, 175);
    const int right = frame.Count(DefaultTextColor, 178, 140, 304, 175);
    EXPECT_NEAR(left, right, (left + right) / 5);
}

TEST_F(CurrentConditionsScreen, TheBackupCityStandsInForAnUnusablePrimary)
{
    m_config.m_ccPrimary.m_report.m_badData = true;
    Observe(m_config.m_ccBackup, "Cloudy");
    CurrentConditions92 screen;
    const Shot frame = Show(screen, false, "currentconditions_backup");
    EXPECT_EQ(screen.m_city, &m_config.m_ccBackup);
    ASSERT_TRUE(screen.m_hasData);
    EXPECT_EQ(screen.m_table[1].text, "Ankeny");
    EXPECT_GT(RowPixels(frame, screen.m_table[1]), 20);
    EXPECT_EQ(screen.m_iconName, "Cloudy");
}

TEST_F(CurrentConditionsScreen, WithoutAUsableReportOnlyNoReportAvailableShows)
{
    CurrentConditions92 screen;
    const Shot frame = Show(screen, false, "currentconditions_no_report");
    EXPECT_FALSE(screen.m_hasData);
    EXPECT_TRUE(screen.ShowsNoReport());
    EXPECT_TRUE(screen.m_iconName.empty());
    EXPECT_GT(frame.Count(DefaultTextColor, 176, 194, 470, 225), 200);
    EXPECT_EQ(frame.Count(DefaultTextColor, 52, 95, 600, 193), 0);
    EXPECT_EQ(frame.Count(DefaultTextColor, 52, 230, 600, 395), 0);
}

TEST_F(CurrentConditionsScreen, AnIconTheTableLacksShowsTheReportWithoutIconAndIsLogged)
{
    Observe(m_config.m_ccPrimary, "Hail");
    CurrentConditions92 screen;
    LogToMemory() = true;
    LogClearMemory();
    EXPECT_NO_THROW(screen.Init(Renderer(), false));
    const std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;
    bool logged = false;
    for (const std::string& line : lines)
        logged = logged || line.find("CC: no weather icon named \"Hail\"") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(screen.ShowsNoReport());
    EXPECT_TRUE(screen.m_iconName.empty());

    // The same texts as the report with a known icon, drawn where they belong.
    m_config.m_ccPrimary.m_report.m_icon = "Rain";
    CurrentConditions92 known;
    known.Init(Renderer(), false);
    m_config.m_ccPrimary.m_report.m_icon = "Hail";
    EXPECT_EQ(Texts(screen.m_table), Texts(known.m_table));
    const Shot frame = Frame(screen, "currentconditions_unknown_icon");
    ExpectTableDrawn(frame, screen.m_table);
    // No picture where the icons stand: only the condition's data-coloured
    // text and the blue box there, no icon colours.
    const Shot rain = ArchivePicture("CurrentConditionsIcons/Rain");
    const auto [same, opaque] = Matching(frame, 139, 165, rain, 0, 0, rain.width / 7, rain.height);
    EXPECT_LT(same, opaque / 4);
}

TEST_F(CurrentConditionsScreen, AtNightTheNightPictureAndClearStaysClear)
{
    struct Case
    {
        double solarHour;
        std::string icon;
        std::string line;
    };
    for (const Case& c : {Case{0.0, "Clear0", "Clear"}, Case{12.0, "Clear1", "Sunny"}})
    {
        Observe(m_config.m_ccPrimary, "Clear1");
        m_config.m_ccPrimary.m_report.m_conditions = "Clear";
        m_config.m_ccPrimary.m_longLat = glm::vec2(LongitudeAtSolarHour(c.solarHour), 0.0f);
        CurrentConditions92 screen;
        const Shot frame = Show(screen, false, "currentconditions_" + c.line);
        EXPECT_EQ(screen.m_iconName, c.icon);
        EXPECT_EQ(screen.m_icons[c.icon].m_picture, "CurrentConditionsIcons/" + c.icon);
        EXPECT_EQ(screen.m_conditionLines, std::vector<std::string>{c.line});
        const glm::vec2 at = screen.m_icons[c.icon].m_position;
        const Shot picture = ArchivePicture("CurrentConditionsIcons/" + c.icon);
        const int frameWidth = c.icon == "Clear1" ? picture.width / 7 : picture.width;
        const int shown = c.icon == "Clear1" ? screen.m_icons[c.icon].m_anim.frame : 0;
        const auto [same, opaque] = Matching(frame, static_cast<int>(at.x), static_cast<int>(at.y), picture,
                                             frameWidth * shown, 0, frameWidth, picture.height);
        EXPECT_GT(same, opaque * 8 / 10) << c.icon;
    }
}

TEST_F(CurrentConditionsScreen, TheTrendMarkFollowsThePressure)
{
    struct Case
    {
        std::string trend;
        std::string mark;
        float gap; // from the right end of the pressure value
    };
    const Case cases[] = {
        {"R", std::string(1, static_cast<char>(196)), 3.0f},
        {"S", "S", 5.0f},
        {"F", std::string(1, static_cast<char>(197)), 3.0f},
    };
    for (const Case& c : cases)
    {
        Observe(m_config.m_ccPrimary);
        m_config.m_ccPrimary.m_report.m_pressureTendency = c.trend;
        CurrentConditions92 screen;
        screen.Init(Renderer(), false);
        const ScreenText* value = nullptr;
        const ScreenText* mark = nullptr;
        for (const ScreenText& row : screen.m_table)
        {
            if (row.text == "29.92")
                value = &row;
            if (row.text == c.mark && row.color == Segment::TitleColor)
                mark = &row;
        }
        ASSERT_NE(value, nullptr);
        ASSERT_NE(mark, nullptr) << c.trend;
        EXPECT_EQ(value->position, glm::vec2(459.0f, 300.0f));
        const float valueEnd = value->position.x + value->font->GetStringWidth(value->text, value->spacing);
        EXPECT_FLOAT_EQ(mark->position.x, valueEnd + c.gap) << c.trend;
        EXPECT_EQ(mark->position.y, 300.0f);
        const Shot frame = Frame(screen, c.trend == "R" ? "currentconditions_trend_rising" : "");
        EXPECT_GT(RowPixels(frame, *mark), 5) << c.trend;
        EXPECT_EQ(frame.Count(Segment::TitleColor, 440, 295, static_cast<int>(valueEnd), 330), 0) << c.trend;
    }
}

TEST_F(CurrentConditionsScreen, AConditionThatWrapsShowsEveryWordClearOfTheIconAndTheOtherTexts)
{
    // Long conditions of real reports, each with the icon it comes with, the
    // tallest pictures (SleetIce, FreezingRain) and one of three lines among
    // them. Against the same report with a one-line condition, the
    // temperature above, the wind lines below and the right column must be
    // the same pixels, and no text may reach into the icon, which shows its
    // whole picture (drawn smaller where the room is lower than it).
    struct Case
    {
        const char* icon;
        const char* condition;
        const char* file;
    };
    const Case cases[] = {
        {"Thunder", "Thunder in the Vicinity", "wrapped_thunder_vicinity"},
        {"SleetIce", "Light Freezing Rain and Sleet", "wrapped_freezing_rain_sleet"},
        {"TStorm", "Thunderstorm Heavy Rain", "wrapped_thunderstorm_heavy_rain"},
        {"FreezingRain", "Light Freezing Rain Fog/Mist", "wrapped_freezing_rain_mist"},
        {"TStorm", "Thunderstorm Light Rain Fog/Mist", "wrapped_thunderstorm_rain_mist"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.condition);
        Observe(m_config.m_ccPrimary, c.icon);
        m_config.m_ccPrimary.m_report.m_conditions = c.condition;
        CurrentConditions92 screen;
        screen.Init(Renderer(), false);
        const Shot frame = Frame(screen, std::string("currentconditions_") + c.file);
        ExpectTableDrawn(frame, screen.m_table);

        // Every word, in order, each line inside the left column's 243 px.
        std::string shown;
        for (size_t i = 0; i < screen.m_conditionLines.size(); ++i)
        {
            const ScreenText& row = screen.m_table[i];
            EXPECT_EQ(row.text, screen.m_conditionLines[i]);
            const glm::vec2 origin = TextOrigin(row);
            EXPECT_GE(origin.x, 56.0f) << row.text;
            EXPECT_LE(origin.x + row.font->GetStringWidth(row.text, row.spacing), 300.0f) << row.text;
            shown += (i == 0 ? "" : " ") + row.text;
        }
        EXPECT_EQ(shown, c.condition);

        m_config.m_ccPrimary.m_report.m_conditions = "Rain";
        CurrentConditions92 plain;
        plain.Init(Renderer(), false);
        const Shot expected = Frame(plain);
        auto sameArea = [&](int x0, int y0, int x1, int y1) {
            int differing = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    differing += !(frame.At(x, y) == expected.At(x, y));
            return differing;
        };
        EXPECT_EQ(sameArea(52, 88, 330, 134), 0) << "temperature";
        EXPECT_EQ(sameArea(52, 307, 330, 398), 0) << "wind and gusts";
        EXPECT_EQ(sameArea(330, 88, 588, 398), 0) << "right column";

        // The icon under the lines: where it is drawn, no pixel of a text or
        // of a text's shadow, and its picture whole (smaller where the room
        // is lower than the picture).
        ASSERT_FALSE(screen.m_iconName.empty());
        WeatherIcon& icon = screen.m_icons[screen.m_iconName];
        const Shot picture = ArchivePicture(icon.m_picture);
        const glm::vec2 size = icon.GetSize();
        const float scale = icon.m_drawScale;
        const glm::vec2 at = icon.m_position + screen.m_iconOffset + glm::vec2(0.0f, size.y * (1.0f - scale));
        const int x0 = static_cast<int>(at.x);
        const int y0 = static_cast<int>(at.y);
        const int x1 = static_cast<int>(std::ceil(at.x + size.x * scale));
        const int y1 = static_cast<int>(std::ceil(at.y + size.y * scale));
        EXPECT_GT(y0, static_cast<int>(screen.m_table[screen.m_conditionLines.size() - 1].position.y) + 36);
        EXPECT_LE(y1, 307);
        EXPECT_EQ(picture.Count(DefaultTextColor, 0, 0, picture.width, picture.height), 0);
        EXPECT_EQ(picture.Count(TextShadow, 0, 0, picture.width, picture.height), 0);
        EXPECT_EQ(frame.Count(DefaultTextColor, x0, y0, x1, y1), 0) << c.icon;
        EXPECT_EQ(frame.Count(TextShadow, x0, y0, x1, y1), 0) << c.icon;
        const auto [same, opaque] =
            Matching(frame, x0, y0, picture, 0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
        if (scale == 1.0f)
            EXPECT_EQ(same, opaque) << c.icon;
        else
        {
            EXPECT_GE(scale, GraphicalCurrentConditions::SmallestIconScale) << c.icon;
            m_config.m_ccPrimary.m_report.m_conditions = c.condition;
            m_config.m_ccPrimary.m_report.m_icon.clear();
            CurrentConditions92 bare;
            bare.Init(Renderer(), false);
            const Shot without = Frame(bare);
            int drawn = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    drawn += !(frame.At(x, y) == without.At(x, y));
            EXPECT_GT(drawn, opaque * scale * scale * 0.9f) << c.icon;
        }
    }
}

TEST_F(CurrentConditionsScreen, AOneLineConditionKeepsClearOfEveryPicture)
{
    // Every picture of the icon table at its own place under a condition of
    // one line: one that reports send with it (the sample data server's,
    // where that is one line), and one as wide as a line gets, with letters
    // that reach below it. No pixel of any text or its shadow lies on or
    // beside a pixel that any frame of the picture covers. The frames under
    // the wide line are written as
    // segments_currentconditions_one_line_<icon>.png.
    const std::map<std::string, std::string> paired = {
        {"BlowSnow", "Blowing Snow"}, {"Clear0", "Clear"}, {"Clear1", "Fair"}, {"Cloudy", "Cloudy"}, {"Fog", "Fog"},
        {"FreezingRain", "Freezing Rain"}, {"Haze0", "Haze"}, {"Haze1", "Haze"}, {"Mix", "Wintry Mix"},
        {"MostlyCloudy0", "Mostly Cloudy"}, {"MostlyCloudy1", "Mostly Cloudy"}, {"PartlyCloudy0", "Partly Cloudy"},
        {"PartlyCloudy1", "Partly Cloudy"}, {"Rain", "Light Rain"}, {"RainSnow", "Rain and Snow"},
        {"Showers", "Rain Shower"}, {"Sleet", "Sleet"}, {"SleetIce", "Freezing Rain"},
        {"SleetRain", "Rain and Sleet"}, {"SleetSnow", "Sleet and Snow"}, {"Snow", "Light Snow"},
        {"SnowIce", "Freezing Rain"}, {"SnowShowers", "Snow Shower"}, {"TStorm", "Thunderstorm"},
        {"Thunder", "Thunder"}, {"ThunderSnow", "Thundersnow"}, {"WindySnow", "Snow and Wind"},
    };
    const std::string wide = "Freezing Spray";
    m_config.m_ccPrimary.m_longLat = glm::vec2(LongitudeAtSolarHour(12.0), 0.0f);
    CurrentConditions92 table;
    Observe(m_config.m_ccPrimary);
    table.Init(Renderer(), false);
    ASSERT_EQ(table.m_icons.size(), paired.size());
    for (const auto& row : table.m_icons)
    {
        const std::string& name = row.first;
        ASSERT_EQ(paired.count(name), 1u) << name;
        for (const std::string& condition : {paired.at(name), wide})
        {
            SCOPED_TRACE(name + " under \"" + condition + "\"");
            Observe(m_config.m_ccPrimary, name);
            m_config.m_ccPrimary.m_report.m_conditions = condition;
            CurrentConditions92 screen;
            screen.Init(Renderer(), false);
            ASSERT_EQ(screen.m_iconName, name);
            ASSERT_EQ(screen.m_conditionLines.size(), 1u);
            EXPECT_EQ(screen.m_iconOffset, glm::vec2(0.0f));
            if (condition == wide)
            {
                // Across every picture's columns (x 109 to 247).
                const ScreenText& line = screen.m_table[0];
                const float left = TextOrigin(line).x;
                EXPECT_LE(left, 109.0f);
                EXPECT_GE(left + line.font->GetStringWidth(line.text, line.spacing), 247.0f);
            }
            Frame(screen, condition == wide ? "currentconditions_one_line_" + name : "");
            const Shot texts = Read(Segment::TextTexture);

            // Where the picture's frames cover, at the table's position.
            WeatherIcon& icon = screen.m_icons[name];
            const Shot strip = ArchivePicture(icon.m_picture);
            const int frameWidth = static_cast<int>(icon.GetSize().x);
            const glm::ivec2 at(icon.m_position);
            std::vector<bool> covered(640 * 480, false);
            for (int y = 0; y < strip.height; ++y)
                for (int x = 0; x < strip.width; ++x)
                    if (strip.At(x, y).a != 0)
                        covered[size_t(at.y + y) * 640 + at.x + x % frameWidth] = true;
            int touching = 0;
            for (int y = 1; y < 479; ++y)
                for (int x = 1; x < 639; ++x)
                {
                    if (texts.At(x, y).a == 0)
                        continue;
                    bool near = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            near = near || covered[size_t(y + dy) * 640 + x + dx];
                    touching += near;
                }
            EXPECT_EQ(touching, 0);
        }
    }
}

TEST_F(CurrentConditionsScreen, ServerTextsOfThousandsOfLettersKeepToTheirBoxes)
{
    Observe(m_config.m_ccPrimary);
    WeatherReport& report = m_config.m_ccPrimary.m_report;
    std::string words;
    while (words.size() < 6000)
        words += "Thunderstorms ";
    report.m_conditions = words;
    report.m_pressure = std::string(6000, '9');
    report.m_pressureTendency = std::string(6000, 'R');
    const size_t flushes = BatchFlushes();
    CurrentConditions92 screen;
    ASSERT_NO_THROW(screen.Init(Renderer(), false));
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "currentconditions_long_texts");
    EXPECT_EQ(BatchFlushes(), flushes) << "every text cut to its box";
    ExpectTableDrawn(frame, screen.m_table);

    const ScreenText* value = nullptr;
    const ScreenText* mark = nullptr;
    for (const ScreenText& row : screen.m_table)
    {
        if (row.text.find('9') == 0)
            value = &row;
        if (!row.text.empty() && row.text[0] == static_cast<char>(196))
            mark = &row;
    }
    ASSERT_NE(value, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_LE(value->font->GetStringWidth(value->text, value->spacing), 100.0f);
    EXPECT_LE(mark->position.x + mark->font->GetStringWidth(mark->text, mark->spacing), 584.0f);
    // Nothing of the pressure line past the blue box's right edge.
    EXPECT_EQ(frame.Count(DefaultTextColor, 589, 295, 640, 335), 0);
    EXPECT_EQ(frame.Count(Segment::TitleColor, 589, 295, 640, 335), 0);
}
