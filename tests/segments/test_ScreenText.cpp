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
