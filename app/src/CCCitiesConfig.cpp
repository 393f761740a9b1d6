// "Current Conditions Cities": the primary city of the current-conditions
// screen and the lower display line, and the backup used when the primary
// city's report is unusable. Their stations are only chosen in the station
// finder, so that each is a station the server knows.
#include "app/Simulator.h"

#include <algorithm>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "presentation/SegmentFactory.h"

namespace
{

constexpr float AreaRounding = 3.0f;
constexpr float AreaHeight = 206.0f;
constexpr float FieldWidth = 150.0f;
constexpr size_t StationIdSize = 5;
// What the current-conditions screen shows of a station.
constexpr uint16_t RequiredCapabilities = 249;
constexpr uint16_t AnyOfCapabilities = 6;

const ASOSInfo* FindStationById(const std::vector<const ASOSInfo*>& byId, const std::string& id)
{
    const auto found = std::lower_bound(byId.begin(), byId.end(), id,
                                        [](const ASOSInfo* station, const std::string& wanted) {
                                            return station->m_id < wanted;
                                        });
    return (found != byId.end() && (*found)->m_id == id) ? *found : nullptr;
}

} // namespace

void Simulator::CCCitiesConfig()
{
    static int choice = 0;
    static char stationIds[2][StationIdSize] = {};
    static const CapabilityColumns columns =
        CapabilityColumnsOf({WeatherReport::FlagDewpoint, WeatherReport::FlagTemperature,
                             WeatherReport::FlagHighResTemperature, WeatherReport::FlagCeiling,
                             WeatherReport::FlagVisibility, WeatherReport::FlagPressure,
                             WeatherReport::FlagConditions, WeatherReport::FlagWind});

    const glm::vec2& home = m_config.m_home.m_longLat;
    ImGui::Text("Current Conditions Cities");
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, AreaRounding);
    ImGui::BeginChild("cccities", ImVec2(0.0f, AreaHeight), true);
    ImGui::TextWrapped("Note: ASOS IDs for current conditions cities cannot be entered manually, they must be "
                       "chosen with the \"...\" button");
    ImGui::NewLine();
    RadioButtonMarked("Primary City", &choice, 0, &m_config.m_ccPrimary);
    ImGui::SameLine();
    RadioButtonMarked("Backup City", &choice, 1, &m_config.m_ccBackup);
    CityCC& city = choice == 0 ? m_config.m_ccPrimary : m_config.m_ccBackup;
    char* stationId = stationIds[choice == 0 ? 0 : 1];

    ImGui::PushItemWidth(FieldWidth);
    if (ImGui::InputText("LDL Name", city.m_ldlName, sizeof city.m_ldlName, ImGuiInputTextFlags_CallbackCharFilter,
                         &RegexCharFilter, CharFilterPattern(NameCharacterFilter)))
        TerminateChars(city.m_ldlName, sizeof city.m_ldlName);
    if (InputCityName("Name##cc", city, CityNameSize - 1))
        DropSegmentPreviews(segment_key::CurrentConditions);
    InputTextString("ASOS ID##cc", stationId, StationIdSize, city.m_station.m_id,
                    ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_CharsUppercase, &city.m_station);

    bool recalculate = false;
    if (!HomeOutOfCoverage())
    {
        ImGui::SameLine();
        if (ImGui::Button("...##cccitypick"))
        {
            // The search is shared with the latest-observations cities:
            // its place, not this sub-section's last press, tells whether
            // it still lists the stations near the home.
            recalculate = StationSearchStale(&home);
            OpenStationFinder();
        }
        if (city.m_station.m_id.size() == 4)
        {
            ImGui::SameLine();
            if (ImGui::Button("Long/Lat auto-find"))
            {
                if (const ASOSInfo* station = FindStationById(m_stationsById, city.m_station.m_id))
                    city.m_longLat = station->GetLongLat();
            }
        }
    }
    if (recalculate)
        LogLine("CCCitiesConfig1: reCalc has been forced");

    const std::vector<const ASOSInfo*> picked =
        FindASOSModal(recalculate, 1, columns, AnyOfCapabilities, RequiredCapabilities, &home);
    if (!picked.empty())
    {
        const ASOSInfo& station = *picked.front();
        city.m_station = station;
        city.m_longLat = station.GetLongLat();
        ResetTextBuffer(city.m_station.m_id, station.m_id);
        if (city.m_name[0] == '\0')
            city.SetName(station.m_name);
        // The screen shows this city by its name, and only while its report
        // is current; the expired report hands it to the other city.
        DropSegmentPreviews(segment_key::CurrentConditions);
        city.Expire();
        m_config.CollectIncomplete(m_incomplete);
    }
    InputLongLat(city.m_longLat);
    ImGui::PopItemWidth();
    ImGui::EndChild();
    ImGui::PopStyleVar();
}
