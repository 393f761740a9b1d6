// "Find City": the city database searched by zip code, or by name and state,
// as the user types; a click on a result picks it. The home, regional and
// travel sections share it (one finder is open at a time). Given the
// regional map, the results show how far each city lies from the map.
#include "app/Simulator.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/MapPreviews.h"
#include "app/GuiWidgets.h"
#include "foundation/Text.h"

namespace
{

// Result row colours: white for a city on the map or when no map is given, yellow within
// NearMapDistance of it, red beyond that.
const ImVec4 OnMapColor{1.0f, 1.0f, 1.0f, 1.0f};
const ImVec4 NearMapColor{1.0f, 1.0f, 0.0f, 1.0f};
const ImVec4 FarFromMapColor{1.0f, 0.0f, 0.0f, 1.0f};
// Map pixels from the map's inset view within which a city counts as near.
constexpr double NearMapDistance = 20.0;

// Buffer sizes including the terminator: five digits of zip, forty characters of name and two
// letters of state.
constexpr size_t ZipSize = 6;
constexpr size_t NameSize = 41;
constexpr size_t StateSize = 3;

// How far the record's map pixel lies from the map's inset view.
ImVec4 MapDistanceColor(const CityDBInfo& city, GraphicalRegionalSegment* view);

} // namespace

// Draws the modal on each frame once the caller has opened the "Find City" popup. It returns the
// clicked record on that frame only and null otherwise, and sets *open to false on a pick.
const CityDBInfo* Simulator::FindCityModal(bool byZip, bool* open, GraphicalRegionalSegment* view)
{
    // Static so the typed text and the results last from frame to frame; all of them are cleared
    // once *open turns false.
    static char zip[ZipSize] = {};
    static char name[NameSize] = {};
    static char state[StateSize] = {};
    static std::vector<std::pair<const CityDBInfo*, ImVec4>> results;
    static int highlighted = -1;

    const CityDBInfo* picked = nullptr;
    ImGui::SetNextWindowSizeConstraints(ImVec2(200.0f, 300.0f), ImVec2(640.0f, 480.0f));
    ImGui::SetNextWindowSize(ImVec2(500.0f, 300.0f), ImGuiCond_FirstUseEver);
    if (ImGui::BeginPopupModal("Find City", open, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
    {
        // The search runs only on frames where a field changed, not on every frame.
        bool edited = false;
        if (byZip)
        {
            ImGui::SetNextItemWidth(100.0f);
            edited = ImGui::InputText("Zip code", zip, ZipSize, ImGuiInputTextFlags_CallbackCharFilter,
                                      &RegexCharFilter, CharFilterPattern(DigitCharacterFilter));
        }
        else
        {
            ImGui::SetNextItemWidth(200.0f);
            edited = ImGui::InputText("Name", name, NameSize);
            ImGui::SameLine();
            ImGui::SetNextItemWidth(50.0f);
            // Or-ed in so that an edit of either the name or the state starts a search.
            edited |= ImGui::InputText("State", state, StateSize, ImGuiInputTextFlags_CharsUppercase);
        }
        if (edited)
        {
            // The state text goes with both kinds of search, though only the name search shows a
            // field for it.
            const std::string text = byZip ? zip : name;
            // Below MinCitySearchLength the search does not run, and only the highlight is
            // cleared.
            if (text.size() >= MinCitySearchLength)
            {
                results.clear();
                const std::vector<const CityDBInfo*>& index = byZip ? m_citiesByZip : m_citiesByName;
                // Each result's colour is worked out once here, not on every frame it is drawn.
                for (const CityDBInfo* city : FindCities(index, text, state, byZip))
                    results.emplace_back(city, MapDistanceColor(*city, view));
            }
            else
            {
                highlighted = -1;
            }
        }

        ImGui::BeginChild("##header", ImVec2(0.0f, 230.0f));
        ImGui::Columns(6, "Results", true);
        ImGui::Separator();
        for (const char* heading : {"Name", "State", "Country", "Longitude", "Latitude", "Zip code"})
        {
            ImGui::TextUnformatted(heading);
            ImGui::NextColumn();
        }
        ImGui::Separator();
        for (size_t i = 0; i < results.size(); ++i)
        {
            const CityDBInfo& city = *results[i].first;
            // The row number keeps rows of one name apart.
            const std::string label = city.m_name + "##" + std::to_string(i);
            // Only the name takes the row's colour; the other columns draw in the default text
            // colour.
            ImGui::PushStyleColor(ImGuiCol_Text, results[i].second);
            // SpanAllColumns makes the whole row clickable, not just the name column.
            const bool clicked = ImGui::Selectable(label.c_str(), highlighted == static_cast<int>(i),
                                                   ImGuiSelectableFlags_SpanAllColumns);
            ImGui::PopStyleColor();
            if (clicked)
            {
                highlighted = static_cast<int>(i);
                // Points at the database record, not into results, so it stays valid after results
                // is cleared below.
                picked = &city;
                *open = false;
                ImGui::CloseCurrentPopup();
            }
            ImGui::NextColumn();
            ImGui::TextUnformatted(city.m_state.c_str());
            ImGui::NextColumn();
            ImGui::TextUnformatted(city.m_country.c_str());
            ImGui::NextColumn();
            ImGui::Text("%.5f", static_cast<double>(city.m_longitude));
            ImGui::NextColumn();
            ImGui::Text("%.5f", static_cast<double>(city.m_latitude));
            ImGui::NextColumn();
            ImGui::TextUnformatted(city.m_zip.c_str());
            ImGui::NextColumn();
        }
        if (!results.empty())
            ImGui::Separator();
        ImGui::Columns(1);
        ImGui::EndChild();
        ImGui::EndPopup();
    }

    // Closing by a pick or by the close button resets everything, so the next open starts empty.
    if (!*open)
    {
        std::memset(zip, 0, sizeof zip);
        std::memset(name, 0, sizeof name);
        std::memset(state, 0, sizeof state);
        results.clear();
        highlighted = -1;
    }
    return picked;
}

namespace
{

// A distance of 0.5 gives white, 12 gives yellow and 20 gives red.
ImVec4 MapDistanceColor(const CityDBInfo& city, GraphicalRegionalSegment* view)
{
    if (view == nullptr)
        return OnMapColor;
    const double distance = RegionalMapDistance(*view, glm::vec2(city.m_longitude, city.m_latitude));
    if (distance < 1.0)
        return OnMapColor;
    if (distance < NearMapDistance)
        return NearMapColor;
    return FarFromMapColor;
}

} // namespace
