// The current-conditions screen, data side and drawing: the latest
// observation of the home area (city, temperature, icon, condition, humidity,
// pressure and its trend, wind with gusts, wind chill or heat index) in the
// blue box under the title, with the lower display line and the clock.
//
// CurrentConditions chooses the city and says whether its report is usable;
// GraphicalCurrentConditions fills the texts, loads the icon and draws, with
// two hooks for the concrete screen: its layout table and its icon table.
// The report is read once, in Init; what the screen shows is that snapshot.
//
// The report comes from the data server: an icon name that the icon table or
// the archive lacks is logged and the report shown without an icon (as one
// that names none), instead of ending the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "presentation/DataSegment.h"
#include "segments/CurrentConditionsTexts.h"
#include "segments/ScreenText.h"
#include "segments/WeatherIcon.h"

class CityCC;

class CurrentConditions : public DataSegment
{
public:
    // Titles "Current" and "Conditions", the narrations of the "CC" family.
    CurrentConditions();

    // The chosen city's report passes WeatherReport::HasCurrentData.
    bool m_hasData = false;
    // The report names an icon.
    bool m_hasIcon = false;
    // The primary current-conditions city when its report is usable, else
    // the backup; null until Init. Not owned.
    CityCC* m_city = nullptr;
};

class GraphicalCurrentConditions : public CurrentConditions
{
public:
    static constexpr glm::vec2 NoReportPosition{176.0f, 194.0f};
    static constexpr float RightColumnAnchor = 540.0f;
    // Caller name of the icon look-ups in the log.
    static constexpr const char* LogName = "CC";

    // The city, its texts and its icon (see the file comment).
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // The line and the clock, then the icon's animation while it shows a report.
    void Update(const double& dt) override;
    // Titles, then the layout table, or "No Report Available".
    void RenderText(Quorin::RenderManager& renderer) override;
    // Layers, line and clock, the icon, then the shared text texture.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;

    // Fills m_table from m_values (and the city) for this showing.
    virtual void SetLayout(Quorin::RenderManager& renderer) = 0;
    // Fills m_icons.
    virtual void BuildIconTable() = 0;

    // True when the screen shows the unavailable form: no usable report and
    // not a preview.
    bool ShowsNoReport() const;

    WeatherIconTable m_icons;
    CurrentConditionsTexts m_values;
    std::vector<std::string> m_conditionLines;
    // The texts as drawn: one row per item of the layout.
    std::vector<ScreenText> m_table;
    // The key into m_icons of the icon shown; empty when none is.
    std::string m_iconName;
    // The rows that a condition of several lines leaves the icon between its
    // last line and the wind line (top, bottom exclusive), set by SetLayout;
    // without them the icon stands where its table places it.
    std::optional<glm::vec2> m_iconRoom;
    // Where the icon is drawn from its table position, for the room.
    glm::vec2 m_iconOffset{0.0f};
    bool m_preview = false;
    // The report's icon could not be found or loaded: it is shown without.
    bool m_iconFailed = false;

    // A picture smaller than this part of its size is not worth showing.
    static constexpr float SmallestIconScale = 0.5f;

private:
    // Looks the report's (or the preview's) icon up and loads it.
    void ChooseIcon();
    // Centres the loaded icon in m_iconRoom, smaller where the room is lower
    // than the picture; false when it would be too small to show.
    bool FitIconToRoom(WeatherIcon& icon);
};
