// "Radar": what the radar screens show besides the downloaded echoes: the
// weakest echo drawn, the custom radar logo, and (in the "Map Center"
// window) how far the radar map is moved from the home city.
#include "app/Simulator.h"

#include <imgui.h>

#include "app/FileDialog.h"
#include "app/Paths.h"
#include "foundation/Text.h"

namespace
{

constexpr float SectionIndent = 24.0f;
constexpr float AreaRounding = 3.0f;
constexpr float AreaHeight = 145.0f;
constexpr float PathWidth = 300.0f;
constexpr const char* LogoDialogTitle = "Load PNG file";

// The echo floor in dBZ of each radio button.
constexpr uint8_t EchoFloors[] = {0, 5, 10, 15};
constexpr const char* EchoLabels[] = {"Don't hide any echoes", "Hide echoes below 5dbz", "Hide echoes below 10dbz",
                                      "Hide echoes below 15dbz"};

} // namespace

void Simulator::LocalRadarConfig()
{
    static int echoChoice = 0;
    static bool firstDisplay = true;
    // The path field of the logo dialog's pair is also the logo field's buffer.
    static char pathPair[PathPairSize] = {};
    static bool dialogOpen = false;
    static bool browserOpen = false;
    static const std::set<std::string> pictureExtensions = {"png"};

    if (!SectionHeader("Radar", m_textures.radar, nullptr, !HomeOutOfCoverage()))
        return;
    ImGui::Indent(SectionIndent);
    if (firstDisplay)
    {
        firstDisplay = false;
        // A floor that no button stands for leaves the choice as it is, and
        // the profile keeps it until a button is pressed.
        for (int choice = 0; choice < 4; ++choice)
        {
            if (m_profile.m_dbzHide == EchoFloors[choice])
                echoChoice = choice;
        }
    }

    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, AreaRounding);
    ImGui::BeginChild("radar", ImVec2(0.0f, AreaHeight), true, ImGuiWindowFlags_NoScrollWithMouse);
    for (int choice = 0; choice < 4; ++choice)
    {
        if (ImGui::RadioButton(EchoLabels[choice], &echoChoice, choice))
            m_profile.m_dbzHide = EchoFloors[choice];
    }

    ImGui::PushItemWidth(PathWidth);
    if (InputTextString("Radar logo image path", PathField(pathPair), PathBufferSize, m_profile.m_radarLogoPath, 0,
                        nullptr))
    {
        DropRadarPreviews();
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    if (ImGui::Button("...##radar"))
        OpenFileDialog(LogoDialogTitle, pathPair, &dialogOpen);
    const bool dialogWasOpen = dialogOpen;
    if (FileDialog(LogoDialogTitle, &FileKinds::Png, pathPair, pictureExtensions, &dialogOpen, &browserOpen, false))
    {
        ResetTextBuffer(m_profile.m_radarLogoPath, PathField(pathPair));
        DropRadarPreviews();
    }
    else if (dialogWasOpen && !dialogOpen)
    {
        // Closed without a choice: the field shows the profile's path again
        // (the dialog types into the field's own buffer).
        CopyStringToBuffer(m_profile.m_radarLogoPath, PathField(pathPair), PathBufferSize);
    }

    if (ImGui::Button("Adjust map offset..."))
        OpenRadarMapCenter();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::Unindent(SectionIndent);
}
