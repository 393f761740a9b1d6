// Where the rows of a screen's text table begin, by their alignment.
#include <gtest/gtest.h>

#include "segments/ScreenText.h"
#include "support/TestFont.h"

TEST(ScreenText, RowsBeginByTheirAlignment)
{
    // Glyphs 10 px wide, blanks 5.
    Quorin::SpriteFont font;
    PresentationTest::LoadMetricsFont(font);
    const float width = font.GetStringWidth("12", 0.0f);
    const float spaced = font.GetStringWidth("  12", -1.0f);
    ASSERT_GT(width, 0.0f);

    struct Case
    {
        ScreenText row;
        glm::vec2 origin;
    };
    const Case cases[] = {
        {{"12", {100, 50}, &font, 0.0f, DefaultTextColor, TextAlign::Left}, {100, 50}},
        {{"12", {100, 50}, &font, 0.0f, DefaultTextColor, TextAlign::Right}, {100 - width, 50}},
        // Leading blanks count: the glyphs still end at the right edge.
        {{"  12", {540, 132}, &font, -1.0f, DefaultTextColor, TextAlign::Right}, {540 - spaced, 132}},
        {{"12", {178, 140}, &font, 0.0f, DefaultTextColor, TextAlign::Centre},
         {178 - font.GetHalfStringWidth("12", 0.0f), 140}},
        // Without a font a row is not placed (and not drawn).
        {{"12", {100, 50}, nullptr, 0.0f, DefaultTextColor, TextAlign::Right}, {100, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOrigin(c.row), c.origin) << c.row.text << " " << static_cast<int>(c.row.align);
}

TEST(ScreenText, TextsAreCutToTheirRoom)
{
    // Glyphs 10 px wide, blanks 5.
    Quorin::SpriteFont font;
    PresentationTest::LoadMetricsFont(font);
    struct Case
    {
        std::string text;
        float spacing;
        float width;
        std::string fitted;
        std::string words;
    };
    const std::string huge(6000, 'W');
    const Case cases[] = {
        {"Tonight", 0.0f, 1000.0f, "Tonight", "Tonight"},
        {"", 0.0f, 50.0f, "", ""},
        {"ABCDEF", 0.0f, 0.0f, "", ""},
        {huge, 0.0f, 100.0f, std::string(10, 'W'), std::string(10, 'W')},
        {"For Wednesday Night", 0.0f, 100.0f, "For Wednes", "For"},
        {"For Wednesday Night", 0.0f, 150.0f, "For Wednesday Ni", "For Wednesday"},
        {"For Wednesday Night", 0.0f, 135.0f, "For Wednesday ", "For Wednesday"},
        // The letter spacing is measured as drawn: 2 px more per letter.
        {"ABCDEF", 2.0f, 40.0f, "ABC", "ABC"},
        // A character of two bytes goes whole or not at all (the blank of 20
        // of a character with no plain form).
        {"AB\xC3\x97\xC3\x97", 0.0f, 45.0f, "AB\xC3\x97", "AB\xC3\x97"},
        {"AB\xC3\x97", 0.0f, 30.0f, "AB", "AB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 20) + " " + std::to_string(c.width));
        const std::string fitted = FitToWidth(font, c.text, c.spacing, c.width);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_LE(font.GetStringWidth(fitted, c.spacing), c.width);
        EXPECT_GT(font.GetStringWidth(c.text.substr(0, fitted.size() + 1), c.spacing),
                  fitted.size() < c.text.size() ? c.width : -1.0f);
        EXPECT_EQ(FitWordsToWidth(font, c.text, c.spacing, c.width), c.words);
    }
    // So do the three dots that an ellipsis is drawn as.
    EXPECT_EQ(FitToWidth(font, "AB\xE2\x80\xA6", 0.0f, 45.0f), "AB");
    EXPECT_EQ(FitToWidth(font, "AB\xE2\x80\xA6", 0.0f, 50.0f), "AB\xE2\x80\xA6");
}
