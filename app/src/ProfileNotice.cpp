// An unreadable profile.dat at start-up: the program goes on with the
// built-in flavors, the default seasons and the default settings, keeps the
// file beside it as profile.dat.bak, and says so in the configuration window
// before anything else (the locale question that follows it comes from the
// same cause: the default profile names no locale).
#include "app/Simulator.h"

#include <imgui.h>

#include "foundation/Log.h"

namespace
{

constexpr const char* ProfileFailureTitle = "Failure reading profile.dat";
constexpr float PopupTextWidth = 500.0f;

void WrappedText(const std::string& text)
{
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + PopupTextWidth);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopTextWrapPos();
}

} // namespace

std::string Simulator::KeepUnreadableProfile(const std::string& path, const std::string& reason)
{
    std::string notice = "Your profile (" + path + ") could not be read:\n" + reason +
                         "\n\nThe built-in flavors, the default seasons and the default settings are in use "
                         "instead, and they are saved as the profile when the program closes.\n\n";
    const OpResult kept = m_settingsBackup.KeepBeforeSave(path);
    if (kept.success)
    {
        notice += "The unreadable file is kept as " + SettingsBackup::BackupPath(path) + ".";
    }
    else
    {
        // The mark stays: the save at exit tries again, and fails rather than
        // write over the only copy.
        LogLine("%s", kept.errorText.c_str());
        notice += kept.errorText + "\nUntil it can be kept, the program will not save over it.";
    }
    return notice;
}

bool Simulator::ProfileLoadFailurePopup()
{
    if (m_profileNoticePending)
    {
        m_profileNoticePending = false;
        ImGui::OpenPopup(ProfileFailureTitle);
    }
    if (!ImGui::BeginPopupModal(ProfileFailureTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return false;
    WrappedText(m_profileNotice);
    ImGui::NewLine();
    if (ImGui::Button("OK##profileread"))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return true;
}
