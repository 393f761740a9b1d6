// The regional icons' placement and culling arithmetic, and their icon table.
#include <climits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "segments/RegionalIconLayout.h"
#include "segments/RegionalIconTable.h"

using namespace regional_layout;

namespace
{

const IntRect MapWindow{0, 90, 640, 309};

} // namespace

TEST(RegionalIconLayout, AnchorIsTheMapPixelOnTheScreenLiftedAndNudged)
{
    struct Case
    {
        glm::ivec2 pixel, origin, offset, anchor;
    };
    const Case cases[] = {
        {{2500, 1400}, {2180, 1250}, {0, 0}, {320, 200}},
        {{2500, 1400}, {2180, 1250}, {-75, 75}, {245, 275}},
        {{100, 40}, {0, 0}, {0, 0}, {100, 90}},
        // A position off every map projects to the smallest int: the anchor
        // stays far off the screen instead of wrapping round onto it.
        {{INT_MIN, INT_MIN}, {4160, 2691}, {-75, -75}, {INT_MIN, INT_MIN}},
    };
    for (const Case& c : cases)
    {
        const glm::ivec2 anchor = IconAnchor(glm::vec2(0.0f, 90.0f), c.pixel, c.origin, c.offset);
        EXPECT_EQ(anchor.x, c.anchor.x) << c.pixel.x;
        EXPECT_EQ(anchor.y, c.anchor.y) << c.pixel.y;
    }
}

TEST(RegionalIconLayout, TextsCentreTheNameAndHangTheTemperatureBelowLeft)
{
    struct Case
    {
        glm::vec2 citySize, temperatureSize;
        glm::vec2 city, temperature;
        Box box;
    };
    const glm::vec2 anchor(100.0f, 100.0f);
    const Case cases[] = {
        // Picture reach (anchor - 5 + 75) beyond the name.
        {{40, 16}, {30, 20}, {80, 92}, {62, 112}, {62, 92, 108, 40}},
        // Odd sizes: halves truncated.
        {{41, 17}, {30, 20}, {80, 92}, {62, 112}, {62, 92, 108, 40}},
        // A long name reaches further than the picture; no temperature.
        {{200, 16}, {0, 0}, {0, 92}, {92, 112}, {0, 92, 204, 20}},
    };
    for (const Case& c : cases)
    {
        const IconTexts texts = LayOutTexts(anchor, glm::vec2(-5.0f, 6.0f), c.citySize, c.temperatureSize);
        EXPECT_EQ(texts.cityPosition, c.city) << c.citySize.x;
        EXPECT_EQ(texts.temperaturePosition, c.temperature) << c.citySize.x;
        EXPECT_FLOAT_EQ(texts.box.x, c.box.x);
        EXPECT_FLOAT_EQ(texts.box.y, c.box.y);
        EXPECT_FLOAT_EQ(texts.box.width, c.box.width);
        EXPECT_FLOAT_EQ(texts.box.height, c.box.height);
    }
}

TEST(RegionalIconLayout, TheBoxCoversTheWholePicture)
{
    struct Case
    {
        glm::vec2 pictureSize;
        Box box;
    };
    const glm::vec2 anchor(100.0f, 100.0f);
    const Case cases[] = {
        // No picture (a city without data): the texts' box.
        {{0, 0}, {62, 92, 108, 40}},
        // A picture at (95,106) reaching below the temperature and past the
        // assumed width.
        {{80, 60}, {62, 92, 113, 74}},
        // A small picture inside the texts' box changes nothing.
        {{20, 20}, {62, 92, 108, 40}},
    };
    for (const Case& c : cases)
    {
        const IconTexts texts =
            LayOutTexts(anchor, glm::vec2(-5.0f, 6.0f), glm::vec2(40, 16), glm::vec2(30, 20), c.pictureSize);
        EXPECT_FLOAT_EQ(texts.box.x, c.box.x) << c.pictureSize.x;
        EXPECT_FLOAT_EQ(texts.box.y, c.box.y) << c.pictureSize.x;
        EXPECT_FLOAT_EQ(texts.box.width, c.box.width) << c.pictureSize.x;
        EXPECT_FLOAT_EQ(texts.box.height, c.box.height) << c.pictureSize.x;
    }
}

TEST(RegionalIconLayout, OnlyABoxWhollyInsideTheMapWindowIsShown)
{
    struct Case
    {
        Box box;
        bool inside;
    };
    const Case cases[] = {
        {{0, 90, 640, 309}, true},      // exactly the window: edges included
        {{-1, 90, 100, 50}, false},     // one pixel left
        {{-0.5f, 90, 100, 50}, true},   // truncated towards zero: still x 0
        {{541, 90, 100, 50}, false},    // right edge at 641
        {{540, 90, 100, 50}, true},     // right edge at 640
        {{10, 89, 100, 50}, false},     // into the title area
        {{10, 349, 100, 50}, true},     // bottom at 399
        {{10, 350, 100, 50}, false},    // bottom at 400: over the lower line
        {{10, 100, 100, 1e12f}, false}, // far below, no overflow
        {{-1e12f, 100, 100, 50}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxInsideRect(c.box, MapWindow), c.inside) << c.box.x << "," << c.box.y;
}

TEST(RegionalIconTable, EveryNameOnceWithItsAnimationAndOffset)
{
    std::set<std::string> names;
    int animated = 0;
    for (const regional_icons::Row& row : regional_icons::Rows())
    {
        EXPECT_TRUE(names.insert(std::string(row.name)).second) << row.name;
        animated += row.animated;
        const glm::vec2 expected = row.name == "Fog"     ? glm::vec2(-5, 7)
                                   : row.name == "Windy" ? glm::vec2(-3, 12)
                                                         : glm::vec2(-5, 6);
        EXPECT_EQ(row.offset, expected) << row.name;
    }
    EXPECT_EQ(names.size(), 35u);
    EXPECT_EQ(regional_icons::Rows().front().name, "");
    EXPECT_EQ(animated, 20);
    for (const char* still : {"", "Clear0", "Snow", "Thunder", "ThunderSnow", "Windy"})
        EXPECT_EQ(names.count(still), 1u) << still;
}
