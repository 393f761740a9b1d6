#include "app/GuiWidgets.h"

#include <cmath>
#include <map>

#include <imgui.h>

bool BeginMessageModal(const char* title, const char* message, float width)
{
    // By the text's address: a message keeps the size of its first showing.
    static std::map<const char*, float> measuredHeights;
    auto found = measuredHeights.find(message);
    if (found == measuredHeights.end())
    {
        const float height = ImGui::CalcTextSize(message, nullptr, false, width).y;
        found = measuredHeights.emplace(message, height).first;
    }
    const float h = found->second;
    ImGui::SetNextWindowSize(ImVec2(width, h + 70.0f + 3.0f * std::trunc(h / 13.0f)), ImGuiCond_Always);
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
        return false;
    ImGui::TextWrapped("%s", message);
    ImGui::NewLine();
    return true;
}

bool ConfirmModal(const char* title, const char* message, bool* noPressed, float width)
{
    if (noPressed != nullptr)
        *noPressed = false;
    if (!BeginMessageModal(title, message, width))
        return false;
    bool yes = false;
    if (ImGui::Button("Yes"))
    {
        yes = true;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("No"))
    {
        if (noPressed != nullptr)
            *noPressed = true;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return yes;
}
