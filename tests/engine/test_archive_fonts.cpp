// The seven bitmap fonts of the archive (assets/fonts, made by
// tools/assets/make_fonts.py), read through the program's own font reader:
// character sets, fixed pitches, the margins that the outline and shadows
// need, and whether the texts that the screens draw fit their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/GLTexture.h"
#include "engine/SpriteFont.h"
#include "foundation/Assets.h"

using namespace Quorin;

namespace
{

const std::string FontDir = std::string(ZEPHRA_SOURCE_DIR) + "/assets/fonts/";

// The letter spacings that the screens use.
constexpr float DataSpacing = -0.582f;      // body text of the data screens
constexpr float LineSpacing = -0.5862069f;  // lower display line
constexpr float CrawlSpacing = -1.0f;       // ad crawl
constexpr float ClockSpacing = -0.7f;

const char Degree = static_cast<char>(176);
const char Rising = static_cast<char>(196);
const char Falling = static_cast<char>(197);

SharedBytes ReadFile(const std::string& path)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!::ReadFile(path, *bytes))
        return nullptr;
    return bytes;
}

// One font as the archive holds it: its picture and glyph table, read with
// SpriteFont::LoadGlyphs, and the picture decoded for looking at the ink.
struct ArchiveFont
{
    FontAsset asset;
    SpriteFont font;
    DecodedPicture picture;

    bool Ink(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= static_cast<int>(picture.width) ||
            y >= static_cast<int>(picture.height))
            return false;
        return picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4 + 3] != 0;
    }
};

struct InkBox
{
    bool any = false;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN; // inclusive, in rect
};

const ArchiveFont& Font(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<ArchiveFont>> cache;
    auto& slot = cache[name];
    if (!slot)
    {
        slot = std::make_unique<ArchiveFont>();
        FontAsset& asset = slot->asset;
        asset.name = name;
        asset.picture = ReadFile(FontDir + name + ".png");
        asset.glyphTable = ReadFile(FontDir + name + "-bin.bin");
        if (asset.picture && asset.glyphTable)
        {
            asset.pictureSize = asset.picture->size();
            asset.glyphTableSize = asset.glyphTable->size();
            slot->font.LoadGlyphs(asset);
            DecodePNG(asset.picture->data(), asset.picture->size(), 0, 0, slot->picture);
        }
    }
    return *slot;
}

InkBox InkOf(const ArchiveFont& f, const FontGlyph& g)
{
    InkBox box;
    for (int y = 0; y < static_cast<int>(g.height); ++y)
        for (int x = 0; x < static_cast<int>(g.width); ++x)
            if (f.Ink(static_cast<int>(g.atlasX) + x, static_cast<int>(g.atlasY) + y))
            {
                box.any = true;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Ink rows of a character relative to the pen's y: (first, last).
std::pair<int, int> InkRows(const std::string& font, char c)
{
    const ArchiveFont& f = Font(font);
    const FontGlyph* g = f.font.GetGlyph(c);
    EXPECT_NE(g, nullptr) << font << " has no '" << c << "'";
    if (!g)
        return {0, 0};
    InkBox ink = InkOf(f, *g);
    return {static_cast<int>(g->yOffset) + ink.top, static_cast<int>(g->yOffset) + ink.bottom};
}

// Lowest ink row of any glyph of the font relative to the pen (descenders).
int LowestInk(const std::string& font)
{
    const ArchiveFont& f = Font(font);
    int lowest = INT_MIN;
    for (const auto& [code, g] : f.font.GetGlyphs())
    {
        InkBox ink = InkOf(f, g);
        if (ink.any)
            lowest = std::max(lowest, static_cast<int>(g.yOffset) + ink.bottom);
    }
    return lowest;
}

float Width(const std::string& font, const std::string& text, float spacing)
{
    return Font(font).font.GetStringWidth(text, spacing);
}

std::set<int32_t> Codes(const std::string& chars)
{
    std::set<int32_t> codes;
    for (char c : chars)
        codes.insert(static_cast<int32_t>(static_cast<signed char>(c)));
    return codes;
}

std::string Printable()
{
    std::string s;
    for (int c = 32; c < 127; ++c)
        s += static_cast<char>(c);
    return s;
}

const std::vector<std::string> AllFonts = {
    "tarnixa", "tarnixsmalla", "tarnixp", "tarnixnumbersa", "tarnixextendede", "tarnixlargee",
    "tarnixlargecompressednumbersa"};

} // namespace

TEST(ArchiveFonts, EveryFontHasItsCharacterSet)
{
    const std::string text = Printable() + Degree;
    const std::map<std::string, std::string> expected = {
        {"tarnixa", text},
        {"tarnixsmalla", text},
        {"tarnixp", text + Rising + Falling},
        {"tarnixnumbersa", "0123456789 -."},
        {"tarnixextendede", text},
        {"tarnixlargee", text},
        {"tarnixlargecompressednumbersa", "0123456789-"},
    };
    for (const auto& [name, chars] : expected)
    {
        SCOPED_TRACE(name);
        const ArchiveFont& f = Font(name);
        ASSERT_TRUE(f.asset.picture) << "missing " << FontDir << name << ".png";
        ASSERT_TRUE(f.asset.glyphTable) << "missing " << FontDir << name << "-bin.bin";
        ASSERT_GT(f.picture.width, 0u) << "picture does not decode";
        EXPECT_EQ(f.asset.glyphTableSize % SpriteFont::GlyphRecordSize, 0u);
        // One record per character: no duplicates for the reader to skip.
        EXPECT_EQ(f.asset.glyphTableSize / SpriteFont::GlyphRecordSize, chars.size());
        std::set<int32_t> have;
        for (const auto& entry : f.font.GetGlyphs())
            have.insert(entry.first);
        EXPECT_EQ(have, Codes(chars));
        // Bytes above 127 are looked up as negative codes.
        if (chars.find(Degree) != std::string::npos)
        {
            EXPECT_EQ(have.count(-80), 1u);
        }
    }
}

TEST(ArchiveFonts, GlyphRectanglesLeaveRoomForOutlineAndShadows)
{
    for (const std::string& name : AllFonts)
    {
        SCOPED_TRACE(name);
        const ArchiveFont& f = Font(name);
        ASSERT_GT(f.picture.width, 0u);
        std::vector<std::pair<int32_t, FontGlyph>> glyphs(f.font.GetGlyphs().begin(),
                                                          f.font.GetGlyphs().end());
        std::vector<bool> covered(static_cast<size_t>(f.picture.width) * f.picture.height, false);
        for (const auto& [code, g] : glyphs)
        {
            SCOPED_TRACE("code " + std::to_string(code));
            const int x = static_cast<int>(g.atlasX), y = static_cast<int>(g.atlasY);
            const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
            // Six pixels to the picture's edges, so that the title shadow
            // and the widened source rectangle never reach past it.
            EXPECT_GE(x, 6);
            EXPECT_GE(y, 6);
            EXPECT_LE(x + w + 6, static_cast<int>(f.picture.width));
            EXPECT_LE(y + h + 6, static_cast<int>(f.picture.height));
            InkBox ink = InkOf(f, g);
            if (code != ' ')
            {
                EXPECT_TRUE(ink.any) << "no ink";
            }
            if (ink.any)
            {
                EXPECT_GE(ink.left, 1);
                EXPECT_GE(ink.top, 1);
                EXPECT_LE(ink.right, w - 5);
                EXPECT_LE(ink.bottom, h - 5);
            }
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx)
                    covered[static_cast<size_t>(yy) * f.picture.width + xx] = true;
        }
        // Rectangles at least 6 pixels apart.
        for (size_t i = 0; i < glyphs.size(); ++i)
            for (size_t j = i + 1; j < glyphs.size(); ++j)
            {
                const FontGlyph& a = glyphs[i].second;
                const FontGlyph& b = glyphs[j].second;
                const bool apart = a.atlasX + a.width + 6 <= b.atlasX ||
                                   b.atlasX + b.width + 6 <= a.atlasX ||
                                   a.atlasY + a.height + 6 <= b.atlasY ||
                                   b.atlasY + b.height + 6 <= a.atlasY;
                EXPECT_TRUE(apart) << glyphs[i].first << " and " << glyphs[j].first;
            }
        // No stray ink outside the rectangles.
        int stray = 0;
        for (unsigned yy = 0; yy < f.picture.height; ++yy)
            for (unsigned xx = 0; xx < f.picture.width; ++xx)
                if (f.Ink(static_cast<int>(xx), static_cast<int>(yy)) &&
                    !covered[static_cast<size_t>(yy) * f.picture.width + xx])
                    ++stray;
        EXPECT_EQ(stray, 0);
    }
}

TEST(ArchiveFonts, FixedPitchFonts)
{
    struct Pitch
    {
        std::string font;
        std::string chars; // characters that take the pitch
        float pitch;
    };
    const std::vector<Pitch> pitches = {
        {"tarnixa", Printable() + Degree, 16},
        {"tarnixsmalla", Printable() + Degree, 16},
        {"tarnixextendede", Printable() + Degree, 17},
        {"tarnixnumbersa", "0123456789 -", 16},
        {"tarnixlargecompressednumbersa", "0123456789-", 14},
    };
    for (const Pitch& p : pitches)
    {
        SCOPED_TRACE(p.font);
        for (char c : p.chars)
        {
            const FontGlyph* g = Font(p.font).font.GetGlyph(c);
            ASSERT_NE(g, nullptr) << c;
            EXPECT_EQ(g->advance, p.pitch) << c;
            // Ink no wider than the pitch less one, so the screens' negative
            // spacings never push a character away from its column.
            EXPECT_LE(g->width - 5, p.pitch - 1) << c;
        }
    }
    // The small column headers line up with the body text's columns.
    for (const std::string& s : {std::string(" ") + Degree + "f weather   wind",
                                 std::string("MMMMWWWWiiii.... 1234")})
        EXPECT_EQ(Width("tarnixsmalla", s, DataSpacing), Width("tarnixa", s, DataSpacing)) << s;
}

TEST(ArchiveFonts, BodyTextColumns)
{
    const std::string widest(32, 'W');
    // 32 columns fit the 508-pixel text box; a 33rd does not.
    EXPECT_LE(Width("tarnixa", widest, DataSpacing), 508.0f);
    EXPECT_GT(Width("tarnixa", widest + "W", DataSpacing), 508.0f);
    SpriteFont::Pages pages;
    Font("tarnixa").font.WrapText(std::string(40, 'M'), glm::vec2(508, 281), 40, pages,
                                  DataSpacing);
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[0][0].size(), 32u);
    // The lower display line: 32 characters from x 70 stay on the screen.
    EXPECT_LE(70 + Width("tarnixa", widest, LineSpacing), 640.0f);
    // A 40-character crawl chunk fits its 700-pixel texture.
    EXPECT_LE(Width("tarnixa", std::string(40, 'W'), CrawlSpacing), 700.0f);
    // The line is drawn into a 640x80 texture, the crawl into one of the
    // measured height + 10: no glyph may reach below either.
    const ArchiveFont& a = Font("tarnixa");
    for (const auto& [code, g] : a.font.GetGlyphs())
    {
        EXPECT_LE(g.yOffset + g.height, 80.0f) << code;
        EXPECT_LE(g.yOffset + g.height, a.font.GetLineHeight() + 10.0f) << code;
        EXPECT_GE(g.yOffset, 0.0f) << code;
    }
}

// Texts that the screens draw, with where they start or end and what must
// not be reached.
struct Placed
{
    std::string what;
    std::string font;
    std::string text;
    float spacing;
    float x;         // left edge, or right edge when rightAligned
    bool rightAligned;
    float minLeft;   // the text may not start before this
    float maxRight;  // nor end after this
};

TEST(ArchiveFonts, ScreenTextsFitTheirPlaces)
{
    const std::string deg(1, Degree);
    const std::vector<Placed> placed = {
        // Title lines end before the clock (x 410) or the weather-service emblem.
        {"title", "tarnixp", "Latest Observations", -1.2263157f, 157, false, 0, 405},
        {"title", "tarnixp", "Local Forecast", -1.11f, 158, false, 0, 353},
        {"title", "tarnixp", "Local Update", 1.25f, 169, false, 0, 365},
        {"title", "tarnixp", "Conditions", 1.83f, 167, false, 0, 405},
        {"title", "tarnixp", "Travel Forecast", 1.21f, 158, false, 0, 405},
        {"title", "tarnixp", "For Wednesday", 1.21f, 159, false, 0, 405},
        {"title", "tarnixp", "Extended Forecast", -1.038f, 156, false, 0, 405},
        {"title", "tarnixp", "Observations", -1.19f, 160, false, 0, 405},
        {"title", "tarnixp", "Forecast for", -1.07f, 167, false, 0, 405},
        {"title", "tarnixp", "Wednesday", -0.19f, 167, false, 0, 405},
        {"title", "tarnixp", "Almanac", 1.24f, 158, false, 0, 405},
        {"title", "tarnixp", "Outlook", -0.96f, 167, false, 0, 405},
        {"notice", "tarnixp", "Temporarily Unavailable", 1.34f, 147, false, 0, 600},
        // Clock: time and date end on the screen.
        {"clock", "tarnixsmalla", "12:59:59 PM", ClockSpacing, 410, false, 0, 630},
        {"clock", "tarnixsmalla", "WED SEP 30", ClockSpacing, 428, false, 0, 630},
        // Current conditions: labels end before their values begin.
        {"label", "tarnixp", "Humidity:", -0.799f, 339, false, 0, 540 - 2 - Width("tarnixnumbersa", " 100", -2.07f)},
        {"label", "tarnixp", "Dewpoint:", -0.964f, 338, false, 0, 539 - 2 - Width("tarnixnumbersa", " -40", -2.07f)},
        {"label", "tarnixp", "Ceiling:", -1.177f, 338, false, 0, 521 - 2 - Width("tarnixnumbersa", "12000", -1.925f)},
        {"label", "tarnixp", "Visibility:", -1.069f, 339, false, 0, 521 - 2 - Width("tarnixnumbersa", "  10", -1.949f)},
        {"label", "tarnixp", "Pressure:", -1.619f, 339, false, 0, 457},
        {"label", "tarnixp", "Wind Chill:", -1.0f, 339, false, 0, 553 - 2 - Width("tarnixa", "-45" + deg, -1.234f)},
        {"label", "tarnixp", "Heat Index:", -1.0f, 339, false, 0, 553 - 2 - Width("tarnixa", "115" + deg, -1.234f)},
        {"unit", "tarnixp", "Unlimited", -10.0f / 9.0f, 446, false, 0, 588},
        {"unit", "tarnixp", "ft.", 0.0f, 528, false, 0, 588},
        {"unit", "tarnixp", "%", 1.2f, 543, false, 0, 588},
        {"trend", "tarnixp", std::string(1, Rising), 0.0f, 458 + Width("tarnixa", "30.10", -0.25f) + 4, false, 0, 588},
        {"city", "tarnixp", "Minneapolis", -0.952f, 316, false, 0, 588},
        {"temperature", "tarnixlargee", " -15" + deg, 0.0f, 226, true, 60, 226},
        {"condition", "tarnixextendede", "Partly Cloudy", 0.0f, 178 - Width("tarnixextendede", "Partly Cloudy", 0) / 2, false, 56, 300},
        {"wind", "tarnixextendede", "Wind:", 0.0f, 83, false, 0, 230 - 2 - Width("tarnixextendede", "WNW", 0)},
        {"wind", "tarnixextendede", "WNW", 0.0f, 230, true, 0, 294 - 2 - Width("tarnixextendede", "100", 0)},
        {"wind", "tarnixextendede", "Gusts to", 0.0f, 83, false, 0, 274 - 2 - Width("tarnixextendede", "100", 0)},
        {"wind", "tarnixextendede", "Calm", 0.0f, 205, false, 0, 330},
        // Extended forecast box (170 wide; values at 69 and 144).
        {"day", "tarnixa", "WED", 0.0f, 38 + 62, false, 38, 38 + 168},
        {"condition", "tarnixa", "Thunder", -0.238f, 38 + 85 - Width("tarnixa", "Thunder", -0.238f) / 2, false, 40, 38 + 168},
        {"condition", "tarnixa", "Scattered", -0.238f, 38 + 85 - Width("tarnixa", "Scattered", -0.238f) / 2, false, 40, 38 + 168},
        {"low", "tarnixlargee", "-10", -0.45f, 38 + 69, true, 40, 38 + 69},
        {"high", "tarnixlargee", "100", -0.45f, 38 + 144, true, 38 + 69 + 4, 38 + 168},
        // Almanac: labels, times, weekday names and moon dates.
        {"label", "tarnixa", "Sunrise:", -0.6f, 67, false, 0, 371 - 4 - Width("tarnixa", "12:59 pm", -0.6f)},
        {"weekday", "tarnixa", "Wednesday", -0.6f, 316 - Width("tarnixa", "Wednesday", -0.6f) / 2, false, 200, 497 - 4 - Width("tarnixa", "Wednesday", -0.6f) / 2},
        {"moon date", "tarnixa", "Sep 30", -0.6f, 122 - Width("tarnixa", "Sep 30", -0.6f) / 2, false, 122 - 64, 122 + 64},
        {"moon phase", "tarnixa", "First", -0.6f, 122 - Width("tarnixa", "First", -0.6f) / 2, false, 122 - 64, 122 + 64},
        // Outlook and latest observations: whole lines in the text box.
        {"outlook", "tarnixa", "Precipitation: Below normal", DataSpacing, 70, false, 70, 578},
        {"header", "tarnixsmalla", std::string(15, ' ') + deg + "f weather   wind", DataSpacing, 70, false, 70, 578},
        {"header", "tarnixsmalla", "NAT'L WEATHER SERVICE", -0.5f, 164, false, 0, 640},
        // Travel forecast rows: name before the icon (262), two columns.
        {"travel", "tarnixlargee", "San Francisco", 0.0f, 0, false, 0, 258},
        {"travel", "tarnixlargee", "Washington DC", 0.0f, 0, false, 0, 258},
        {"travel", "tarnixlargee", "Philadelphia", 0.0f, 0, false, 0, 258},
        {"travel", "tarnixlargee", "100", 0.0f, 418, true, 262 + 75, 418},
        {"travel", "tarnixlargee", "100", 0.0f, 481, true, 418 + 3, 481},
        {"travel", "tarnixp", "Temporarily", 1.21f, 365, false, 317, 317 + 290},
        // Radar-less notice and regional temperatures.
        {"regional", "tarnixlargecompressednumbersa", "-10", -0.5f, 0, false, 0, 60},
    };
    for (const Placed& p : placed)
    {
        const float w = Width(p.font, p.text, p.spacing);
        const float left = p.rightAligned ? p.x - w : p.x;
        const float right = left + w;
        EXPECT_GE(left, p.minLeft) << p.what << " \"" << p.text << "\" in " << p.font;
        EXPECT_LE(right, p.maxRight) << p.what << " \"" << p.text << "\" in " << p.font;
    }
}

TEST(ArchiveFonts, VerticalPlacesOfTheLines)
{
    // A label in tarnixp and a value in tarnixa or tarnixnumbersa drawn at
    // the same y stand on one baseline.
    const int baseline = InkRows("tarnixa", 'H').second;
    EXPECT_EQ(InkRows("tarnixp", 'H').second, baseline);
    EXPECT_EQ(InkRows("tarnixnumbersa", '0').second, InkRows("tarnixp", '0').second);
    EXPECT_EQ(InkRows("tarnixextendede", 'H').second, baseline);

    struct Above
    {
        std::string what;
        std::string upperFont;
        char upperChar; // lowest character of the upper text; 0: any glyph
        int upperY;
        int shadow;     // pixels of shadow below the upper text that count
        std::string lowerFont;
        char lowerChar;
        int lowerY;
    };
    // The upper line's lowest ink (with its shadow) ends above the lower
    // line's capitals.
    const std::vector<Above> pairs = {
        {"clock time over date", "tarnixsmalla", 'P', 49, 3, "tarnixsmalla", 'W', 69},
        {"column header over first row", "tarnixsmalla", 'w', 91, 3, "tarnixa", 'M', 108},
        {"local update header over title", "tarnixsmalla", 'N', 29, 3, "tarnixp", 'L', 50},
        // Title lines are 27 pixels apart: descenders may meet the next
        // line's shadow, but not its letters.
        {"title line 1 over line 2", "tarnixp", 0, 23, 0, "tarnixp", 'C', 50},
        {"weekday over sunrise", "tarnixa", 0, 84, 3, "tarnixa", 'S', 114},
        {"condition line over Lo/Hi", "tarnixa", 0, 180, 3, "tarnixa", 'L', 213},
        {"Lo/Hi over values", "tarnixa", 'o', 213, 3, "tarnixlargee", '1', 248},
        {"temperature over condition", "tarnixlargee", 0, 97, 3, "tarnixextendede", 'P', 140},
        {"data row over data row", "tarnixa", 0, 108, 3, "tarnixa", 'T', 148},
    };
    for (const Above& a : pairs)
    {
        const int lowest = a.upperChar ? InkRows(a.upperFont, a.upperChar).second
                                       : LowestInk(a.upperFont);
        const int upperBottom = a.upperY + lowest + a.shadow;
        const int lowerTop = a.lowerY + InkRows(a.lowerFont, a.lowerChar).first;
        EXPECT_LT(upperBottom, lowerTop) << a.what;
    }
    // Things that must end above a fixed line: the title box (90) for the
    // clock's date, the lower display line (399) for the last rows.
    EXPECT_LE(69 + InkRows("tarnixsmalla", 'W').second + 3, 92);
    EXPECT_LT(108 + 6 * 40 + LowestInk("tarnixa") + 3, 399);    // 7th page line
    EXPECT_LT(100 + 248 + LowestInk("tarnixlargee") + 3, 399);  // extended-forecast values
    EXPECT_LT(342 + LowestInk("tarnixp") + 3, 399);             // wind chill line
    // The lower display line shows below its top divider (y 399..402).
    EXPECT_GE(398 + InkRows("tarnixa", 'H').first - 1, 403);
    // A travel row (60 pixels high, text aligned to the top) holds the
    // tallest glyph with its shadow.
    const ArchiveFont& large = Font("tarnixlargee");
    EXPECT_LE(LowestInk("tarnixlargee") - large.font.GetMinYOffset() + 3, 59);
}

TEST(ArchiveFonts, DegreeSignAndPressureArrows)
{
    // The degree sign sits high, like a superscript ring.
    for (const std::string name :
         {"tarnixa", "tarnixsmalla", "tarnixp", "tarnixextendede", "tarnixlargee"})
    {
        const auto cap = InkRows(name, 'H');
        const auto deg = InkRows(name, Degree);
        EXPECT_LE(deg.first, cap.first + 1) << name;
        EXPECT_LT(deg.second, (cap.first + cap.second) / 2 + 1) << name;
    }
    // Rising points up (its wide head in the upper half), falling down.
    auto upperShare = [](char c) {
        const ArchiveFont& f = Font("tarnixp");
        const FontGlyph* g = f.font.GetGlyph(c);
        EXPECT_NE(g, nullptr);
        if (!g)
            return 0.5;
        InkBox ink = InkOf(f, *g);
        // Ink above the middle against ink below it (the middle row of an
        // odd height counts for neither).
        const int twiceMiddle = ink.top + ink.bottom;
        int upper = 0, lower = 0;
        for (int y = ink.top; y <= ink.bottom; ++y)
            for (int x = 0; x < static_cast<int>(g->width); ++x)
                if (f.Ink(static_cast<int>(g->atlasX) + x, static_cast<int>(g->atlasY) + y))
                {
                    upper += 2 * y < twiceMiddle;
                    lower += 2 * y > twiceMiddle;
                }
        return static_cast<double>(upper) / (upper + lower);
    };
    EXPECT_GT(upperShare(Rising), 0.55);
    EXPECT_LT(upperShare(Falling), 0.45);
    const auto cap = InkRows("tarnixp", 'H');
    EXPECT_EQ(InkRows("tarnixp", Rising), cap);
    EXPECT_EQ(InkRows("tarnixp", Falling), cap);
}
