// The "Logo failed" window over a playing screen.
#include "presentation/LogoFailureWindow.h"

#include <imgui.h>
#include <imgui_internal.h>

// Draws only inside an ImGui frame; without a context, or outside NewFrame and Render, it returns
// without drawing.
void DrawLogoFailureWindow(const glm::vec2& position, const std::string& error)
{
    const ImGuiContext* gui = ImGui::GetCurrentContext();
    if (gui == nullptr || !gui->WithinFrameScope)
        return;
    // The title bar is red whether active or not, in a fixed 115 by 85 window that cannot be
    // resized, moved, collapsed or saved.
    const ImVec4 titleColor(0.8f, 0.0f, 0.0f, 1.0f);
    ImGui::SetNextWindowPos(ImVec2(position.x, position.y));
    ImGui::SetNextWindowSize(ImVec2(115.0f, 85.0f));
    ImGui::PushStyleColor(ImGuiCol_TitleBg, titleColor);
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, titleColor);
    if (ImGui::Begin("Logo failed", nullptr,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings))
        ImGui::TextWrapped("%s", error.c_str());
    // End and the pops of both colours must run even when Begin returns false, or ImGui's stacks
    // get out of balance.
    ImGui::End();
    ImGui::PopStyleColor(2);
}
