// "Travel Cities": the cities of the travel forecast screen, in screen order.
// The screen needs exactly 24; the list may grow to 24, and "RESET list to
// default" brings back the built-in list.
#include "app/Simulator.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "presentation/SegmentFactory.h"

namespace
{

constexpr float SectionIndent = 24.0f;
constexpr float AreaRounding = 3.0f;
constexpr float AreaHeight = 420.0f;

const ImVec4 IncompleteText{0.75f, 0.75f, 0.0f, 1.0f};
const ImVec4 OutsideCoverageText{0.75f, 0.35f, 0.0f, 1.0f};
const ImVec4 PlainText{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void Simulator::TravelCitiesConfig()
{
    // Static, so it is shared by every Simulator and outlives the frame: the Find City modal stays
    // open across frames until FindCityModal clears it through the pointer passed below.
    static bool finderOpen = false;

    std::vector<std::shared_ptr<CityWFD>>& cities = m_config.m_travelCities;
    // A false return from SectionHeader leaves the section drawn as nothing, so the Indent and
    // PushStyleVar below run only when they will also be undone at the end.
    if (!SectionHeader("Travel Cities", m_textures.luggageTag, &cities, !HomeOutOfCoverage()))
        return;
    ImGui::Indent(SectionIndent);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, AreaRounding);
    ImGui::BeginChild("travelcities", ImVec2(0.0f, AreaHeight), true, ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BeginChild("travelcitieslb", ImVec2(ImGui::GetContentRegionAvail().x * 0.33f, 0.0f), true);
    if (cities.empty())
    {
        ImGui::TextWrapped("There are no travel cities set up yet. Click the + button to add a new travel city.");
    }
    // Coverage marks are kept by index beside the list; a mark is recomputed only when its stored
    // position differs from the city's, so FindZone is not called for every row on every frame,
    // and a reorder or edit triggers a fresh lookup.
    m_travelCoverage.resize(cities.size());
    for (size_t i = 0; i < cities.size(); ++i)
    {
        const std::shared_ptr<CityWFD>& city = cities[i];
        CoverageMark& coverage = m_travelCoverage[i];
        if (!coverage.known || coverage.position != city->m_longLat)
        {
            coverage.known = true;
            coverage.position = city->m_longLat;
            coverage.outside = FindZone(city->m_longLat) == nullptr;
        }
        ImVec4 color = PlainText;
        const char* tooltip = nullptr;
        // Missing information outranks being outside coverage: a city with both shows only the
        // incomplete color and tooltip.
        if (IsSectionIncomplete(city.get()))
        {
            color = IncompleteText;
            tooltip = "This city is missing information";
        }
        else if (coverage.outside)
        {
            color = OutsideCoverageText;
            tooltip = "This travel city's longitude and latitude are not within the USA";
        }
        if (CityListRow(static_cast<int>(i), city->m_name, city == m_selectedTravelCity, color, tooltip))
            m_selectedTravelCity = city;
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("travelcityedit");
    // The + button disappears once the list holds TravelCityCount cities, so the list cannot grow
    // past that count.
    const bool canAdd = cities.size() < TravelCityCount;
    if (canAdd && ImGui::SmallButton("+##travel"))
    {
        finderOpen = true;
        ImGui::OpenPopup("Find City");
    }
    if (m_selectedTravelCity != nullptr)
    {
        if (canAdd)
            ImGui::SameLine();
        if (ImGui::SmallButton("-##travel"))
        {
            // The erase-remove pair compares shared_ptr addresses, so it removes the selected
            // object itself (every copy of that same pointer), never a different city with equal
            // data.
            cities.erase(std::remove(cities.begin(), cities.end(), m_selectedTravelCity), cities.end());
            m_selectedTravelCity.reset();
            DropSegmentPreviews(segment_key::TravelForecast);
            m_config.CollectIncomplete(m_incomplete);
        }
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("RESET list to default"))
    {
        m_config.ResetTravelCities();
        m_config.CollectIncomplete(m_incomplete);
        // The reset replaces the list's objects, so the old selection would point outside it.
        m_selectedTravelCity.reset();
        DropSegmentPreviews(segment_key::TravelForecast);
    }

    if (finderOpen)
    {
        // A non-null result is the city chosen in this frame; it is copied into a new CityWFD,
        // leaving the database entry untouched.
        if (const CityDBInfo* picked = FindCityModal(false, &finderOpen, nullptr))
        {
            cities.push_back(std::make_shared<CityWFD>(picked->m_name, glm::vec2(picked->m_longitude, picked->m_latitude)));
            DropSegmentPreviews(segment_key::TravelForecast);
            m_config.CollectIncomplete(m_incomplete);
        }
    }

    if (m_selectedTravelCity != nullptr)
    {
        CityWFD& city = *m_selectedTravelCity;
        if (InputCityName("Name##travel", city, TravelNameLength))
            DropSegmentPreviews(segment_key::TravelForecast);
        // A moved position expires the city's data but keeps the previews; the coverage mark
        // notices the new position on the next frame.
        if (InputLongLat(city.m_longLat))
            city.Expire();
        // The buttons are drawn even if the selection is not in the list, which keeps the layout
        // steady; the swap below then does nothing.
        const auto position = std::find(cities.begin(), cities.end(), m_selectedTravelCity);
        const bool up = GuiPictureButton("up", m_textures.arrow, false);
        ImGui::SameLine();
        const bool down = GuiPictureButton("down", m_textures.arrow, true);
        if (position != cities.end())
        {
            bool moved = false;
            // Up wins over down in the same frame, and the ends do nothing: up at index 0, or down
            // at the last index, leaves the order as it is.
            if (up && position != cities.begin())
            {
                std::iter_swap(position, position - 1);
                moved = true;
            }
            else if (down && position + 1 != cities.end())
            {
                std::iter_swap(position, position + 1);
                moved = true;
            }
            if (moved)
                DropSegmentPreviews(segment_key::TravelForecast);
        }
    }
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::Unindent(SectionIndent);
}
