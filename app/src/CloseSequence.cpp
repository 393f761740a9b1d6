// Closing the window: the download thread is stopped before anything is
// written, then the locale, the profile and the radar cache are saved in that
// order. A locale or profile that cannot be written keeps the window open
// with a dialog; closing it again exits without saving.
#include "app/Simulator.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <zephra/BuildSettings.h>

#include "app/GuiWidgets.h"
#include "app/Paths.h"
#include "app/ProgramTables.h"
#include "app/ProfileFile.h"
#include "feeds/HMACArchive.h"
#include "feeds/RadarData.h"
#include "foundation/Log.h"

namespace
{

const glm::vec2 DialogPosition{0.0f, 0.0f};
const glm::vec2 DialogSize{640.0f, 480.0f};

constexpr const char* CloseAgainNote =
    "Note: Closing the application window again will immediately exit and any changes will be lost.";
constexpr const char* ExitAnywayLabel = "Exit anyway (CHANGES WILL NOT BE SAVED!)";

} // namespace

bool Simulator::CloseSequence()
{
    if (m_state == AppState::LocaleSaveFailed || m_state == AppState::ProfileSaveFailed)
    {
        m_state = AppState::Quit;
        return true;
    }

    // A running simulation ends first: its music and narration must not
    // play on under a save-failure dialog.
    if (m_state == AppState::SimulationRunning)
        EndSimulation();
    // Nor may what the configuration window was playing.
    EndPreviews();

    if (WindowHandle() != nullptr)
        glfwGetWindowPos(WindowHandle(), &m_profile.m_windowPosition.x, &m_profile.m_windowPosition.y);
    StopDownloadThread();

    // After a failed start-up nothing is written. A close is met only once
    // the start-up has taken the archive and read the radar cache: the first
    // pass, which comes before, reads the window's events after its close
    // check.
    if (m_state != AppState::InitFailure)
    {
        LogLine("Exiting, attempting to save profile and locale...");
        if (!SaveSettings())
        {
            glfwSetWindowShouldClose(WindowHandle(), GLFW_FALSE);
            return true;
        }
    }
    m_state = AppState::Quit;
    return false;
}

void Simulator::StopDownloadThread()
{
    m_quit.store(true);
    if (!m_downloadThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_downloadMutex);
        m_downloadCondition.notify_one();
    }
    m_downloadThread.join();
}

bool Simulator::SaveSettings()
{
    const std::string& localePath = m_profile.m_defaultLocalePath;
    if (!localePath.empty())
    {
        const OpResult saved = WriteLocale(localePath);
        if (!saved.success)
        {
            m_state = AppState::LocaleSaveFailed;
            m_saveErrorText = "A failure occurred when trying to save the locale file to disk:\n\n" + saved.errorText;
            return false;
        }
    }

    const std::string profilePath = ProfilePath();
    OpResult saved = m_settingsBackup.KeepBeforeSave(profilePath);
    if (saved.success)
        saved = WriteProfileFile(profilePath, m_profile);
    if (!saved.success)
    {
        LogLine("Failed to save profile file! %s", saved.errorText.c_str());
        m_state = AppState::ProfileSaveFailed;
        m_saveErrorText = saved.errorText;
        return false;
    }

    // Only cached pictures: a failure is logged by the cache and ends nothing.
    RadarData::SaveCache(JoinPath(m_radarCacheDirectory, "radar.cache"));
    return true;
}

void Simulator::ProfileSaveFailedDialog()
{
    BeginErrorModal("Failed to save profile settings!", DialogPosition, DialogSize);
    ImGui::TextWrapped("%s\n", m_saveErrorText.c_str());
    ImGui::TextWrapped("(Profile settings include flavors, your seasonal playlists, ad crawls, rendering settings, "
                       "and logo file locations.)\n");
    ImGui::TextWrapped("%s", CloseAgainNote);
    ImGui::Spacing();
    ImGui::Spacing();
    if (ImGui::Button("Retry"))
    {
        glfwSetWindowShouldClose(WindowHandle(), GLFW_TRUE);
        m_state = AppState::RetrySaving;
    }
    ImGui::SameLine();
    if (ImGui::Button(ExitAnywayLabel))
        m_state = AppState::Quit;
    EndErrorModal();
}

void Simulator::LocaleSaveFailedDialog()
{
    BeginErrorModal("Failed to save locale file!", DialogPosition, DialogSize);
    ImGui::TextWrapped("%s\n", m_saveErrorText.c_str());
    ImGui::TextWrapped("%s", CloseAgainNote);
    ImGui::Spacing();
    ImGui::Spacing();
    const bool choosePath = ImGui::Button("Attempt to save again...");
    ImGui::SameLine();
    if (ImGui::Button(ExitAnywayLabel))
        m_state = AppState::Quit;

    // The path dialog and its confirmation are drawn every pass while open.
    static std::string chosenPath;
    bool useChosenPath = false;
    const std::string picked = LocaleSavePathDialog(choosePath);
    if (!picked.empty())
    {
        chosenPath = picked;
        if (FileExists(chosenPath))
            ImGui::OpenPopup(OverwriteLocaleTitle);
        else
            useChosenPath = true;
    }
    if (ConfirmModal(OverwriteLocaleTitle, OverwriteLocaleText, nullptr, OverwriteLocaleWidth))
        useChosenPath = true;
    if (useChosenPath)
    {
        // The next pass runs the close sequence again with the new path.
        m_profile.m_defaultLocalePath = chosenPath;
        glfwSetWindowShouldClose(WindowHandle(), GLFW_TRUE);
        m_state = AppState::RetrySaving;
    }
    EndErrorModal();
}
