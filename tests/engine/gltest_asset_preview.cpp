// The archive's fonts, screen layers, moon pictures, GUI icons and logos
// (assets/, made by tools/assets/make_*.py) drawn through the engine as the
// screens draw them. Each scene is written as asset_preview_<scene>.png into
// the test's working directory (the build tree), to be looked at; the checks
// make sure that the pictures decode, land 1:1 where they are put and that
// every font draws its text with outline and shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lodepng.h>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "engine/SpriteFont.h"
#include "support/GLTest.h"
#include "support/Shot.h"
#include "support/TestColors.h"

using namespace Quorin;
using namespace EngineTest;

namespace
{

// Assets are read straight from the source tree, not from an archive, and ZEPHRA_SOURCE_DIR comes
// from the build.
const std::string AssetDir = std::string(ZEPHRA_SOURCE_DIR) + "/assets/";

const RGBAColor Text(215, 215, 215, 255);
const RGBAColor Title(205, 185, 0, 255);
const RGBAColor Shadow(20, 20, 20, 255);
const RGBAColor TitleBox(28, 10, 87, 255);
const RGBAColor LineBlue(35, 50, 112, 255);
const RGBAColor DividerLight(175, 175, 175, 255);
const RGBAColor Grey(60, 60, 60, 255);
// A single byte, used below as one-character strings such as std::string(1, Degree).
const char Degree = static_cast<char>(176);

// Returns the whole file as bytes. A file that cannot be opened gives an empty vector, which makes
// decoding or texture creation fail later and report the path.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AssetPreview : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // Fonts render their outline and shadow variants when initialised,
        // which cannot happen inside a scene's pass: load them all first.
        for (const char* name : {"tarnixa", "tarnixsmalla", "tarnixp", "tarnixnumbersa",
                                 "tarnixextendede", "tarnixlargee", "tarnixlargecompressednumbersa"})
            Font(name);
    }

    // Drawing helpers go through this batch, and they are only called inside scene callbacks that
    // Render runs between BeginFrameBuffer and EndFrameBuffer.
    SpriteBatch& Batch() { return *Renderer().m_currentBatch; }

    // A font from assets/fonts, initialised with its variants.
    SpriteFont& Font(const std::string& name)
    {
        // operator[] makes an empty slot on first use, so each font is read and initialised once
        // per fixture. The fixture is built anew for every test.
        auto& slot = m_fonts[name];
        if (!slot)
        {
            FontAsset asset;
            asset.name = name;
            // The glyph picture and its table (name-bin.bin) are handed over together with their
            // byte sizes.
            asset.picture = std::make_shared<std::vector<uint8_t>>(ReadFile(AssetDir + "fonts/" + name + ".png"));
            asset.pictureSize = asset.picture->size();
            asset.glyphTable =
                std::make_shared<std::vector<uint8_t>>(ReadFile(AssetDir + "fonts/" + name + "-bin.bin"));
            asset.glyphTableSize = asset.glyphTable->size();
            slot = std::make_unique<SpriteFont>();
            slot->Init(asset, Renderer());
        }
        return *slot;
    }

    // A picture from assets/<path>.png, through the texture cache.
    std::shared_ptr<GLTexture> Picture(const std::string& path)
    {
        // Pictures are cached per path in the same way as fonts.
        auto& slot = m_pictures[path];
        if (!slot)
        {
            std::vector<uint8_t> png = ReadFile(AssetDir + path + ".png");
            // The "preview/" prefix keeps these keys apart from other names in TextureCache. On
            // failure, the path and errorText are reported and the test goes on with whatever the
            // slot holds.
            OpResult r = TextureCache::GetTexture("preview/" + path, slot, png.data(), png.size());
            EXPECT_TRUE(r.success) << path << ": " << r.errorText;
        }
        return slot;
    }

    // The picture's own pixel (top row first), to compare with a scene.
    RGBAColor PicturePixelOf(const std::string& path, int x, int y)
    {
        DecodedPicture pic;
        std::vector<uint8_t> png = ReadFile(AssetDir + path + ".png");
        EXPECT_TRUE(DecodePNG(png.data(), png.size(), 0, 0, pic).success) << path;
        // Four bytes per pixel in RGBA order. For example, pixel (20, 284) starts at byte (284 *
        // width + 20) * 4.
        const uint8_t* p = &pic.pixels[(static_cast<size_t>(y) * pic.width + x) * 4];
        return RGBAColor(p[0], p[1], p[2], p[3]);
    }

    void Draw(const std::string& path, float x, float y)
    {
        Batch().DrawTexture(Picture(path), White, glm::vec2(x, y), 0.0f, 1.0f);
    }

    void Rect(float x, float y, float w, float h, const RGBAColor& c)
    {
        Batch().DrawRect(glm::vec4(x, y, w, h), c, 0.0f);
    }

    void Write(const std::string& font, const std::string& text, float x, float y, float spacing,
               const RGBAColor& color = Text, bool titleShadow = false)
    {
        Font(font).DrawString(Batch(), text, glm::vec2(x, y), spacing, color, titleShadow, false, Shadow);
    }

    void WriteRight(const std::string& font, const std::string& text, float right, float y,
                    float spacing, const RGBAColor& color = Text)
    {
        // Right-aligned by subtracting the width from the right edge. For "  43" with right 540,
        // the pen starts at 540 minus the width, and the leading spaces count toward that width.
        Write(font, text, right - Font(font).GetStringWidth(text, spacing), y, spacing, color);
    }

    void WriteCentred(const std::string& font, const std::string& text, float centre, float y,
                      float spacing, const RGBAColor& color = Text)
    {
        // Centred by subtracting half the string width from the centre x.
        Write(font, text, centre - Font(font).GetHalfStringWidth(text, spacing), y, spacing, color);
    }

    // The title area and the lower display line of the data screens.
    void TitleArea(bool gradient = true)
    {
        // The gradient starts at y 16, and the 90-pixel title box drawn next covers its top part.
        if (gradient)
            Draw("layers/backgroundgradient", 0, 16);
        Rect(0, 0, 640, 90, TitleBox);
        Draw("layers/banner", 0, 30);
        // Three bars fill the bottom of a 480-high target: shadow at rows 399–400, light at
        // 401–402 and blue from 403 to 479.
        Rect(0, 399, 640, 2, Shadow);
        Rect(0, 401, 640, 2, DividerLight);
        Rect(0, 403, 640, 77, LineBlue);
    }

    void Clock()
    {
        // The time and date lines sit 20 pixels apart with a tighter spacing of -0.7.
        Write("tarnixsmalla", "10:42:17 AM", 410, 49, -0.7f);
        Write("tarnixsmalla", "TUE MAR 17", 428, 69, -0.7f);
    }

    // The lower display line is written at y 398, just above the blue bar that starts at 403.
    void Line(const std::string& text) { Write("tarnixa", text, 70, 398, -0.5862069f); }

    // Renders the scene into a new target, reads it back and writes it to
    // asset_preview_<name>.png.
    Shot Render(const std::string& name, int height, const std::function<void()>& scene)
    {
        // Each scene gets a fresh 640-wide target of the given height, so no pixels carry over
        // between scenes.
        GLTexture target;
        target.InitEmpty(glm::ivec2(640, height), false);
        // The rectangle covers the whole target, and scene() draws into it until EndFrameBuffer.
        Renderer().BeginFrameBuffer(glm::vec4(0, 0, 640, height), target);
        scene();
        Renderer().EndFrameBuffer();
        Shot shot;
        shot.width = 640;
        shot.height = height;
        shot.pixels = target.ReadPixels();
        // The rows are turned over so that row 0 is the top, matching the top-row-first pixels
        // from PicturePixelOf that the checks compare with.
        FlipRows(shot.pixels, 640, height);
        const std::string file = "asset_preview_" + name + ".png";
        // lodepng::encode returns 0 on success. The file goes to the current working directory.
        EXPECT_EQ(lodepng::encode(file, shot.pixels, 640, static_cast<unsigned>(height)), 0u) << file;
        std::printf("wrote %s\n", file.c_str());
        // The read-back pixels are returned so the test can count colours and compare single
        // pixels.
        return shot;
    }

    // Per-fixture caches that are filled on demand by Font and Picture.
    std::map<std::string, std::unique_ptr<SpriteFont>> m_fonts;
    std::map<std::string, std::shared_ptr<GLTexture>> m_pictures;
};

} // namespace

TEST_F(AssetPreview, Fonts)
{
    const std::string deg(1, Degree);
    struct Sample
    {
        std::string font;
        std::string text;
        float spacing;
        RGBAColor color;
        bool titleShadow;
    };
    // Each sample is one row: a font, its text, the letter spacing, the colour and whether the
    // title shadow is drawn.
    const std::vector<Sample> samples = {
        {"tarnixa", "tarnixa: Temp: 72" + deg + "F  Wind: WNW 12", -0.582f, Text, false},
        {"tarnixa", "THE QUICK BROWN FOX jumps {0-9}", -0.582f, Text, false},
        {"tarnixsmalla", "tarnixsmalla  10:42:17 AM  TUE MAR 17", -0.7f, Text, false},
        {"tarnixp", "tarnixp: Current Conditions " + deg + std::string(1, static_cast<char>(196)) +
                        std::string(1, static_cast<char>(197)),
         0.0f, Title, true},
        {"tarnixp", "Humidity: Dewpoint: Visibility: Pressure:", -1.0f, Text, false},
        {"tarnixnumbersa", " 1234567890 -.", -2.07f, Text, false},
        {"tarnixextendede", "Partly Cloudy  Wind:", 0.0f, Text, false},
        {"tarnixlargee", "San Francisco -12 100" + deg, 0.0f, Title, false},
        {"tarnixlargecompressednumbersa", "-1234567890", -0.5f, Title, false},
    };
    const float step = 50;
    // Nine samples 50 pixels apart plus a 20-pixel margin give 9 * 50 + 20 = 470 rows.
    const int height = static_cast<int>(step * samples.size()) + 20;
    Shot shot = Render("fonts", height, [&] {
        Rect(0, 0, 640, static_cast<float>(height), LineBlue);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const Sample& s = samples[i];
            // The pen starts at x 12 and y 10 + 50 * i, so sample 8 sits at y 410.
            Write(s.font, s.text, 12, 10 + step * i, s.spacing, s.color, s.titleShadow);
        }
    });
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const Sample& s = samples[i];
        // Each check band starts 2 pixels above its sample's pen y and is clipped to the target.
        // For i = 8 that is rows 408 to 458.
        const int y0 = static_cast<int>(8 + step * i);
        const int y1 = std::min(height, static_cast<int>(y0 + step));
        // More than 100 pixels in the sample's colour show that glyphs were drawn, and more than
        // 100 in Shadow show that the outline or shadow variant was drawn.
        EXPECT_GT(shot.Count(s.color, 0, y0, 640, y1), 100) << s.font << ": no glyphs";
        EXPECT_GT(shot.Count(Shadow, 0, y0, 640, y1), 100) << s.font << ": no outline or shadow";
        // Nothing is drawn left of the pen but the one-pixel outline.
        EXPECT_EQ(shot.Count(s.color, 0, y0, 11, y1), 0) << s.font;
    }
}

TEST_F(AssetPreview, DataScreen)
{
    Shot shot = Render("data_screen", 480, [&] {
        TitleArea();
        Draw("layers/bluebox", 52, 90);
        Draw("layers/noaalogo", 356, 39);
        Write("tarnixp", "Local Forecast", 158, 36, -1.11f, Title, true);
        Clock();
        const std::vector<std::string> lines = {
            "* WINTER STORM WATCH IN EFFECT *", "", "TONIGHT...SNOW LIKELY. LOWS 15",
            "TO 20. NORTHWEST WIND 10 TO 15", "MPH. CHANCE OF SNOW 70 PERCENT.",
            "WEDNESDAY...SNOW. HIGHS 25 TO", "30. NORTH WIND 10 TO 20 MPH."};
        // Seven lines start at y 108 and are 40 pixels apart, so the last line is at 348 and stays
        // inside the count box that ends at 390.
        for (size_t k = 0; k < lines.size(); ++k)
            Write("tarnixa", lines[k], 70, 108 + 40.0f * k, -0.582f);
        Line("Conditions at Minneapolis");
    });
    // The layers land 1:1 where they are drawn.
    EXPECT_EQ(shot.At(20, 300), PicturePixelOf("layers/backgroundgradient", 20, 284));
    EXPECT_EQ(shot.At(54, 250), PicturePixelOf("layers/bluebox", 2, 160));
    EXPECT_EQ(shot.At(587, 395), PicturePixelOf("layers/bluebox", 535, 305));
    EXPECT_EQ(shot.At(10, 80), PicturePixelOf("layers/banner", 10, 50));
    EXPECT_EQ(shot.At(356 + 18, 39 + 18), PicturePixelOf("layers/noaalogo", 18, 18));
    // Text inside the box, the line and the clock.
    EXPECT_GT(shot.Count(Text, 70, 108, 578, 390), 2000);
    EXPECT_GT(shot.Count(Text, 70, 403, 578, 480), 200);
    EXPECT_GT(shot.Count(Text, 410, 45, 640, 90), 200);
    EXPECT_GT(shot.Count(Title, 150, 30, 356, 90), 300);
}

TEST_F(AssetPreview, CurrentConditionsScreen)
{
    const std::string deg(1, Degree);
    Shot shot = Render("current_conditions", 480, [&] {
        TitleArea();
        Draw("layers/bluebox", 52, 90);
        Write("tarnixp", "Current", 167, 23, 1.83f, Title, true);
        Write("tarnixp", "Conditions", 167, 50, 1.83f, Title, true);
        Clock();
        Write("tarnixp", "Minneapolis", 316, 90, -0.952f, Title);
        // The leading spaces make the right-aligned string wider, so the digits still end at x
        // 226.
        WriteRight("tarnixlargee", "  72" + deg, 226, 97, 0.0f);
        WriteCentred("tarnixextendede", "Partly Cloudy", 178, 140, 0.0f);
        Write("tarnixp", "Humidity:", 339, 132, -0.799f);
        WriteRight("tarnixnumbersa", "  43", 540, 132, -2.07f);
        Write("tarnixp", "%", 543, 132, 1.2f);
        Write("tarnixp", "Dewpoint:", 338, 174, -0.964f);
        WriteRight("tarnixnumbersa", "  48", 539, 174, -2.07f);
        Write("tarnixp", deg, 543, 174, 0.0f);
        Write("tarnixp", "Ceiling:", 338, 216, -1.177f);
        Write("tarnixp", "Unlimited", 446, 216, -10.0f / 9.0f);
        Write("tarnixp", "Visibility:", 339, 258, -1.069f);
        WriteRight("tarnixnumbersa", " 1.5", 521, 258, -1.949f);
        Write("tarnixp", "mi.", 524, 258, -0.825f);
        Write("tarnixp", "Pressure:", 339, 300, -1.619f);
        Write("tarnixa", "30.10", 459, 300, -0.25f);
        // The arrow is placed 4 pixels past the end of "30.10", measured with the same font and
        // spacing, starting from 458.
        Write("tarnixp", std::string(1, static_cast<char>(196)),
              458 + Font("tarnixa").GetStringWidth("30.10", -0.25f) + 4, 300, 0.0f, Title);
        Write("tarnixp", "Wind Chill:", 339, 342, -1.0f);
        WriteRight("tarnixa", "-15" + deg, 553, 342, -1.234f);
        Write("tarnixextendede", "Wind:", 83, 302, 0.0f);
        WriteRight("tarnixextendede", "WNW", 230, 302, 0.0f);
        WriteRight("tarnixextendede", "12", 294, 302, 0.0f);
        Write("tarnixextendede", "Gusts to", 83, 344, 0.0f);
        WriteRight("tarnixextendede", "35", 274, 344, 0.0f);
        Line("Temp:  72" + deg + "F    Wind Chill: 65" + deg + "F");
    });
    EXPECT_GT(shot.Count(Text, 60, 97, 300, 140), 200); // the big temperature
    EXPECT_GT(shot.Count(Title, 530, 300, 580, 335), 20); // the pressure arrow
}

TEST_F(AssetPreview, ExtendedForecastAndLatestObservations)
{
    const std::string deg(1, Degree);
    Shot ef = Render("extended_forecast", 480, [&] {
        TitleArea();
        Write("tarnixp", "Twin Cities", 155, 23, -0.975f, Text);
        Write("tarnixp", "Extended Forecast", 156, 50, -1.038f, Title);
        Clock();
        const char* days[] = {"THU", "FRI", "SAT"};
        const char* lows[] = {"55", "-10", "8"};
        const char* highs[] = {"75", "100", "21"};
        for (int i = 0; i < 3; ++i)
        {
            // The three forecast boxes start at x 38, 232 and 426, all at y 100.
            const float bx = 38 + 194.0f * i, by = 100;
            Draw("layers/efbox", bx, by);
            Write("tarnixa", days[i], bx + 62, by + 3, 0.0f, Title);
            // Only the first day has a second line, "Cloudy", 40 pixels lower.
            WriteCentred("tarnixa", i == 0 ? "Partly" : "Snow", bx + 85, by + 140, -0.238f);
            if (i == 0)
                WriteCentred("tarnixa", "Cloudy", bx + 85, by + 180, -0.238f);
            Write("tarnixa", "Lo", bx + 34, by + 213, -2.618f, RGBAColor(135, 133, 243, 255));
            Write("tarnixa", "Hi", bx + 111, by + 213, -2.618f, Title);
            // The low and high values end at bx + 69 and bx + 144 respectively.
            WriteRight("tarnixlargee", lows[i], bx + 69, by + 248, -0.45f);
            WriteRight("tarnixlargee", highs[i], bx + 144, by + 248, -0.45f);
        }
        Line("Conditions at Minneapolis");
    });
    // Pixels are checked in the first box at offset (5, 100) and in the third box, which starts at
    // 426, at offset (165, 280).
    EXPECT_EQ(ef.At(38 + 5, 100 + 100), PicturePixelOf("layers/efbox", 5, 100));
    EXPECT_EQ(ef.At(426 + 165, 100 + 280), PicturePixelOf("layers/efbox", 165, 280));

    // This scene is only written to a file, and no pixels are checked.
    Render("latest_observations", 480, [&] {
        TitleArea();
        Draw("layers/bluebox", 52, 90);
        Write("tarnixp", "Latest Observations", 157, 37, -1.2263157f, Title, true);
        Clock();
        // Fifteen spaces push the degree header to the right, over the temperature column of the
        // rows.
        Write("tarnixsmalla", std::string(15, ' ') + deg + "f weather   wind", 70, 91, -0.582f);
        const std::vector<std::string> rows = {
            "Minneapolis    71 Fair      Calm", "St. Cloud      68 P Cloudy  NW12",
            "Rochester      73 Sunny     S  5", "Duluth         59 Lt Rain   NE14",
            "Eau Claire     70 Cloudy    SW 8", "La Crosse     102 T-Storm   WNW9",
            "Sioux Falls    -4 Snow      N 22"};
        for (size_t k = 0; k < rows.size(); ++k)
            Write("tarnixa", rows[k], 70, 108 + 40.0f * k, -0.582f);
        Line("Conditions at Minneapolis");
    });
}

TEST_F(AssetPreview, AlmanacScreen)
{
    const char* phases[] = {"First", "Full", "Last", "New"};
    const char* dates[] = {"Mar 25", "Apr 2", "Apr 9", "Apr 17"};
    Shot shot = Render("almanac", 480, [&] {
        // Without the default gradient, a grey box fills rows 189 to 399, and the almanac gradient
        // and the banner are drawn over it. The banner is drawn again after the gradient.
        TitleArea(false);
        Rect(0, 189, 640, 211, Grey);
        Draw("layers/almgradient", 0, 90);
        Draw("layers/banner", 0, 30);
        Write("tarnixp", "Almanac", 158, 37, 1.24f, Title, true);
        Clock();
        Write("tarnixa", "Sunrise:", 67, 114, -0.6f);
        Write("tarnixa", " Sunset:", 67, 144, -0.6f);
        WriteCentred("tarnixa", "Tuesday", 316, 84, -0.6f, Title);
        WriteCentred("tarnixa", "Wednesday", 497, 84, -0.6f, Title);
        WriteRight("tarnixa", "7:12 am", 371, 114, -0.6f);
        WriteRight("tarnixa", "7:25 pm", 371, 144, -0.6f);
        WriteRight("tarnixa", "7:10 am", 550, 114, -0.6f);
        WriteRight("tarnixa", "7:26 pm", 550, 144, -0.6f);
        Write("tarnixa", "Moon Data:", 67, 189, -0.6f, Title);
        for (int k = 0; k < 4; ++k)
        {
            // The four phase columns are 129 pixels apart. Labels are centred at 122 + 129 * k and
            // pictures start at 71 + 129 * k.
            WriteCentred("tarnixa", phases[k], 122 + 129.0f * k, 224, -0.6f);
            Draw(std::string("almanac/") + phases[k], 71 + 129.0f * k, 265);
            WriteCentred("tarnixa", dates[k], 122 + 129.0f * k, 354, -0.6f);
        }
        Line("Conditions at Minneapolis");
    });
    for (int k = 0; k < 4; ++k)
    {
        // The moon's middle as the picture has it, over the grey box.
        const std::string path = std::string("almanac/") + phases[k];
        // For k = 1, shot (251, 307) must equal the picture's own pixel (51, 42).
        EXPECT_EQ(shot.At(71 + 129 * k + 51, 265 + 42), PicturePixelOf(path, 51, 42)) << path;
    }
    // The gradient is drawn at y 90, so shot row 150 is picture row 60.
    EXPECT_EQ(shot.At(600, 150), PicturePixelOf("layers/almgradient", 600, 60));
}

TEST_F(AssetPreview, TravelScreens)
{
    const std::string deg(1, Degree);
    // The gradient tiled twice and scrolled by 100 pixels, as the list
    // scrolls: the seam at 111 - 100 + 289 = 300 must not show.
    Shot list = Render("travel", 480, [&] {
        Draw("layers/tcfgradient", 0, 11);
        Draw("layers/tcfgradient", 0, 300);
        const char* names[] = {"Atlanta", "San Francisco", "Washington DC", "Philadelphia"};
        const char* lows[] = {"63", "51", "58", "-10"};
        const char* highs[] = {"82", "67", "100", "-4"};
        for (int i = 0; i < 4; ++i)
        {
            // The rows are 72 pixels apart at y 105, 177, 249 and 321.
            const float y = 125 + 72.0f * i - 20;
            Font("tarnixlargee").DrawString(Batch(), names[i], glm::vec2(82, y), 0.0f, Title, false, true, Shadow);
            const float w1 = Font("tarnixlargee").GetStringWidth(lows[i], 0.0f);
            const float w2 = Font("tarnixlargee").GetStringWidth(highs[i], 0.0f);
            // Lows end at x 500 and highs at x 563, one pixel above the name's row.
            Font("tarnixlargee").DrawString(Batch(), lows[i], glm::vec2(82 + 418 - w1, y - 1), 0.0f, Title, false, true, Shadow);
            Font("tarnixlargee").DrawString(Batch(), highs[i], glm::vec2(82 + 481 - w2, y - 1), 0.0f, Title, false, true, Shadow);
        }
        // The title box is drawn after the list, so it covers any rows scrolled up under rows 0 to
        // 110.
        Rect(0, 0, 640, 111, TitleBox);
        Draw("layers/banner", 0, 30);
        Write("tarnixp", "Travel Forecast", 158, 25, 1.21f, Title);
        Write("tarnixp", "For Wednesday", 159, 53, 1.21f, Title);
        Clock();
        Write("tarnixsmalla", "LOW", 456, 89, 0.0f, Title);
        Write("tarnixsmalla", "HIGH", 513, 89, 0.0f, Title);
        // Here the shadow bar is a single row at 400, where TitleArea draws two rows from 399.
        Rect(0, 400, 640, 1, Shadow);
        Rect(0, 401, 640, 2, DividerLight);
        Rect(0, 403, 640, 77, LineBlue);
        Line("Conditions at Minneapolis");
    });
    // Across three columns, the channel differences between rows 299 and 300 may add up to at most
    // 24.
    for (int x : {5, 320, 635})
    {
        const RGBAColor above = list.At(x, 299), below = list.At(x, 300);
        EXPECT_LE(std::abs(above.r - below.r) + std::abs(above.g - below.g) + std::abs(above.b - below.b), 24)
            << "seam at x " << x;
    }

    Shot notice = Render("travel_unavailable", 480, [&] {
        // The notice scene draws the gradient once, unscrolled, at the bottom edge of the title
        // box.
        Draw("layers/tcfgradient", 0, 111);
        Rect(0, 0, 640, 111, TitleBox);
        Draw("layers/banner", 0, 30);
        Draw("layers/tcfunavail", 317, 111);
        Write("tarnixp", "Travel Forecast", 158, 25, 1.21f, Title);
        Write("tarnixp", "For ", 159, 53, 1.21f, Title);
        Clock();
        Write("tarnixp", "Travel Data", 365, 169, 1.21f, Title);
        Write("tarnixp", "Temporarily", 365, 233, 1.21f, Title);
        Write("tarnixp", "Unavailable", 365, 297, 1.21f, Title);
        Rect(0, 400, 640, 1, Shadow);
        Rect(0, 401, 640, 2, DividerLight);
        Rect(0, 403, 640, 77, LineBlue);
    });
    // The notice picture at (317, 111) maps shot (597, 261) to its pixel (280, 150).
    EXPECT_EQ(notice.At(317 + 280, 111 + 150), PicturePixelOf("layers/tcfunavail", 280, 150));
}

TEST_F(AssetPreview, RadarPictures)
{
    // Over a plain map colour: the banners carry their captions themselves.
    const RGBAColor map(70, 110, 60, 255);
    // Each banner gets its own scene and file, named radar_<banner>.
    for (const std::string banner : {"RadarBannerCurrent", "RadarBannerLocal"})
    {
        Shot shot = Render("radar_" + banner, 480, [&] {
            Rect(0, 0, 640, 480, map);
            if (banner == "RadarBannerCurrent")
                Draw("layers/RadarUnavailable", 136, 138);
            Draw("layers/" + banner, 0, 0);
        });
        // The caption is checked by counting Title-coloured pixels in the top strip, x 170 to 560
        // and rows 0 to 75.
        EXPECT_GT(shot.Count(Title, 170, 0, 560, 76), 500) << banner << ": caption";
        if (banner == "RadarBannerCurrent")
        {
            // The unavailable notice is drawn at (136, 138), and its text is counted inside that
            // area.
            EXPECT_GT(shot.Count(Text, 136, 138, 504, 342), 500) << "unavailable notice text";
            EXPECT_EQ(shot.At(300, 400), map); // nothing drawn below the notice
        }
    }
}

TEST_F(AssetPreview, OtherLooksIconsAndLogos)
{
    // The older looks of the layers, the GUI icons on the configuration
    // window's background and the intro's wordmarks on white.
    Render("older_layers", 480, [&] {
        // These older layers are only drawn for the file, and nothing is checked.
        Draw("layers/1990-91backgroundgradient", 0, 16);
        Rect(0, 0, 640, 90, TitleBox);
        Draw("layers/1990ccbanner", 0, 30);
        Draw("layers/1990bluebox", 52, 90);
        Draw("layers/RadarBannerCurrent0490", 0, 96);
        Draw("layers/RadarBannerCurrent0790", 0, 176);
        Draw("layers/RadarBannerCurrent0990", 0, 256);
        Draw("layers/RadarBannerLocal1192", 0, 336);
    });
    const std::vector<std::string> icons = {
        "arrow", "check", "control-play", "control-stop", "crawl", "gear", "gpu",
        "home", "information", "layers", "leaf", "loop", "luggage-tag", "minus-button",
        "plus-button", "radar", "regional", "simulator"};
    // The icons are placed 32 pixels apart from x 20 on row 130, over a dark background. White is
    // drawn from row 170 down, behind the logos.
    Shot gui = Render("gui", 480, [&] {
        Rect(0, 0, 640, 480, RGBAColor(14, 14, 14, 255));
        Draw("gui_icons/aboutbanner", 80, 10);
        for (size_t i = 0; i < icons.size(); ++i)
            Draw("gui_icons/" + icons[i], 20 + 32.0f * i, 130);
        Rect(0, 170, 640, 310, White);
        Draw("logos/fmod", 10, 180);
        Draw("logos/cpp", 400, 180);
        Draw("logos/curl", 10, 340);
        Draw("logos/opengl", 340, 340);
    });
    for (size_t i = 0; i < icons.size(); ++i)
    {
        int lit = 0;
        // A 16x16 cell is counted per icon. Pixels with red above 60 stand out from the
        // background's red of 14, and at least 21 of them must be found.
        for (int y = 130; y < 146; ++y)
            for (int x = 20 + 32 * static_cast<int>(i); x < 36 + 32 * static_cast<int>(i); ++x)
                lit += gui.At(x, y).r > 60;
        EXPECT_GT(lit, 20) << icons[i];
    }

    // The intro's program logo: the first and last frame of the animation
    // (5 x 4 frames of 350 x 420 a sheet) drawn where the intro puts them.
    for (const auto& [sheet, cell] : std::vector<std::pair<std::string, int>>{{"ulmaris0", 12}, {"ulmaris1", 18}})
    {
        Shot intro = Render("intro_" + sheet, 480, [&] {
            Rect(0, 0, 640, 480, White);
            // A cell picks the frame at column cell % 5 and row cell / 5. Cell 12 is source (700,
            // 840) and cell 18 is source (1050, 1260), each 350 by 420.
            const glm::vec4 source((cell % 5) * 350.0f, (cell / 5) * 420.0f, 350, 420);
            Batch().DrawTextureRegion(source, Picture("logos/" + sheet), White, glm::vec2(145, 30), 0.0f, 1.0f);
        });
        // The frame covers x 145 to 495 and rows 30 to 450, and at least 1001 of those pixels must
        // be TitleBox-coloured.
        EXPECT_GT(intro.Count(TitleBox, 145, 30, 495, 450), 1000) << sheet;
    }
}
