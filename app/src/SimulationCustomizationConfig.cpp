// The "Simulation Customization" section: whether a finished simulation
// starts again, and the picture shown as the station logo in the lower
// display line.
#include "app/Simulator.h"

#include <set>
#include <string>

#include <imgui.h>

#include "app/FileDialog.h"
#include "app/Paths.h"
#include "foundation/Text.h"

namespace
{

constexpr float SectionIndent = 24.0f;
constexpr float LogoPathWidth = 300.0f;
constexpr const char* LogoDialogTitle = "Load PNG file##mainlogo";

} // namespace

void Simulator::SimulationCustomizationConfig()
{
    static char pathPair[PathPairSize] = {};
    static bool dialogOpen = false;
    static bool browserOpen = false;
    static const std::set<std::string> pictureExtensions = {"png"};

    if (!SectionHeader("Simulation Customization", m_textures.simulator, nullptr, true))
        return;
    ImGui::Indent(SectionIndent);

    bool loop = m_profile.m_loopContinuously != 0;
    if (ImGui::Checkbox("Loop continuously", &loop))
        m_profile.m_loopContinuously = loop ? 1 : 0;

    // The logo is part of every preview with the lower display line.
    ImGui::SetNextItemWidth(LogoPathWidth);
    if (InputTextString("Logo image path", PathField(pathPair), PathBufferSize, m_profile.m_logoPath, 0, nullptr))
        DropAllSegmentPreviews();
    ImGui::SameLine();
    if (ImGui::Button("...##mainlogo"))
        OpenFileDialog(LogoDialogTitle, pathPair, &dialogOpen);
    const bool dialogWasOpen = dialogOpen;
    if (FileDialog(LogoDialogTitle, &FileKinds::Png, pathPair, pictureExtensions, &dialogOpen, &browserOpen, false))
    {
        ResetTextBuffer(m_profile.m_logoPath, PathField(pathPair));
        DropAllSegmentPreviews();
    }
    else if (dialogWasOpen && !dialogOpen)
    {
        // The dialog types into the field's own buffer: closed without a
        // choice, the field shows the profile's path again, so that a later
        // edit of the field cannot commit the cancelled text.
        CopyStringToBuffer(m_profile.m_logoPath, PathField(pathPair), PathBufferSize);
    }
    ImGui::Unindent(SectionIndent);
}
