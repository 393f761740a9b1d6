// The simulation loader's dialogs: no playlist entry for today, an entry
// without a flavor, and a program older than the data server's data. Each
// is drawn every frame of state 2 until its "OK".
#include "app/Simulator.h"

#include <imgui.h>

#include "app/ProgramVersion.h"

namespace
{

// All three dialogs open at one position, each with its own height to fit its text.
const glm::vec2 DialogPosition{0.0f, 0.0f};
const glm::vec2 NoEntrySize{640.0f, 140.0f};
const glm::vec2 NoFlavorSize{640.0f, 180.0f};
const glm::vec2 OutdatedSize{640.0f, 190.0f};

} // namespace

// Drawn while the load phase is NoEntry, which TakePlaylistEntry sets when today's season is
// missing, has an empty playlist, or yields no entry.
void Simulator::NoPlaylistEntryDialog()
{
    BeginErrorModal("Unable to obtain a playlistEntry", DialogPosition, NoEntrySize);
    ImGui::TextWrapped("Failed to obtain a playlist entry. This can be caused by having no playlist entries in the "
                       "current season, or by having seasons that don't have any starting dates.");
    ImGui::Spacing();
    // The load phase stays NoEntry; the next StartSimulation calls LoadSimulationStep(true), which
    // puts it back to Choose.
    if (ImGui::Button("OK"))
        m_state = AppState::Configuration;
    EndErrorModal();
}

void Simulator::NoFlavorDialog()
{
    BeginErrorModal("No flavor assigned to playlist entry", DialogPosition, NoFlavorSize);
    ImGui::Text("The playlist entry:");
    ImGui::Spacing();
    // A null entry draws an empty name line.
    const Season::PlaylistEntry* entry = m_currentEntry.Get();
    ImGui::Text("%s", entry != nullptr ? entry->GetDisplayName().c_str() : "");
    ImGui::Spacing();
    ImGui::TextWrapped(
        "has no flavor assigned to it. Simulations cannot run on a playlist entry with no assigned flavor!");
    ImGui::Spacing();
    if (ImGui::Button("OK"))
        m_state = AppState::Configuration;
    EndErrorModal();
}

// Reached from WaitDownloads when the batch has loaded, the server's data version is not
// supported, and m_continueAnyway is still false.
void Simulator::OutdatedProgramDialog()
{
    BeginErrorModal("Outdated simulator version", DialogPosition, OutdatedSize);
    ImGui::TextWrapped("Your version of the simulator, %s, is out of date. You can still continue to use this "
                       "version, but data for the extended forecast, regional forecast, travel cities forecast, "
                       "latest observations, current conditions, and regional observations will no longer be "
                       "available, nor will NWS bulletin products function.",
                       GetVersionString().c_str());
    ImGui::Spacing();
    ImGui::TextWrapped("New releases of the simulator require data format changes to the data server which are not "
                       "compatible with previous releases of the program. Please download the latest release, %s, "
                       "to keep the simulator fully functional.",
                       VersionToString(m_auth.m_dataVersion).c_str());
    ImGui::Spacing();
    if (ImGui::Button("OK"))
    {
        // m_batchLoaded is still set from the finished batch, so the next frame's WaitDownloads
        // step calls BeginSimulation(false). Because m_continueAnyway is now true, the dialog does
        // not come back, and the simulation begins with m_running false.
        m_loadPhase = LoadPhase::WaitDownloads;
        m_continueAnyway = true;
    }
    EndErrorModal();
}
