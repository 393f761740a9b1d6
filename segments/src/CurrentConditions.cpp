// CurrentConditions and GraphicalCurrentConditions: choosing the city and
// its report, the icon, and drawing the screen.
#include "segments/CurrentConditions.h"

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
    m_iconName = entry->first;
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
        m_icons[m_iconName].Draw(*renderer.m_currentBatch, t, glm::vec2(0.0f));
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}
