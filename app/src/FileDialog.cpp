// The path dialog: a modal popup with a path field and "OK". A path is typed
// in (only the characters of file paths are taken); an empty one is refused
// with "Bad file name"; in save mode the first accepted extension is added
// when the name lacks it. Browsing the file system from the dialog is not
// part of this version: the dialog keeps its browser flag for it.
#include "app/Simulator.h"

#include <cstring>

#include <imgui.h>

#include "app/FileDialog.h"
#include "app/GuiWidgets.h"
#include "app/Paths.h"
#include "foundation/Text.h"

namespace
{

constexpr float PathFieldWidth = 500.0f;
constexpr const char* PathCharacters = "^[0-9a-zA-Z- .\\\\:/,_]+$";
constexpr const char* BadNameTitle = "Bad file name";

} // namespace

void OpenFileDialog(const char* title, char* pathPair, bool* dialogOpen)
{
    *dialogOpen = true;
    CopyStringToBuffer(PathField(pathPair), pathPair, PathBufferSize);
    TrimToDirectory(pathPair);
    ImGui::OpenPopup(title);
}

bool Simulator::FileDialog(const char* title, const FileKind* kind, char* pathPair,
                           const std::set<std::string>& extensions, bool* dialogOpen, bool* browserOpen, bool saveMode)
{
    if (!ImGui::BeginPopupModal(title, dialogOpen,
                                ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize))
        return false;

    char* field = PathField(pathPair);
    const std::string kindName = FileKindName(*kind);
    ImGui::PushItemWidth(PathFieldWidth);
    if (saveMode)
        ImGui::Text("Type the full path of where to save the %s file, or browse:", kindName.c_str());
    else
        ImGui::Text("Either type in a path to the %s file, or browse:", kindName.c_str());
    if (ImGui::InputText("Path", field, PathBufferSize, ImGuiInputTextFlags_CallbackCharFilter, &RegexCharFilter,
                         CharFilterPattern(PathCharacters)))
        TerminateChars(field, PathBufferSize);
    if (ImGui::Button("Get full executing path"))
        CopyStringToBuffer(m_exeDirectory, field, PathBufferSize);

    bool confirmed = false;
    if (ImGui::Button("OK##loadfile"))
    {
        if (field[0] == '\0')
        {
            ImGui::OpenPopup(BadNameTitle);
        }
        else
        {
            if (saveMode && !extensions.empty())
                EnsureExtension(field, PathBufferSize, *extensions.begin());
            *dialogOpen = false;
            *browserOpen = false;
            confirmed = true;
            ImGui::CloseCurrentPopup();
        }
    }
    if (ImGui::BeginPopupModal(BadNameTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::Text("File name cannot be empty");
        if (ImGui::Button("OK##filename_err"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopItemWidth();
    ImGui::EndPopup();
    return confirmed;
}

std::string Simulator::LocaleSavePathDialog(bool open)
{
    constexpr const char* Title = "Choose new save path for locale";
    static char pathPair[PathPairSize] = {};
    static bool dialogOpen = false;
    static bool browserOpen = false;
    static const std::set<std::string> extensions = {LocaleFileExtension};
    if (open)
    {
        CopyStringToBuffer(m_profile.m_defaultLocalePath, PathField(pathPair), PathBufferSize);
        OpenFileDialog(Title, pathPair, &dialogOpen);
    }
    if (FileDialog(Title, &FileKinds::Locale, pathPair, extensions, &dialogOpen, &browserOpen, true))
        return PathField(pathPair);
    return {};
}
