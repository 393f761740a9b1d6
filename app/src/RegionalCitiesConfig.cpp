// "Regional": the up to ten cities of the regional observations and
// forecast maps, sorted by name. Each city's colour in the list tells
// whether its icon fits on the map that the regional preview draws;
// "Location & Long/Lat..." opens that preview full size to move the map and
// the cities (the "Map Options" window).
#include "app/Simulator.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "foundation/Log.h"

namespace
{

constexpr float SectionIndent = 24.0f;
constexpr float AreaRounding = 3.0f;
constexpr float AreaHeight = 190.0f;
// The + button is offered only while fewer cities than this exist, so the list holds at most ten.
constexpr size_t MaxRegionalCities = 10;
// Names from the city finder are cut to this many characters: "Springfield Gardens" becomes
// "Springfield Ga".
constexpr size_t RegionalNameLength = 14;
constexpr uint16_t RequiredCapabilities = 64;
constexpr uint16_t AnyOfCapabilities = 6;

const ImVec4 OffMapText{1.0f, 0.0f, 0.0f, 1.0f};
const ImVec4 IncompleteText{0.75f, 0.75f, 0.0f, 1.0f};
const ImVec4 OutsideCoverageText{0.75f, 0.35f, 0.0f, 1.0f};
const ImVec4 PlainText{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void Simulator::RegionalCitiesConfig()
{
    // Function statics are shared by every Simulator in the process: firstDisplay stays false once
    // any of them has shown the section, and the station columns are built only once.
    static bool finderOpen = false;
    static bool firstDisplay = true;
    static const CapabilityColumns columns = CapabilityColumnsOf(
        {WeatherReport::FlagTemperature, WeatherReport::FlagHighResTemperature, WeatherReport::FlagConditions});

    std::vector<std::shared_ptr<CityRegional>>& cities = m_config.m_regionalCities;
    // When SectionHeader returns false, nothing of the section is drawn; returning before Indent
    // leaves no Unindent to match.
    if (!SectionHeader("Regional", m_textures.regional, &cities, !HomeOutOfCoverage()))
        return;
    ImGui::Indent(SectionIndent);
    if (firstDisplay)
    {
        firstDisplay = false;
        InitRegionalPreview();
    }

    ImGui::Text("Regional Cities");
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, AreaRounding);
    ImGui::BeginChild("regcities", ImVec2(0.0f, AreaHeight), true, ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BeginChild("regcitieslb", ImVec2(ImGui::GetContentRegionAvail().x * 0.33f, 0.0f), true);
    if (cities.empty())
        ImGui::TextWrapped("There are no regional cities set up yet. Click the + button to add a new city");
    for (size_t i = 0; i < cities.size(); ++i)
    {
        const std::shared_ptr<CityRegional>& city = cities[i];
        ImVec4 color = PlainText;
        const char* tooltip = nullptr;
        // The checks run in order, so only one colour shows: a city off the map is red even if it
        // is also incomplete, and the coverage colour applies only to complete forecast cities on
        // the map.
        if (!RegionalCityOnMap(*city))
        {
            color = OffMapText;
            tooltip = "This city is not in your regional area";
        }
        else if (IsSectionIncomplete(city.get()))
        {
            color = IncompleteText;
            tooltip = "This city is missing information";
        }
        else if (city->HasForecast() && city->m_outsideCoverage != 0)
        {
            color = OutsideCoverageText;
            tooltip = "This forecast city's longitude and latitude are not within the USA";
        }
        // The selection is compared by pointer, so it survives the sort that reorders the list.
        if (CityListRow(static_cast<int>(i), city->m_name, city == m_selectedRegionalCity, color, tooltip))
            m_selectedRegionalCity = city;
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("regcityedit");
    const bool canAdd = cities.size() < MaxRegionalCities;
    if (canAdd && ImGui::SmallButton("+##reg"))
    {
        finderOpen = true;
        ImGui::OpenPopup("Find City");
    }
    if (m_selectedRegionalCity != nullptr)
    {
        // The minus button joins the plus button's line only when that button is drawn.
        if (canAdd)
            ImGui::SameLine();
        if (ImGui::SmallButton("-##reg"))
        {
            // This copy keeps the city alive after it leaves the list and the selection is reset,
            // so the unbinding below can still read its identifier field.
            const std::shared_ptr<CityRegional> removed = m_selectedRegionalCity;
            // Erase-remove drops every entry that points at the city.
            cities.erase(std::remove(cities.begin(), cities.end(), removed), cities.end());
            InitRegionalPreview();
            // The identifier field's binding goes with its buffer and its
            // city, so that no later field finds the freed ones.
            const auto buffer = m_regionalIdBuffers.find(removed.get());
            if (buffer != m_regionalIdBuffers.end())
            {
                UnbindTextBuffer(buffer->second.second.data(), &removed->m_station.m_id);
                m_regionalIdBuffers.erase(buffer);
            }
            UnbindTextBuffer(nullptr, &removed->m_station.m_id);
            m_selectedRegionalCity.reset();
            DropRegionalPreviews();
            // The incomplete set is collected again from the list without the city.
            m_config.CollectIncomplete(m_incomplete);
        }
    }
    if (ImGui::Button("Location & Long/Lat..."))
        OpenMapOptions();

    if (finderOpen)
    {
        if (const CityDBInfo* picked = FindCityModal(false, &finderOpen, RegionalMapView()))
        {
            auto city = std::make_shared<CityRegional>();
            city->m_longLat = glm::vec2(picked->m_longitude, picked->m_latitude);
            // A position for which FindZone finds no zone marks the city as outside coverage,
            // which the list shows in orange once the city has a forecast.
            city->m_outsideCoverage = FindZone(city->m_longLat) == nullptr ? 1 : 0;
            city->SetName(picked->m_name.substr(0, RegionalNameLength));
            cities.push_back(city);
            // Sorted after the push so that the new city takes its place by name.
            m_config.SortRegionalCities();
            m_config.CollectIncomplete(m_incomplete);
            DropRegionalPreviews();
            InitRegionalPreview();
        }
    }

    if (m_selectedRegionalCity != nullptr)
    {
        CityRegional& city = *m_selectedRegionalCity;
        bool observations = city.HasObservations();
        bool forecast = city.HasForecast();
        bool flagsChanged = ImGui::Checkbox("Observations", &observations);
        ImGui::SameLine();
        flagsChanged |= ImGui::Checkbox("Forecast", &forecast);
        if (flagsChanged)
        {
            // Assigned, not combined: both boxes checked give FlagObservations | FlagForecast, and
            // any other bit of m_flags is cleared.
            city.m_flags = static_cast<uint8_t>((observations ? CityRegional::FlagObservations : 0) |
                                                (forecast ? CityRegional::FlagForecast : 0));
            m_config.CollectIncomplete(m_incomplete);
            DropRegionalPreviews();
            // A city shown on neither map has no icon: the list's mark
            // follows the map drawn again.
            InitRegionalPreview();
        }
        if (InputCityName("Name##reg", city, CityNameSize - 1))
        {
            m_config.SortRegionalCities();
            DropRegionalPreviews();
            // A longer name can widen the icon past the map's edge.
            InitRegionalPreview();
        }
        if (city.HasObservations())
        {
            // operator[] makes the city's buffer on first use; entry.first holds the city itself,
            // so the pointer key cannot be freed while its buffer stays bound.
            auto& entry = m_regionalIdBuffers[&city];
            entry.first = m_selectedRegionalCity;
            bool stationChanged =
                InputTextString("ASOS ID##reg", entry.second.data(), entry.second.size(), city.m_station.m_id,
                                ImGuiInputTextFlags_CharsUppercase, &city.m_station, &RegexCharFilter,
                                CharFilterPattern(StationCharacterFilter));
            ImGui::SameLine();
            const bool search = ImGui::SmallButton("...##regasospick");
            if (search)
                OpenStationFinder();
            const std::vector<const ASOSInfo*> picked =
                FindASOSModal(search, 1, columns, AnyOfCapabilities, RequiredCapabilities, &city.m_longLat);
            // A chosen station replaces the whole station record, and the field's text is reset to
            // its identifier so that the typed buffer does not keep the old one.
            if (!picked.empty())
            {
                city.m_station = *picked.front();
                ResetTextBuffer(city.m_station.m_id, picked.front()->m_id);
                stationChanged = true;
            }
            if (stationChanged)
            {
                // Typed and picked changes alike call Expire on the city and collect completeness
                // again.
                city.Expire();
                m_config.CollectIncomplete(m_incomplete);
            }
        }
    }
    // The first EndChild closes the editing pane and the second closes the bordered area opened
    // with the rounding pushed above.
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::Unindent(SectionIndent);
}
