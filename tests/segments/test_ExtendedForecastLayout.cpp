// The extended forecast's tables without a window: day names, condition
// lines, the texts of a day box and where they stand, the icon table against
// the archive's pictures, and the preview's sample days.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/SpriteFont.h"
#include "foundation/DataManager.h"
#include "segments/ExtendedForecastLayout.h"
#include "support/ForecastDay.h"

using namespace ExtendedForecastLayout;
using SegmentsTest::ForecastDay;

namespace
{

// Opens the archive once for the whole suite and loads both box fonts into statics shared by its
// tests. TearDownTestSuite closes the archive afterwards.
class ExtendedForecastBoxLayout : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string error = DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/");
        // On an error the fonts are never loaded, since the assertion returns before the
        // LoadGlyphs calls.
        ASSERT_EQ(error, "");
        s_text.LoadGlyphs(DataManager::GetFont(TextFontName));
        s_value.LoadGlyphs(DataManager::GetFont(ValueFontName));
    }

    static void TearDownTestSuite() { DataManager::Close(); }

    // Returns the first text with exactly that string, or nullptr if there is none. The pointer
    // points into the vector and is valid only while the vector lives.
    static const BoxText* Find(const std::vector<BoxText>& texts, const std::string& text)
    {
        const auto found =
            std::find_if(texts.begin(), texts.end(), [&](const BoxText& box) { return box.line.text == text; });
        return found == texts.end() ? nullptr : &*found;
    }

    static inline Quorin::SpriteFont s_text;
    static inline Quorin::SpriteFont s_value;
};

} // namespace

// The first three characters are kept and uppercased; shorter names are kept whole and an empty
// name stays empty. The multibyte cases show that characters are counted, not bytes, so no
// character is ever cut in half.
TEST(ExtendedForecastTexts, DayNames)
{
    const struct
    {
        const char* day;
        const char* shown;
    } cases[] = {{"Thursday", "THU"}, {"Sat", "SAT"}, {"monday", "MON"}, {"Tu", "TU"}, {"", ""},
                 // Three characters, not three bytes: never half of one.
                 {"Mi\xC3\xA9rcoles", "MI\xC3\x89"}, {"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\x89"}};
    for (const auto& c : cases)
        EXPECT_EQ(DayName(c.day), c.shown) << c.day;
}

TEST(ExtendedForecastTexts, ConditionLines)
{
    const struct
    {
        const char* forecast;
        std::vector<std::string> lines;
    } cases[] = {
        {"Partly Cloudy", {"Partly", "Cloudy"}},
        {"Sunny", {"Sunny"}},
        {"  Rain  ", {"Rain"}},
        // Four lines wrapped, two shown.
        {"Chance of Rain and Snow Showers Late", {"Chance of", "Rain and"}},
        {"Thunderstorms", {"Thundersto", "rms"}},
        {"", {}},
        // Ten columns of characters as the font draws them, not bytes.
        {"\xE2\x80\x9CSunny\xE2\x80\x9D", {"\xE2\x80\x9CSunny\xE2\x80\x9D"}},
        {"Snow\xE2\x80\xA6Heavy", {"Snow\xE2\x80\xA6", "Heavy"}},
        {"Rain\xE2\x80\x93Snow Mix", {"Rain\xE2\x80\x93Snow", "Mix"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConditionLinesOf(c.forecast), c.lines) << c.forecast;
}

TEST_F(ExtendedForecastBoxLayout, TextsOfADayStandAtTheirAnchors)
{
    const WeatherForecast::ForecastInfo day = ForecastDay("Thursday", "Rain", "Partly Cloudy", "55", "100");
    // An empty error string adds no error text. The result lists the day name, the condition
    // lines, the two values, then the Hi and Lo labels.
    const std::vector<BoxText> texts = LayOutBox(&day, "", s_text, s_value);

    const struct
    {
        const char* text;
        BoxFont font;
        float left; // < 0: right- or centre-aligned, checked below
        float y;
        RGBAColor color;
        float spacing;
    } expected[] = {
        {"THU", BoxFont::Text, 62.0f, 3.0f, TitleColor, 0.0f},
        {"Partly", BoxFont::Text, -1.0f, 140.0f, BodyColor, -0.238f},
        {"Cloudy", BoxFont::Text, -1.0f, 180.0f, BodyColor, -0.238f},
        {"100", BoxFont::Value, -1.0f, 248.0f, BodyColor, -0.45f},
        {"55", BoxFont::Value, -1.0f, 248.0f, BodyColor, -0.45f},
        {"Hi", BoxFont::Text, 111.0f, 213.0f, TitleColor, -2.618f},
        {"Lo", BoxFont::Text, 34.0f, 213.0f, LowLabelColor, -2.618f},
    };
    // The count must match exactly, and the order is checked by index. The "100" value ends under
    // Hi and the "55" value ends under Lo.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(texts[i].line.text, expected[i].text);
        EXPECT_EQ(texts[i].font, expected[i].font);
        EXPECT_EQ(texts[i].line.position.y, expected[i].y);
        EXPECT_EQ(texts[i].line.color, expected[i].color);
        EXPECT_FLOAT_EQ(texts[i].line.spacing, expected[i].spacing);
        if (expected[i].left >= 0.0f)
        {
            EXPECT_EQ(texts[i].line.position.x, expected[i].left);
        }
    }
    // Condition lines centred on x 85, measured with their spacing (half
    // widths rounded, so that glyphs stand on whole pixels).
    for (const char* line : {"Partly", "Cloudy"})
    {
        const BoxText* text = Find(texts, line);
        ASSERT_NE(text, nullptr);
        // Both lines are centred on x 85 using the half-width at their own spacing of -0.238.
        EXPECT_FLOAT_EQ(text->line.position.x + s_text.GetHalfStringWidth(line, -0.238f), 85.0f) << line;
    }
    // Values end at 144 and 69, measured without letter spacing: three
    // digits keep their right edge.
    EXPECT_FLOAT_EQ(Find(texts, "100")->line.position.x + s_value.GetStringWidth("100", 0.0f), 144.0f);
    EXPECT_FLOAT_EQ(Find(texts, "55")->line.position.x + s_value.GetStringWidth("55", 0.0f), 69.0f);
}

TEST_F(ExtendedForecastBoxLayout, ABoxWithoutADayShowsOnlyTheLabels)
{
    // Without a day only the labels remain, and the given icon error text is dropped as well.
    const std::vector<BoxText> texts = LayOutBox(nullptr, IconErrorText, s_text, s_value);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].line.text, "Hi");
    EXPECT_EQ(texts[1].line.text, "Lo");
}

TEST_F(ExtendedForecastBoxLayout, AnIconErrorTakesTheIconsPlace)
{
    const WeatherForecast::ForecastInfo day = ForecastDay("Friday", "Rain", "Rain", "40", "50");
    const std::vector<BoxText> texts = LayOutBox(&day, IconErrorText, s_text, s_value);
    const BoxText* error = Find(texts, IconErrorText);
    ASSERT_NE(error, nullptr);
    // Between the day name and the condition lines, centred like them.
    EXPECT_EQ(error->line.position.y, 75.0f);
    EXPECT_FLOAT_EQ(error->line.position.x + s_text.GetHalfStringWidth(IconErrorText, -0.238f), 85.0f);
    EXPECT_EQ(error->line.color, BodyColor);
    EXPECT_EQ(Find(LayOutBox(&day, "", s_text, s_value), IconErrorText), nullptr);
}

TEST_F(ExtendedForecastBoxLayout, EveryIconShowsAPictureTheArchiveShips)
{
    std::set<std::string> archive;
    for (const std::string& name : DataManager::BuildNameList())
        archive.insert(name);

    // WindySnow and WindySunny have no picture in the archive and are drawn with Snow and Windy
    // instead.
    const WeatherIconSubstitutes& substitutes = IconSubstitutes();
    EXPECT_EQ(substitutes.at("WindySnow"), "Snow");
    EXPECT_EQ(substitutes.at("WindySunny"), "Windy");
    // The archive's name list stays as it is: the two have no picture of their own.
    EXPECT_EQ(archive.count("ExtendedIcons/9209/WindySnow"), 0u);
    EXPECT_EQ(archive.count("ExtendedIcons/9209/WindySunny"), 0u);

    // There are 24 entries. Each shown name must exist in the archive under IconFolder and in the
    // table, with the entry's draw offset.
    EXPECT_EQ(IconEntries().size(), 24u);
    const WeatherIconTable table = BuildIconTable();
    for (const IconEntry& entry : IconEntries())
    {
        const auto substitute = substitutes.find(entry.name);
        const std::string shown = substitute == substitutes.end() ? entry.name : substitute->second;
        EXPECT_EQ(archive.count(IconFolder + shown), 1u) << entry.name;
        ASSERT_EQ(table.count(shown), 1u) << entry.name;
        // A substitute stands where the name it replaces would have stood.
        EXPECT_EQ(table.at(shown).m_drawOffset, entry.offset) << entry.name;
    }
    // Rain is set to play and Cloudy is not. Clear0 has no entry in the table.
    EXPECT_TRUE(table.at("Rain").m_playing);
    EXPECT_EQ(table.at("Rain").m_drawOffset, glm::vec2(40.0f, 50.0f));
    EXPECT_FALSE(table.at("Cloudy").m_playing);
    // Day pictures only.
    EXPECT_EQ(table.count("Clear0"), 0u);
}

TEST(ExtendedForecastTexts, PreviewShowsTheDaysAfterTomorrow)
{
    // Tuesday 5 March 2024, late in the evening.
    const std::vector<WeatherForecast::ForecastInfo> days = SampleDays(DateTime(2024, 3, 5, 23, 30, 0));
    ASSERT_EQ(days.size(), 3u);
    const struct
    {
        const char* day;
        const char* high;
        const char* low;
        const char* image;
        const char* forecast;
    } expected[] = {
        {"Thursday", "75", "55", "Clear1", "Sunny"},
        {"Friday", "72", "58", "PartlyCloudy1", "Partly Cloudy"},
        {"Saturday", "78", "62", "Clear1", "Sunny"},
    };
    for (size_t k = 0; k < days.size(); ++k)
    {
        EXPECT_EQ(days[k].Day, expected[k].day);
        EXPECT_EQ(days[k].High, expected[k].high);
        EXPECT_EQ(days[k].Low, expected[k].low);
        EXPECT_EQ(days[k].Image, expected[k].image);
        EXPECT_EQ(days[k].Forecast, expected[k].forecast);
    }
}
