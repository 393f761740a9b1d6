// The travel cities forecast: the locale's 24 travel cities, one row each
// with its name, weather icon and the low and high temperatures of its next
// forecast period, scrolling upwards under a fixed title over a moving
// gradient for a fixed 1438/30 s, whatever the flavor sets.
//
// When the travel forecasts are not all usable (not exactly 24 cities, a bad
// forecast, a city without a period) the screen shows "Travel Data" /
// "Temporarily" / "Unavailable" over a notice picture for 12 s and then
// hands the rest of its time to an embedded local forecast screen. An icon
// name the table lacks, or a picture the archive lacks, leaves that row
// without an icon; neither ends the program.
//
// Each row is rendered once per Init into its own 511 x 60 texture; while the
// list scrolls a frame draws one quad and one icon per row, ahead of the last
// tick by the frame time x the current velocity. The vertical bulletin scroll
// holds and releases the scroll with GraphicalTCF::SetHold.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "engine/SpriteFont.h"
#include "presentation/LDLSegment.h"
#include "segments/TravelCitiesLayout.h"
#include "segments/WeatherIcon.h"

class LocalForecast;

class TravelCitiesForecast : public LDLSegment
{
public:
    // One row: the name and the two temperatures rendered into the row's
    // texture (the drawable's texture).
    class TravelCity : public Quorin::Drawable
    {
    public:
        TravelCity() = default;
        TravelCity(const TravelCity&) = delete;
        TravelCity& operator=(const TravelCity&) = delete;
        ~TravelCity() = default;

        // Renders the texts into the row texture (made when there is none).
        // Throws ZephraException "TravelCity::Init: font pointer is null"
        // without a font.
        void Init(Quorin::RenderManager& renderer);
        // The row texture at its position + t x the current velocity (the
        // draw offset is not used).
        void Draw(Quorin::SpriteBatch& batch, const double& t, const glm::vec2& offset) override;

        // Name first, then the first and the second temperature.
        std::vector<ScreenText> m_texts;
        Quorin::SpriteFont* m_font = nullptr;
        // The segment's current velocity.
        const glm::vec2* m_velocity = nullptr;

    protected:
        glm::vec2 LookAhead(const double& t) const;
    };

    // A row with its weather icon.
    class GraphicalTravelCity : public TravelCity
    {
    public:
        GraphicalTravelCity() = default;
        ~GraphicalTravelCity() = default;

        // The icon's animation.
        void Update(const double& dt) override;
        void Draw(Quorin::SpriteBatch& batch, const double& t, const glm::vec2& offset) override;
        // The row at p, its icon at p + the icon offset.
        void SetPosition(const glm::vec2& position) override;

        WeatherIcon m_icon;
        glm::vec2 m_iconOffset{0.0f, 0.0f};
    };

    // Still velocities, the fixed duration and the "TF" narrations.
    TravelCitiesForecast(const std::string& title1, const std::string& title2);

    // The lower display line's data sets and every travel city's forecast.
    void CollectData(DataSetCollection& data) override;

    glm::vec2 m_scrollVelocity{0.0f, 0.0f};
    // What the rows look ahead with: the scroll velocity while scrolling,
    // (0, 0) while held or standing.
    glm::vec2 m_currentVelocity{0.0f, 0.0f};
    std::vector<std::shared_ptr<GraphicalTravelCity>> m_rows;
};

class GraphicalTCF : public TravelCitiesForecast
{
public:
    GraphicalTCF();
    ~GraphicalTCF();

    // Fonts, gradient, the rows from the travel forecasts (four sample rows
    // in a preview), and the local forecast when the data cannot be shown.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Scrolls, then snaps the rows; past the notice, runs the local forecast.
    void Update(const double& dt) override;
    void RenderText(Quorin::RenderManager& renderer) override;
    void EndRenderText(Quorin::RenderManager& renderer) override;
    void PreRender(Quorin::RenderManager& renderer, const double& t) override;
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    // Always 1438/30 s.
    double GetDuration(int pages) override;
    bool IsDone() override;
    double GetOverrun() override;
    double GetShowingDuration() override;
    std::string GetName() override;
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The travel cities' data sets and, for the local forecast that takes
    // the screen's place when they cannot be shown, the home zone forecast.
    void CollectData(DataSetCollection& data) override;

    // Stops (true) or resumes (false) the scroll; time keeps counting.
    void SetHold(bool hold);
    // Rows on screen get the bulletin scroll's travel intro; the notice of
    // unavailable data the plain one.
    BulletinUnderlay GetBulletinUnderlay() override;
    void HoldForBulletin(bool hold) override { SetHold(hold); }

    Quorin::Background m_travelGradient;
    std::string m_iconPath = TravelCitiesLayout::IconFolder;
    Quorin::Background m_unavailableLayer;
    Quorin::SpriteFont m_headerFont;
    Quorin::SpriteFont m_rowFont;
    bool m_rowsNotPlaced = true;
    // The travel data cannot be shown at this showing.
    bool m_unavailable = false;
    // The high temperature stands in the first column.
    bool m_columnsSwapped = false;
    bool m_held = false;
    std::unique_ptr<LocalForecast> m_localForecast;

private:
    void BuildRows(Quorin::RenderManager& renderer, bool preview);
    void AddRow(Quorin::RenderManager& renderer, const std::string& name,
                const WeatherForecast::ForecastInfo& period);
    void MoveRows(const glm::vec2& movement);
    // The second title line: "For " and the day, cut before the clock.
    void SetDayTitle(const std::string& day);
    // Past the notice, the local forecast plays in this screen's place.
    bool ShowsLocalForecast() const;
    // The scroll runs at this moment (not held, not before or after it).
    bool Scrolling() const;
    // The process-wide travel icons by data name.
    static WeatherIconTable& TravelIcons();

    // The local forecast has had its first tick.
    bool m_localForecastStarted = false;
};
