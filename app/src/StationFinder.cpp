// "Nearby observing stations": the stations within 130 miles of a reference
// position, each with what it reports. The capabilities come from the data
// server as one batch through the download thread (observation requests in
// metrics mode); the reports are kept for the whole run, so that a station
// is asked again only when its report needs an update or on "Redownload".
// Each caller names its capability columns and what a station must report
// to be shown white.
#include "app/Simulator.h"

#include <algorithm>
#include <cfloat>
#include <set>
#include <stdexcept>
#include <string>

#include <imgui.h>

#include "app/ProgramVersion.h"
#include "foundation/Log.h"

namespace
{

// Both the popup's ID and its title: OpenStationFinder and FindASOSModal must pass this same
// string.
constexpr const char* FinderTitle = "Nearby observing stations";
constexpr const char* OutdatedTitle = "Simulator outdated";
constexpr float FinderWidth = 400.0f;

const ImVec4 UnusableColor{0.8f, 0.0f, 0.0f, 1.0f};
const ImVec4 MissingDataColor{0.8f, 0.8f, 0.1f, 1.0f};
const ImVec4 CapableColor{1.0f, 1.0f, 1.0f, 1.0f};

// Draws only while the popup is open; FindASOSModal opens it at most once per batch of requests.
void OutdatedNotice(uint32_t serverVersion)
{
    if (!ImGui::BeginPopupModal(OutdatedTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::Text("Your version of the simulator (%s) is outdated.", GetVersionString().c_str());
    ImGui::Text("As a result, the observing station capabilities cannot be");
    ImGui::Text("retrieved from the server. Please upgrade to the newest");
    ImGui::Text("version of the simulator, %s, to fix this.", VersionToString(serverVersion).c_str());
    ImGui::NewLine();
    if (ImGui::Button("OK##oldversion"))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Puts the current popup to the right of the button, top edges level; where
// it would leave the window there, to the button's left; always inside the
// window as far as its size allows.
void PlaceBesideButton(const glm::vec2& buttonMin, const glm::vec2& buttonMax)
{
    // For example, with an 800 by 600 display, a 300 by 200 popup, a button spanning x 600 to 700
    // with its top at 500, and a gap of 8: x = 708 overflows (1008 > 800), so x = 600 - 8 - 300 =
    // 292; y = min(500, 400) = 400.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 size = ImGui::GetWindowSize();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    float x = buttonMax.x + gap;
    if (x + size.x > display.x)
        x = buttonMin.x - gap - size.x;
    x = std::max(0.0f, std::min(x, display.x - size.x));
    const float y = std::max(0.0f, std::min(buttonMin.y, display.y - size.y));
    ImGui::SetWindowPos(ImVec2(x, y));
}

} // namespace

// Must come right after the button is drawn, since the item rectangle is the last item's; it is
// kept for placing the popup in later frames.
void Simulator::OpenStationFinder()
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    m_stationFinderButtonMin = glm::vec2(min.x, min.y);
    m_stationFinderButtonMax = glm::vec2(max.x, max.y);
    ImGui::OpenPopup(FinderTitle);
}

void Simulator::SearchNearbyStations(StationSearch& search, const glm::vec2& position)
{
    search.position = position;
    // A cheap box cut from the longitude and latitude indices; StationsWithin then keeps those
    // truly within the radius.
    const std::vector<const ASOSInfo*> candidates = StationsInBox(m_stationsByLongitude, m_stationsByLatitude, position);
    search.results.clear();
    search.selected.clear();
    search.selectedCount = 0;
    // Ready unless a download is requested below; RequestDownloads gets this flag to set once the
    // batch is done.
    search.ready.store(true);

    search.results = StationsWithin(candidates, position, NearbyStationMiles);
    std::set<DownloadableData*> wanted;
    for (const StationDistance& found : search.results)
    {
        // operator[] adds an empty entry for an unseen id, filled just below; reports stay in
        // m_stationReports for the run.
        std::unique_ptr<StationReport>& cached = m_stationReports[found.first->m_id];
        if (cached == nullptr)
        {
            cached = std::make_unique<StationReport>(found.first->m_id);
            wanted.insert(&cached->report);
        }
        else if (cached->report.NeedsUpdate())
        {
            wanted.insert(&cached->report);
        }
    }
    if (!wanted.empty())
    {
        search.ready.store(false);
        m_outdatedNoticeShown = false;
        // The auth object rides along with every batch; its data version feeds the outdated check.
        wanted.insert(&m_auth);
        RequestDownloads(wanted, &search.ready, true);
    }
    search.selected.assign(search.results.size(), false);
    // Safe after the assign: every flag is false, so reordering the results cannot mismatch them.
    SortByDistance(search.results);
}

// Searches are keyed by the pointer, not the position; a position of exactly (0, 0) with no search
// yet reads as not stale.
bool Simulator::StationSearchStale(const glm::vec2* longLat) const
{
    const auto found = m_stationSearches.find(longLat);
    // A search not made yet counts as made at (0, 0), the unset position.
    const glm::vec2 searched = found == m_stationSearches.end() ? glm::vec2(0.0f, 0.0f) : found->second->position;
    return searched != *longLat;
}

void Simulator::RedownloadStationReports(StationSearch& search)
{
    search.ready.store(false);
    std::set<DownloadableData*> wanted;
    // Every kept report from any search, not only this search's results.
    for (const auto& [id, cached] : m_stationReports)
        wanted.insert(&cached->report);
    wanted.insert(&m_auth);
    m_outdatedNoticeShown = false;
    RequestDownloads(wanted, &search.ready, true);
}

std::vector<const ASOSInfo*> Simulator::FindASOSModal(bool recalculate, int maxSelections,
                                                      const CapabilityColumns& columns, uint16_t anyOfMask,
                                                      uint16_t requiredMask, const glm::vec2* longLat)
{
    if (longLat == nullptr)
        throw std::invalid_argument("FindASOSModal: longLat pointer cannot be null");
    // Each caller's position variable owns its own search and selections; two callers passing the
    // same pointer share them.
    std::unique_ptr<StationSearch>& entry = m_stationSearches[longLat];
    if (entry == nullptr)
        entry = std::make_unique<StationSearch>();
    StationSearch& search = *entry;
    if (recalculate)
        SearchNearbyStations(search, *longLat);

    std::vector<const ASOSInfo*> chosen;
    ImGui::SetNextWindowSizeConstraints(ImVec2(FinderWidth, 0.0f), ImVec2(FinderWidth, FLT_MAX));
    if (!ImGui::BeginPopupModal(FinderTitle, nullptr,
                                ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize))
        return chosen;

    PlaceBesideButton(m_stationFinderButtonMin, m_stationFinderButtonMax);

    // "Redownload" in another finder asks again for every report kept, this
    // search's among them.
    if (!search.ready.load() || CapabilitiesDownloading())
    {
        ImGui::Text("%u results found, downloading reports...", static_cast<unsigned>(search.results.size()));
        // With no results but a download pending (after Redownload, say), the popup closes rather
        // than wait on nothing.
        if (search.results.empty() && !search.ready.load())
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return chosen;
    }

    // maxSelections may be smaller than in an earlier call; the selection is cleared rather than
    // trimmed.
    if (search.selectedCount > maxSelections)
    {
        search.selected.assign(search.results.size(), false);
        search.selectedCount = 0;
    }
    // Shown once per batch of requests: the flag is reset only where downloads are requested.
    if (!m_auth.IsVersionSupported(GetVersion()) && !m_outdatedNoticeShown)
    {
        m_outdatedNoticeShown = true;
        ImGui::OpenPopup(OutdatedTitle);
    }
    OutdatedNotice(m_auth.m_dataVersion);

    ImGui::TextColored(UnusableColor, "Red: Unable to download report");
    ImGui::TextColored(MissingDataColor, "Yellow: Missing data in report");
    ImGui::Text("Capabilities Key:");
    for (const auto& [flag, letter] : columns)
        ImGui::TextUnformatted(CapabilityLegend(flag));
    ImGui::Separator();

    if (ImGui::Button("Redownload"))
        RedownloadStationReports(search);

    ImGui::BeginChild("obschild", ImVec2(300.0f, 200.0f));
    ImGui::Columns(4, "ObsTableHeader", true);
    ImGui::SetColumnOffset(1, 50.0f);
    ImGui::SetColumnOffset(2, 100.0f);
    ImGui::SetColumnOffset(3, 180.0f);
    for (const char* heading : {"ID", "State", "Distance", "Capabilities"})
    {
        ImGui::TextUnformatted(heading);
        ImGui::NextColumn();
    }
    ImGui::Separator();
    // The reports are the download thread's while a download runs.
    for (size_t i = 0; i < search.results.size() && search.ready.load(); ++i)
    {
        const ASOSInfo& station = *search.results[i].first;
        const auto cached = m_stationReports.find(station.m_id);
        const WeatherReport* report = cached != m_stationReports.end() ? &cached->second->report : nullptr;

        ImVec4 color = UnusableColor;
        std::string capabilities = "?";
        // Red for a missing or empty report; otherwise white when IsCapable holds for the masks,
        // else yellow.
        if (report != nullptr && report->m_noData == 0 && !report->IsBadData())
        {
            const uint16_t flags = report->m_stationFlags;
            color = IsCapable(flags, requiredMask, anyOfMask) ? CapableColor : MissingDataColor;
            capabilities = CapabilityText(columns, flags);
        }

        ImGui::PushStyleColor(ImGuiCol_Text, color);
        const bool clicked = ImGui::Selectable(station.m_id.c_str(), search.selected[i] != false,
                                               ImGuiSelectableFlags_SpanAllColumns);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", station.m_name.c_str());
        ImGui::NextColumn();
        ImGui::TextUnformatted(station.m_state.c_str());
        ImGui::NextColumn();
        ImGui::Text("%.2f mi.", search.results[i].second);
        ImGui::NextColumn();
        ImGui::TextUnformatted(capabilities.c_str());
        ImGui::NextColumn();
        ImGui::PopStyleColor();

        // A click on a selected row deselects it; on an unselected row it adds it while under the
        // limit; at the limit, only a limit of 1 swaps the selection, and larger limits ignore the
        // click (three chosen of three: nothing changes).
        if (!clicked)
            continue;
        if (search.selected[i])
        {
            search.selected[i] = false;
            --search.selectedCount;
        }
        else if (search.selectedCount < maxSelections)
        {
            search.selected[i] = true;
            ++search.selectedCount;
        }
        else if (maxSelections == 1)
        {
            search.selected.assign(search.results.size(), false);
            search.selected[i] = true;
            search.selectedCount = 1;
        }
    }
    ImGui::Columns(1);
    ImGui::EndChild();

    // The chosen stations come back in distance order; every other frame returns an empty vector.
    if (ImGui::Button("Done"))
    {
        for (size_t i = 0; i < search.results.size(); ++i)
        {
            if (search.selected[i])
                chosen.push_back(search.results[i].first);
        }
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return chosen;
}
