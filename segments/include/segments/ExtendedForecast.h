// The extended forecast screen: three forecast days side by side, each in a
// box with the day's short name, a weather icon, a short condition text and
// the low and high temperatures, under the locale's own first title line and
// "Extended Forecast".
//
// Three classes: ExtendedForecastSegment (titles, narration, data sets),
// GraphicalExtendedForecastSegment (the three day boxes and the icon table)
// and ExtendedForecast9209 (the concrete screen: title layout and icons).
// The home city's extended forecast is read once, in Init. A forecast that
// is bad or has fewer than three days shows the boxes empty under
// "Temporarily Unavailable"; an icon that cannot be shown leaves a short
// error text in its box, and a day that names no icon shows without one.
// None of these ends the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "engine/SpriteFont.h"
#include "feeds/WeatherForecast.h"
#include "presentation/LDLSegment.h"
#include "presentation/Segment.h"
#include "segments/ExtendedForecastLayout.h"
#include "segments/WeatherIcon.h"

class ExtendedForecastSegment : public LDLSegment
{
public:
    // An empty first title line, "Extended Forecast" and the "EF" narrations.
    ExtendedForecastSegment();

    // The lower display line's data sets and the home city's extended forecast.
    void CollectData(DataSetCollection& data) override;
};

class GraphicalExtendedForecastSegment : public ExtendedForecastSegment
{
public:
    // One day's box: its picture, icon and texts; a layer of the screen.
    class EFBox : public Quorin::Drawable
    {
    public:
        // day may be null (no data: the box shows its picture and the labels).
        EFBox(const glm::vec2& position, const WeatherForecast::ForecastInfo* day, WeatherIconTable* icons,
              const WeatherIconSubstitutes* substitutes);
        EFBox(const EFBox&) = delete;
        EFBox& operator=(const EFBox&) = delete;
        ~EFBox() = default;

        // The box picture and fonts, the texts and the icon. A picture or
        // font that the program ships and the archive lacks throws.
        void Init(Quorin::RenderManager& renderer);
        void Update(const double& dt) override;
        void Draw(Quorin::SpriteBatch& batch, const double& dt, const glm::vec2& offset) override;
        glm::vec2 GetSize() override;

        WeatherIcon m_icon;
        Quorin::SpriteFont m_valueFont;
        Quorin::SpriteFont m_textFont;
        // Every text of the box, placed relative to its top-left corner.
        std::vector<ExtendedForecastLayout::BoxText> m_texts;
        const WeatherForecast::ForecastInfo* m_day;
        WeatherIconTable* m_icons;
        const WeatherIconSubstitutes* m_substitutes;
        // Why the icon is not shown; empty when it is (or there is no day).
        std::string m_iconError;

    private:
        void LoadIcon();
    };

    GraphicalExtendedForecastSegment();

    // The boxes from the home city's extended forecast (or the sample days
    // of a preview), then the LDL screen's Init.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Layers (boxes included), the notice without data, the text texture.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;

    WeatherIconTable m_icons;
    // Data names shown with another picture of the table.
    WeatherIconSubstitutes m_iconSubstitutes;
    // No usable forecast (and not a preview).
    bool m_noData = false;
    std::vector<std::unique_ptr<EFBox>> m_boxes;
    // The days the boxes point into.
    std::vector<WeatherForecast::ForecastInfo> m_days;

private:
    // True when the forecast can fill the boxes; logs why not.
    static bool IsUsable(const WeatherForecast& forecast);
};

class ExtendedForecast9209 : public GraphicalExtendedForecastSegment
{
public:
    ExtendedForecast9209();

    // The locale's title, a fresh icon table, then the boxes.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    std::string GetName() override;
    std::shared_ptr<Segment> CreateNewDerived() override;
};
