// "Latest Observations Cities": the seven rows of the latest-observations
// screen. Rows are selected like a file list (click, Ctrl-click, Shift-click
// for a range); one selected row is edited and moved, several are given
// stations from one search of the station finder.
#include "app/Simulator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "foundation/Log.h"
#include "presentation/SegmentFactory.h"

namespace
{

constexpr float AreaRounding = 3.0f;
constexpr float AreaHeight = 135.0f;
constexpr size_t StationIdSize = 5;
constexpr size_t ObservationNameLength = 14;
constexpr int RowCount = static_cast<int>(ObservationCityCount);
constexpr uint16_t RequiredCapabilities = 192;
constexpr uint16_t AnyOfCapabilities = 6;

const ImVec4 IncompleteText{0.75f, 0.75f, 0.0f, 1.0f};
const ImVec4 CompleteText{1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void Simulator::LOCitiesConfig()
{
    // Static, so the selection outlives the frame; it belongs to row positions, which is why a
    // move swaps these entries too.
    static bool selected[ObservationCityCount] = {};
    static int selectedCount = 0;
    static int lastClicked = -1;
    // The station field's text buffers, one per row position, moved with their rows.
    static char stationIds[ObservationCityCount][StationIdSize] = {};
    static const CapabilityColumns columns =
        CapabilityColumnsOf({WeatherReport::FlagTemperature, WeatherReport::FlagHighResTemperature,
                             WeatherReport::FlagConditions, WeatherReport::FlagWind});

    const glm::vec2& home = m_config.m_home.m_longLat;
    std::array<CityASOS*, ObservationCityCount>& cities = m_config.m_obsCities;

    ImGui::TextColored(IsSectionIncomplete(&cities) ? IncompleteText : CompleteText, "Latest Observations Cities");
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, AreaRounding);
    ImGui::BeginChild("locities", ImVec2(0.0f, AreaHeight), true);
    ImGui::BeginChild("locitieslb", ImVec2(ImGui::GetContentRegionAvail().x * 0.33f, 0.0f), true);
    // The anchor from before this frame's clicks: a Shift-click ranges from the previous click to
    // itself.
    const int clickedBefore = lastClicked;
    int rangeEnd = -1;
    for (int row = 0; row < RowCount; ++row)
    {
        const char* name = nullptr;
        NotConfiguredGetter(cities.data(), row, &name);
        const bool incomplete = IsSectionIncomplete(cities[static_cast<size_t>(row)]);
        ImGui::PushID(row);
        ImGui::PushStyleColor(ImGuiCol_Text, incomplete ? IncompleteText : CompleteText);
        // Selectable toggles selected[row] itself; clicked only tells the rest of the loop to
        // bring the other rows and the count in line.
        const bool clicked = ImGui::Selectable(name, &selected[row]);
        ImGui::PopStyleColor();
        if (incomplete && ImGui::IsItemHovered())
            ImGui::SetTooltip("This city is missing information");
        ImGui::PopID();
        if (!clicked)
            continue;

        const ImGuiIO& io = ImGui::GetIO();
        // A plain click leaves just this row's toggle: one row selected, or none when the only
        // selected row was clicked again.
        if (!io.KeyCtrl)
        {
            for (int other = 0; other < RowCount; ++other)
            {
                if (other != row)
                    selected[other] = false;
            }
            selectedCount = selected[row] ? 1 : 0;
        }
        else
        {
            // Ctrl-click counts the toggle up or down, leaving the other rows as they were.
            selectedCount += selected[row] ? 1 : -1;
        }
        if (selected[row])
        {
            lastClicked = row;
            if (io.KeyShift)
                rangeEnd = row;
        }
        else
        {
            // Deselecting clears the anchor: after Ctrl-clicks 1, 2 and 2 again, the count is 1
            // but no row is edited until a row is clicked.
            lastClicked = -1;
        }
    }
    // Anchor 2 and a Shift-click on 5 select rows 2 to 5; without Ctrl the others were cleared
    // first, so the recount gives 4.
    if (clickedBefore >= 0 && rangeEnd >= 0)
    {
        const int first = std::min(clickedBefore, rangeEnd);
        const int last = std::max(clickedBefore, rangeEnd);
        for (int row = first; row <= last; ++row)
            selected[row] = true;
        // With Ctrl the range adds to the rows selected before: the count is
        // of every selected row, which the search serves and which Ctrl
        // clicks count down again.
        selectedCount = static_cast<int>(std::count(std::begin(selected), std::end(selected), true));
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("locityedit");
    // Resetting the bound buffer makes the ID field show the new identifier; only a city without a
    // name takes the station's, cut to 14 characters.
    const auto giveStation = [&](int row, const ASOSInfo& station) {
        CityASOS& city = *cities[static_cast<size_t>(row)];
        city.m_station = station;
        ResetTextBuffer(city.m_station.m_id, station.m_id);
        if (city.m_name[0] == '\0')
            city.SetName(station.m_name.substr(0, ObservationNameLength));
    };
    // Returns whether the finder must search again, passed on to FindASOSModal.
    const auto searchPressed = [&](const char* logText) {
        // Shared with the current-conditions cities: the search's own place
        // tells whether it still lists the stations near the home.
        const bool recalculate = StationSearchStale(&home);
        if (recalculate)
            LogLine("%s", logText);
        OpenStationFinder();
        return recalculate;
    };

    // Editing needs one selected row and a live anchor; that anchor is then the selected row,
    // since Ctrl-deselecting clears it.
    if (selectedCount == 1 && lastClicked >= 0)
    {
        const int row = lastClicked;
        CityASOS& city = *cities[static_cast<size_t>(row)];
        if (InputCityName("Name##lo", city, ObservationNameLength))
            DropSegmentPreviews(segment_key::LatestObservations);
        bool stationChanged = InputTextString("ASOS ID##lo", stationIds[row], StationIdSize, city.m_station.m_id,
                                              ImGuiInputTextFlags_CharsUppercase, &city.m_station, &RegexCharFilter,
                                              CharFilterPattern(StationCharacterFilter));
        bool recalculate = false;
        if (!HomeOutOfCoverage())
        {
            ImGui::SameLine();
            if (ImGui::Button("...##locitypick"))
                recalculate = searchPressed("LOCitiesConfig1: reCalc has been forced");
        }
        // Called every frame, not only when the button is pressed; an empty result means no
        // station was picked this frame.
        const std::vector<const ASOSInfo*> picked =
            FindASOSModal(recalculate, 1, columns, AnyOfCapabilities, RequiredCapabilities, &home);
        if (!picked.empty())
        {
            giveStation(row, *picked.front());
            stationChanged = true;
        }
        if (stationChanged)
        {
            // A city without a name shows its station's identifier.
            DropSegmentPreviews(segment_key::LatestObservations);
            city.Expire();
            // The city's state changed, so the list of incomplete sections is gathered again.
            m_config.CollectIncomplete(m_incomplete);
        }

        const bool up = GuiPictureButton("up", m_textures.arrow, false);
        ImGui::SameLine();
        const bool down = GuiPictureButton("down", m_textures.arrow, true);
        // Up wins when both are pressed; the bounds check makes up on the first row and down on
        // the last do nothing.
        const int target = up ? row - 1 : (down ? row + 1 : row);
        if (target != row && target >= 0 && target < RowCount)
        {
            DropSegmentPreviews(segment_key::LatestObservations);
            std::swap(cities[static_cast<size_t>(row)], cities[static_cast<size_t>(target)]);
            std::swap(selected[row], selected[target]);
            std::swap(stationIds[row], stationIds[target]);
            // The fields rebind to the moved cities' strings on their next use.
            UnbindTextBuffer(stationIds[row], &cities[static_cast<size_t>(row)]->m_station.m_id);
            UnbindTextBuffer(stationIds[target], &cities[static_cast<size_t>(target)]->m_station.m_id);
            // The anchor follows the moved city, so the editor stays on it.
            lastClicked = target;
        }
    }
    else if (selectedCount > 1)
    {
        // Without a home in coverage there is no place to search around, so no search is offered.
        if (HomeOutOfCoverage())
        {
            ImGui::TextWrapped("Set a home city location to find nearby observation stations for the selected cities");
        }
        else
        {
            ImGui::TextWrapped("Multiple cities are selected. You can mass-search for IDs for these cities or select "
                               "a single city to edit its information.");
            bool recalculate = false;
            if (ImGui::Button("Find ASOS IDs...##findlo"))
            {
                recalculate = searchPressed("LOCitiesConfig2: reCalc has been forced");
                DropSegmentPreviews(segment_key::LatestObservations);
            }
            const std::vector<const ASOSInfo*> picked =
                FindASOSModal(recalculate, selectedCount, columns, AnyOfCapabilities, RequiredCapabilities, &home);
            if (!picked.empty())
            {
                size_t next = 0;
                // Stations go to the selected rows from the top; fewer picks than rows leave the
                // lower rows as they were, and extra picks are unused.
                for (int row = 0; row < RowCount && next < picked.size(); ++row)
                {
                    if (!selected[row])
                        continue;
                    giveStation(row, *picked[next++]);
                    cities[static_cast<size_t>(row)]->Expire();
                }
                m_config.CollectIncomplete(m_incomplete);
            }
        }
    }
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::PopStyleVar();
}
