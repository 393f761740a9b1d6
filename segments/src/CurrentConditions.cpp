// CurrentConditions and GraphicalCurrentConditions: choosing the city and
// its report, the icon, and drawing the screen.
#include "segments/CurrentConditions.h"

#include <algorithm>
#include <cmath>

#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/Log.h"
#include "locations/City.h"

namespace
{

constexpr const char* PreviewIcon = "PartlyCloudy1";
const std::string NoReportText = "No Report Available";

} // namespace

CurrentConditions::CurrentConditions() : DataSegment("Current", "Conditions")
{
    AddNarrationChoices("CC");
}

void GraphicalCurrentConditions::Init(Quorin::RenderManager& renderer, bool preview)
{
    m_preview = preview;
    m_iconName.clear();
    m_iconFailed = false;
    m_iconRoom.reset();
    m_iconOffset = glm::vec2(0.0f);
    m_table.clear();
    DataSegment::Init(renderer, preview);

    m_city = LDLSegment::GetLDLCity();
    if (m_icons.empty())
        BuildIconTable();
    m_hasData = m_city != nullptr && m_city->m_report.HasCurrentData();
    m_hasIcon = m_city != nullptr && !m_city->m_report.m_icon.empty();

    if (preview || m_hasData)
    {
        m_values = preview ? CurrentConditionsPreview() : CurrentConditionsFromReport(m_city->m_report);
        SetLayout(renderer);
    }
    ChooseIcon();
}

void GraphicalCurrentConditions::ChooseIcon()
{
    std::string name;
    if (m_preview)
        name = PreviewIcon;
    else if (m_hasData && m_hasIcon)
    {
        name = m_city->m_report.m_icon;
        m_city->ApplyNightIcon(name);
    }
    else
        return;

    WeatherIconTable::value_type* entry = FindWeatherIcon(m_icons, name, LogName);
    if (entry == nullptr || !entry->second.TryLoad(LogName))
    {
        // The report's texts still stand; only the picture is left out, as
        // for a report that names no icon.
        m_iconFailed = true;
        LogLine("%s::Init: the report's icon \"%s\" cannot be shown; showing the report without an icon",
                GetName().c_str(), name.c_str());
        return;
    }
    if (!FitIconToRoom(entry->second))
    {
        // The condition's words come first: its lines have left no room.
        LogLine("%s::Init: no room for the icon \"%s\" under the condition's %zu lines", GetName().c_str(),
                name.c_str(), m_conditionLines.size());
        return;
    }
    m_iconName = entry->first;
}

bool GraphicalCurrentConditions::FitIconToRoom(WeatherIcon& icon)
{
    // The table's icons are kept from showing to showing: undo the last fit.
    icon.m_drawScale = 1.0f;
    m_iconOffset = glm::vec2(0.0f);
    if (!m_iconRoom)
        return true;
    const glm::vec2 size = icon.GetSize();
    if (size.y <= 0.0f)
        return true;
    const float room = m_iconRoom->y - m_iconRoom->x;
    const float scale = std::min(1.0f, room / size.y);
    if (scale < SmallestIconScale)
        return false;
    // Centred where the table centres the picture, and in the room; the
    // batch scales a picture about its bottom-left corner.
    const float width = size.x * scale;
    const float height = size.y * scale;
    const glm::vec2 topLeft(std::round(icon.m_position.x + (size.x - width) / 2.0f),
                            std::round(m_iconRoom->x + (room - height) / 2.0f));
    m_iconOffset = topLeft - glm::vec2(0.0f, size.y - height) - icon.m_position;
    icon.m_drawScale = scale;
    return true;
}

bool GraphicalCurrentConditions::ShowsNoReport() const
{
    return !m_preview && !m_hasData;
}

void GraphicalCurrentConditions::Update(const double& dt)
{
    LDLSegment::Update(dt);
    if (m_hasData && m_hasIcon && !m_iconName.empty())
        m_icons[m_iconName].Update(dt);
}

void GraphicalCurrentConditions::RenderText(Quorin::RenderManager& renderer)
{
    Segment::RenderText(renderer);
    if (ShowsNoReport())
        DrawText(NoReportText, m_dataFont, renderer, NoReportPosition, DataTextSpacing, DefaultTextColor, false);
    else
        DrawScreenTexts(*this, renderer, m_table);
}

void GraphicalCurrentConditions::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    if ((m_preview || (m_hasData && m_hasIcon)) && !m_iconName.empty())
        m_icons[m_iconName].Draw(*renderer.m_currentBatch, t, m_iconOffset);
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}
