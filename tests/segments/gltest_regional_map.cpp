// The regional map screens under a real window with the packed Data.000: the
// map composed from the archive's tiles around Des Moines, city icons placed
// by their projected positions and culled at the map window's edges, the
// observation and forecast fills with their unavailable forms, and the
// configuration's preview; and every picture of the icon table clear of its
// own city's name and temperature. Frames are written as
// segments_regional_*.png.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "foundation/DataManager.h"
#include "foundation/DateTime.h"
#include "presentation/LocaleClock.h"
#include "segments/RegionalForecast92.h"
#include "segments/RegionalIconTable.h"
#include "segments/RegionalObs92.h"
#include "segments/RegionalPreview.h"
#include "support/ArchivePicture.h"
#include "support/RegionalCities.h"
#include "support/RegionalInk.h"
#include "support/ScreenGLTest.h"

using namespace ScreenTest;
using namespace SegmentsTest;
using EngineTest::ArchivePicture;

namespace
{

const glm::vec2 DesMoines(-93.6091f, 41.6005f);
const glm::vec2 Omaha(-95.9345f, 41.2565f);
const glm::vec2 CedarRapids(-91.6656f, 41.9779f);
const glm::vec2 Kirksville(-92.5833f, 40.1948f);
const glm::vec2 SiouxCity(-96.4003f, 42.4999f);
const glm::vec2 Davenport(-90.5776f, 41.5236f);
// Off the window around Des Moines: right of it, and below it.
const glm::vec2 Chicago(-87.6298f, 41.8781f);
const glm::vec2 KansasCity(-94.5786f, 39.0997f);

constexpr RGBAColor Temperature = RegionalWeatherIcon::TemperatureColor;
constexpr RGBAColor CityName = RegionalWeatherIcon::CityColor;

class RegionalMapGL : public ScreenGLTest
{
protected:
    void SetUp() override
    {
        ScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_config.m_home.m_longLat = DesMoines;
        m_config.m_regionalMapOffset = glm::ivec2(0, 0);
    }

    CityRegional& Add(const std::string& name, const glm::vec2& position, uint8_t flags = 3)
    {
        m_config.m_regionalCities.push_back(MakeRegional(name, position, flags));
        return *m_config.m_regionalCities.back();
    }

    static const RegionalWeatherIcon* IconOf(const GraphicalRegionalSegment& screen, const std::string& city)
    {
        for (const RegionalWeatherIcon& icon : screen.GetCityIcons())
            if (icon.m_cityText == city)
                return &icon;
        return nullptr;
    }

    static std::vector<std::string> IconLayerNames(GraphicalRegionalSegment& screen)
    {
        std::vector<std::string> names;
        for (const Quorin::Drawable* layer : screen.GetLayers())
            if (layer->m_name.rfind(GraphicalRegionalSegment::IconLayerPrefix, 0) == 0)
                names.push_back(layer->m_name);
        return names;
    }

    // The map window of the 4800 x 3000 map at the view origin, assembled
    // from the archive's tile pictures.
    static Shot ExpectedMap(const glm::ivec2& origin, const glm::ivec2& size)
    {
        Shot map;
        map.width = size.x;
        map.height = size.y;
        map.pixels.assign(size_t(size.x) * size.y * 4, 0);
        for (int row = origin.y / 600; row <= (origin.y + size.y - 1) / 600; ++row)
            for (int column = origin.x / 800; column <= (origin.x + size.x - 1) / 800; ++column)
            {
                const Shot tile = ArchivePicture("Regional/map" + std::to_string(column + 6 * row));
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                    {
                        const int mx = origin.x + x - column * 800;
                        const int my = origin.y + y - row * 600;
                        if (mx < 0 || my < 0 || mx >= tile.width || my >= tile.height)
                            continue;
                        std::copy_n(&tile.pixels[(size_t(my) * tile.width + mx) * 4], 4,
                                    &map.pixels[(size_t(y) * size.x + x) * 4]);
                    }
            }
        return map;
    }

    // Pixels of the frame in the rectangle that differ from the map beneath.
    static int DifferingFromMap(const Shot& frame, const Shot& map, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(y0, 90); y < std::min(y1, 399); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 640); ++x)
                n += !(frame.At(x, y) == map.At(x, y - 90));
        return n;
    }

    // Pixels of the colour inside a text's measured rectangle (with a margin
    // for the outline).
    static int TextPixels(const Shot& frame, const glm::vec2& position, const glm::vec2& size, const RGBAColor& c)
    {
        return frame.Count(c, int(position.x) - 2, int(position.y) - 2, int(position.x + size.x) + 2,
                           int(position.y + size.y) + 2);
    }
};

} // namespace

TEST_F(RegionalMapGL, TheMapWindowIsComposedFromTheArchiveTilesAroundHome)
{
    struct Case
    {
        glm::ivec2 offset;
        const char* name;
    };
    // Centred on Des Moines the window spans four tiles; offsets move it
    // within one tile and against the map's edge.
    for (const Case& c : {Case{{0, 0}, "regional_map_desmoines"}, Case{{-150, 120}, ""},
                          Case{{300, -300}, ""}})
    {
        m_config.m_regionalMapOffset = c.offset;
        RegionalPreview preview;
        preview.Init(Renderer(), true);
        const auto [origin, size] = preview.GetViewRect();
        ASSERT_EQ(size, glm::ivec2(640, 309));
        const glm::ivec2 home = preview.ProjectToMap(DesMoines);
        EXPECT_EQ(origin, home + c.offset - glm::ivec2(320, 154));

        const Shot map = Read(*preview.GetMapTexture(), "");
        const Shot expected = ExpectedMap(origin, size);
        int differing = 0;
        for (size_t i = 0; i < map.pixels.size(); ++i)
            differing += map.pixels[i] != expected.pixels[i];
        EXPECT_EQ(differing, 0) << c.offset.x << "," << c.offset.y;

        if (*c.name)
        {
            const Shot frame = Frame(preview, c.name);
            // The map layer lies at (0, 90) on the screen.
            EXPECT_EQ(frame.At(5, 95), expected.At(5, 5));
            EXPECT_EQ(frame.At(600, 380), expected.At(600, 290));
        }
    }
}

TEST_F(RegionalMapGL, ObservationsAroundDesMoinesArePlacedAndCulled)
{
    GiveReport(Add("Des Moines", DesMoines), "Rain", 21.5);
    GiveReport(Add("Omaha", Omaha), "Cloudy", 10.0);
    CityRegional& bad = Add("Cedar Rapids", CedarRapids);
    GiveReport(bad, "Rain", 10.0);
    bad.m_report.m_badData = true;
    // The archive shows SnowToRain with the RainSnow picture; no icon at all
    // is named Meteors: that city shows its name and temperature alone.
    GiveReport(Add("Kirksville", Kirksville), "SnowToRain", 0.0);
    GiveReport(Add("Davenport", Davenport), "Meteors", -40.0);
    GiveReport(Add("Sioux City", SiouxCity, CityRegional::FlagForecast), "Rain", 10.0);
    GiveReport(Add("Chicago", Chicago), "Rain", 10.0);
    GiveReport(Add("Kansas City", KansasCity), "Rain", 10.0);

    RegionalObs92 screen;
    screen.Init(Renderer(), false);
    Play(screen, 0.25);
    const Shot frame = Frame(screen, "regional_observations");

    ASSERT_EQ(screen.GetCityIcons().size(), 5u);
    const std::vector<std::string> layers = IconLayerNames(screen);
    EXPECT_EQ(layers, (std::vector<std::string>{
                          "regional weather icon RegionalIcons/9209/Rain",
                          "regional weather icon RegionalIcons/9209/Cloudy",
                          "regional weather icon ",
                          "regional weather icon RegionalIcons/9209/SnowToRain",
                          "regional weather icon ",
                      }));
    // The map under everything; the icons over every layer but the strip's
    // background, which the line lays over them while it shows.
    EXPECT_EQ(screen.GetLayers().front()->m_name, GraphicalRegionalSegment::MapLayerName);
    auto last = screen.GetLayers().rbegin();
    if ((*last)->m_name == "LDL segment LDL background")
        ++last;
    EXPECT_EQ((*last)->m_name, layers.back());
    for (const char* culled : {"Sioux City", "Chicago", "Kansas City"})
        EXPECT_EQ(IconOf(screen, culled), nullptr) << culled;

    const auto [origin, size] = screen.GetViewRect();
    const Shot map = ExpectedMap(origin, size);

    const RegionalWeatherIcon* home = IconOf(screen, "Des Moines");
    ASSERT_NE(home, nullptr);
    // The home city sits at the window's centre, 40 pixels above its place.
    EXPECT_EQ(home->m_position, glm::vec2(320.0f, 90.0f + 154.0f - 40.0f));
    EXPECT_EQ(home->m_temperatureText, "71");
    EXPECT_GT(TextPixels(frame, home->m_temperatureTextPosition, home->m_temperatureTextSize, Temperature), 20);
    EXPECT_GT(TextPixels(frame, home->m_cityTextPosition, home->m_cityTextSize, CityName), 20);
    // The rain picture at the anchor plus (-5, 6), 75 x 60.
    const int ax = int(home->m_position.x);
    const int ay = int(home->m_position.y);
    EXPECT_GT(DifferingFromMap(frame, map, ax, ay + 16, ax + 70, ay + 66), 300);

    const RegionalWeatherIcon* omaha = IconOf(screen, "Omaha");
    ASSERT_NE(omaha, nullptr);
    const glm::ivec2 omahaPixel = screen.ProjectToMap(Omaha);
    EXPECT_EQ(omaha->m_position, glm::vec2(omahaPixel - origin + glm::ivec2(0, 50)));
    EXPECT_EQ(omaha->m_temperatureText, "50");

    // Unusable report: the name alone.
    const RegionalWeatherIcon* cedar = IconOf(screen, "Cedar Rapids");
    ASSERT_NE(cedar, nullptr);
    EXPECT_EQ(cedar->m_temperatureText, "");
    EXPECT_TRUE(cedar->m_sheets.empty() || !cedar->m_sheets.front());
    EXPECT_GT(TextPixels(frame, cedar->m_cityTextPosition, cedar->m_cityTextSize, CityName), 20);

    for (const char* city : {"Kirksville", "Davenport"})
    {
        const RegionalWeatherIcon* icon = IconOf(screen, city);
        ASSERT_NE(icon, nullptr) << city;
        const int x = int(icon->m_position.x);
        const int y = int(icon->m_position.y);
        // Right of the temperature's shadow, below the name's descenders: the
        // picture alone.
        const int picture = DifferingFromMap(frame, map, x, y + 16, x + 70, y + 66);
        if (std::string(city) == "Davenport")
            EXPECT_EQ(picture, 0);
        else
            EXPECT_GT(picture, 300);
        EXPECT_GT(TextPixels(frame, icon->m_temperatureTextPosition, icon->m_temperatureTextSize, Temperature), 10)
            << city;
    }
}

TEST_F(RegionalMapGL, ForecastsShowTheFirstPeriodAndStaleOnesAsMissing)
{
    GiveForecast(Add("Des Moines", DesMoines), "Tonight", "Rain", "75");
    CityRegional& stale = Add("Omaha", Omaha);
    GiveForecast(stale, "Last Tuesday", "Clear1", "99");
    stale.m_forecast.m_badData = true;
    GiveForecast(Add("Cedar Rapids", CedarRapids), "Tonight", "Snow", "12");
    Add("Kirksville", Kirksville, CityRegional::FlagObservations);

    RegionalForecast92 screen;
    screen.Init(Renderer(), false);
    Play(screen, 0.25);
    const Shot frame = Frame(screen, "regional_forecast");

    EXPECT_EQ(screen.m_title[1], "Tonight");
    ASSERT_EQ(screen.GetCityIcons().size(), 3u);
    EXPECT_EQ(IconOf(screen, "Des Moines")->m_picture, "RegionalIcons/9209/Rain");
    EXPECT_EQ(IconOf(screen, "Des Moines")->m_temperatureText, "75");
    EXPECT_EQ(IconOf(screen, "Omaha")->m_picture, "");
    EXPECT_EQ(IconOf(screen, "Omaha")->m_temperatureText, "");
    EXPECT_EQ(IconOf(screen, "Cedar Rapids")->m_temperatureText, "12");
    EXPECT_EQ(IconOf(screen, "Kirksville"), nullptr);
    // The period as the second title line, under "Forecast for".
    EXPECT_GT(frame.Count(Segment::TitleColor, 160, 50, 400, 80), 50);

    // With every forecast missing the map shows names only and no period.
    for (const auto& city : m_config.m_regionalCities)
        city->m_forecast.m_days.clear();
    RegionalForecast92 empty;
    empty.Init(Renderer(), false);
    const Shot unavailable = Frame(empty, "regional_forecast_unavailable");
    EXPECT_EQ(empty.m_title[1], "");
    for (const RegionalWeatherIcon& icon : empty.GetCityIcons())
    {
        EXPECT_EQ(icon.m_picture, "");
        EXPECT_EQ(icon.m_temperatureText, "");
    }
    EXPECT_EQ(unavailable.Count(Temperature, 0, 90, 640, 399), 0);
}

TEST_F(RegionalMapGL, ServerTextsOfThousandsOfLettersKeepToTheirPlaces)
{
    GiveForecast(Add("Des Moines", DesMoines), std::string(6000, 'W'), "Rain", std::string(6000, '8'));
    GiveForecast(Add("Cedar Rapids", CedarRapids), "Tonight", "Snow", "12");
    const size_t flushes = BatchFlushes();
    RegionalForecast92 screen;
    ASSERT_NO_THROW(screen.Init(Renderer(), false));
    Play(screen, 0.25);
    const Shot frame = Frame(screen, "regional_forecast_long_texts");
    EXPECT_EQ(BatchFlushes(), flushes) << "every text cut to its place";

    // The period's name ends before the clock; "Cedar Rapids" comes last and
    // gives the title, so give the long one the last word.
    GiveForecast(*m_config.m_regionalCities[1], std::string(6000, 'W'), "Snow", "12");
    RegionalForecast92 again;
    again.Init(Renderer(), false);
    const Shot titled = Frame(again, "regional_forecast_long_title");
    EXPECT_EQ(again.m_title[1].rfind("WWW", 0), 0u);
    EXPECT_GT(titled.Count(Segment::TitleColor, 167, 52, 400, 85), 100);
    EXPECT_EQ(titled.Count(Segment::TitleColor, 408, 52, 640, 85), 0);
    // The longest name of a period stays whole.
    GiveForecast(*m_config.m_regionalCities[1], "Wednesday Night", "Snow", "12");
    RegionalForecast92 longest;
    longest.Init(Renderer(), false);
    EXPECT_EQ(longest.m_title[1], "Wednesday Night");

    // The long High is cut to its room, so the city keeps its icon on the map.
    const RegionalWeatherIcon* home = IconOf(screen, "Des Moines");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->m_picture, "RegionalIcons/9209/Rain");
    EXPECT_FALSE(home->m_temperatureText.empty());
    EXPECT_LE(home->m_temperatureTextSize.x, RegionalForecast92::TemperatureRoom);
    EXPECT_GT(TextPixels(frame, home->m_temperatureTextPosition, home->m_temperatureTextSize, Temperature), 10);
}

TEST_F(RegionalMapGL, NoPictureTouchesItsOwnCitysNameOrTemperature)
{
    // Every picture of the icon table under a name of everyday length and one
    // of the longest that the city finder gives (14 letters), both with
    // letters that reach below the line, and temperatures of three
    // characters: by what the screen really inks, a clear pixel stays
    // between the picture and each text. The icons' surroundings are
    // gathered on one sheet, segments_regional_own_pictures.png.
    CityRegional& city = Add("Sioux City", DesMoines, CityRegional::FlagForecast);
    const std::pair<const char*, const char*> texts[] = {{"Sioux City", "-10"}, {"Cape Girardeau", "100"}};
    const glm::ivec2 cell(200, 92);
    const int columns = 4;
    Shot sheet;
    sheet.width = cell.x * columns;
    sheet.height = cell.y * int((regional_icons::Rows().size() * 2 + columns - 1) / columns);
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 0);
    int shown = 0;
    for (const regional_icons::Row& row : regional_icons::Rows())
    {
        if (row.name.empty())
            continue;
        for (const auto& [name, temperature] : texts)
        {
            SCOPED_TRACE(std::string(row.name) + " under " + name);
            city.SetName(name);
            GiveForecast(city, "Tonight", std::string(row.name), temperature);
            RegionalForecast92 screen;
            screen.Init(Renderer(), false);
            const RegionalWeatherIcon* icon = IconOf(screen, name);
            ASSERT_NE(icon, nullptr);
            const std::vector<InkBox> ink = IconInk(Renderer(), *icon);
            ASSERT_EQ(ink.size(), 3u);
            if (ink[2].Empty())
                continue; // a name without a picture in the archive
            EXPECT_FALSE(ink[0].Empty());
            EXPECT_FALSE(ink[1].Empty());
            for (const InkBox& text : {ink[0], ink[1]})
                EXPECT_TRUE(InksApart(text, ink[2]))
                    << text.part << " " << text.x0 << "," << text.y0 << " to " << text.x1 << "," << text.y1
                    << "; picture " << ink[2].x0 << "," << ink[2].y0 << " to " << ink[2].x1 << ","
                    << ink[2].y1;

            const Shot frame = Frame(screen);
            const glm::ivec2 from = glm::ivec2(icon->m_position) - glm::ivec2(cell.x / 2, 20);
            const glm::ivec2 to((shown % columns) * cell.x, (shown / columns) * cell.y);
            for (int y = 0; y < cell.y; ++y)
                for (int x = 0; x < cell.x; ++x)
                    if (from.x + x >= 0 && from.x + x < 640 && from.y + y >= 0 && from.y + y < 480)
                        std::copy_n(&frame.pixels[(size_t(from.y + y) * 640 + from.x + x) * 4], 4,
                                    &sheet.pixels[(size_t(to.y + y) * sheet.width + to.x + x) * 4]);
            ++shown;
        }
    }
    EXPECT_GE(shown, 60);
    Write(sheet, "regional_own_pictures");
}

TEST_F(RegionalMapGL, AnIconIsCulledByItsWholePicture)
{
    // Moved down until the texts' box ends on the window's last row, the
    // picture hangs below them: the icon must go, not be cut by the line.
    CityRegional& city = Add("Omaha", Omaha);
    RegionalPreview preview;
    preview.Init(Renderer(), true);
    RegionalWeatherIcon* icon = preview.FindCityIcon(&city);
    ASSERT_NE(icon, nullptr);
    const glm::vec2 picture = icon->GetSize();
    ASSERT_GT(picture.y, 0.0f);
    const float pictureBottom = icon->m_position.y + icon->m_drawOffset.y + picture.y;
    const float textsBottom = icon->m_temperatureTextPosition.y + icon->m_temperatureTextSize.y;
    ASSERT_GT(pictureBottom, textsBottom) << "the picture reaches below the texts";
    EXPECT_FLOAT_EQ(icon->m_boundingBox.y + icon->m_boundingBox.height, pictureBottom);

    // The picture's bottom on the window's last row (399): shown whole.
    city.m_pixelOffset.y += 399 - static_cast<int>(pictureBottom);
    preview.Init(Renderer(), true);
    icon = preview.FindCityIcon(&city);
    ASSERT_NE(icon, nullptr);
    Frame(preview, "regional_bottom_touching");

    // Past it, though the texts alone would still fit: dropped.
    city.m_pixelOffset.y += 1;
    preview.Init(Renderer(), true);
    EXPECT_EQ(preview.FindCityIcon(&city), nullptr);
    const Shot frame = Frame(preview, "regional_bottom_beyond");
    EXPECT_EQ(frame.Count(CityName, 0, 90, 640, 399), 0);
}

TEST_F(RegionalMapGL, PreviewShowsEverySampleAndMovesIconsForTheMapWindow)
{
    CityRegional& home = Add("Des Moines", DesMoines, CityRegional::FlagObservations);
    CityRegional& omaha = Add("Omaha", Omaha, CityRegional::FlagForecast);
    CityRegional& chicago = Add("Chicago", Chicago);
    CityRegional& hidden = Add("Nowhere", Davenport, 0);

    RegionalPreview preview;
    preview.Init(Renderer(), false);
    const Shot frame = Frame(preview, "regional_preview");
    ASSERT_EQ(preview.GetCityIcons().size(), 2u);
    for (const RegionalWeatherIcon& icon : preview.GetCityIcons())
    {
        EXPECT_EQ(icon.m_picture, "RegionalIcons/9209/Clear1");
        EXPECT_EQ(icon.m_temperatureText, "75");
    }
    // The second title line in the body text colour, no clock or line.
    EXPECT_GT(frame.Count(DefaultTextColor, 160, 50, 500, 80), 50);

    RegionalWeatherIcon* homeIcon = preview.FindCityIcon(&home);
    ASSERT_NE(homeIcon, nullptr);
    EXPECT_NE(preview.FindCityIcon(&omaha), nullptr);
    EXPECT_EQ(preview.FindCityIcon(&chicago), nullptr);
    EXPECT_EQ(preview.FindCityIcon(&hidden), nullptr);
    preview.RepositionCityIcon(&chicago);

    // A city's pixel offset moves its icon at once, without a new map.
    const glm::vec2 before = homeIcon->m_position;
    const regional_layout::Box boxBefore = homeIcon->m_boundingBox;
    home.m_pixelOffset = glm::ivec2(10, -5);
    preview.RepositionCityIcon(&home);
    EXPECT_EQ(homeIcon->m_position, before + glm::vec2(10.0f, -5.0f));
    EXPECT_FLOAT_EQ(homeIcon->m_boundingBox.x, boxBefore.x + 10.0f);
    EXPECT_EQ(glm::vec2(preview.GetIconPosition(home)), homeIcon->m_position);

    // The inset rectangle of the city finder: the view less 50 on each side.
    const auto [origin, size] = preview.GetViewRect();
    const IntRect inset = preview.GetInsetViewRect();
    EXPECT_EQ(inset.x, origin.x + 50);
    EXPECT_EQ(inset.y, origin.y + 50);
    EXPECT_EQ(inset.width, 540);
    EXPECT_EQ(inset.height, 209);

    // The map options window renames a city on its icon.
    homeIcon->SetCityText("Des Moines Metro");
    EXPECT_GT(homeIcon->m_cityTextSize.x, 0.0f);
    EXPECT_LT(homeIcon->m_cityTextPosition.x, before.x + 10.0f - 60.0f);
}

TEST_F(RegionalMapGL, AnIconTouchingTheWindowEdgeIsShownAndOnePixelBeyondIsNot)
{
    CityRegional& city = Add("Omaha", Omaha);
    RegionalPreview preview;
    preview.Init(Renderer(), true);
    const RegionalWeatherIcon* icon = preview.FindCityIcon(&city);
    ASSERT_NE(icon, nullptr);
    const int boxX = int(icon->m_boundingBox.x);

    // The icon moved left until its box begins at x 0: still shown.
    city.m_pixelOffset.x = -boxX;
    preview.Init(Renderer(), true);
    icon = preview.FindCityIcon(&city);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(int(icon->m_boundingBox.x), 0);
    Frame(preview, "regional_edge_touching");

    // One pixel further: dropped whole, not drawn cut off.
    city.m_pixelOffset.x = -boxX - 1;
    preview.Init(Renderer(), true);
    EXPECT_EQ(preview.FindCityIcon(&city), nullptr);
    EXPECT_TRUE(preview.GetCityIcons().empty());
    const Shot frame = Frame(preview, "regional_edge_beyond");
    EXPECT_EQ(frame.Count(CityName, 0, 90, 640, 399), 0);
}

TEST_F(RegionalMapGL, InitAgainReplacesEveryIconAndReusesCachedTiles)
{
    Add("Des Moines", DesMoines);
    Add("Omaha", Omaha);
    RegionalPreview preview;
    for (int round = 0; round < 3; ++round)
    {
        preview.Init(Renderer(), true);
        EXPECT_EQ(IconLayerNames(preview).size(), 2u) << round;
        EXPECT_EQ(preview.GetCityIcons().size(), 2u);
    }
    // The preview keeps its four tiles between Inits.
    EXPECT_EQ(preview.TileCacheSize(), 4u);
    // A city removed from the locale is gone at the next Init.
    m_config.m_regionalCities.pop_back();
    preview.Init(Renderer(), true);
    EXPECT_EQ(IconLayerNames(preview).size(), 1u);
}

TEST_F(RegionalMapGL, PreviewsOfTheBroadcastScreensShowSampleIcons)
{
    Add("Des Moines", DesMoines, CityRegional::FlagObservations);
    Add("Omaha", Omaha, CityRegional::FlagForecast);

    // Today is the locale's: three days from the machine's own date, so
    // that a weekday read from the machine's clock cannot match it.
    const DateTime localeToday(DateTime::Now().timePoint + std::chrono::hours(72));
    SetLocaleNowSource([localeToday] { return localeToday; });
    RegionalForecast92 forecast;
    forecast.Init(Renderer(), true);
    SetLocaleNowSource(nullptr);
    EXPECT_EQ(forecast.m_title[1], localeToday.GetWeekdayName());
    ASSERT_EQ(forecast.GetCityIcons().size(), 1u);
    EXPECT_EQ(forecast.GetCityIcons()[0].m_cityText, "Omaha");
    EXPECT_EQ(forecast.GetCityIcons()[0].m_temperatureText, "75");
    Frame(forecast, "regional_forecast_preview");

    RegionalObs92 observations;
    observations.Init(Renderer(), true);
    ASSERT_EQ(observations.GetCityIcons().size(), 1u);
    EXPECT_EQ(observations.GetCityIcons()[0].m_cityText, "Des Moines");
    EXPECT_EQ(observations.GetCityIcons()[0].m_picture, "RegionalIcons/9209/Clear1");
}
