// The configuration window's menu bar (File, Simulation, Support) and the
// support information header it shows. The menu only records what was
// chosen: popups opened from inside a menu would belong to the menu's own
// window, so the configuration window opens them itself after the menu bar.
#include "app/Simulator.h"

#include <string>

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace
{

// The same title opens the popup and begins it, so both calls must name it alike.
constexpr const char* SupportTitle = "Support Information Header";
// Sets the popup's content width and also where its wrapped text breaks.
constexpr float SupportContentWidth = 533.0f;

} // namespace

// Exit is the one item that acts here, by raising the window's close flag; the other items are
// only returned.
Simulator::MenuChoices Simulator::ConfigurationMenuBar()
{
    MenuChoices chosen;
    if (!ImGui::BeginMenuBar())
        return chosen;
    if (ImGui::BeginMenu("File"))
    {
        chosen.newLocale = ImGui::MenuItem("New Locale");
        ImGui::Separator();
        chosen.openLocale = ImGui::MenuItem("Open Locale...");
        ImGui::Separator();
        chosen.saveLocaleAs = ImGui::MenuItem("Save Locale As..");
        ImGui::Separator();
        if (ImGui::MenuItem("Exit") && WindowHandle() != nullptr)
            glfwSetWindowShouldClose(WindowHandle(), GLFW_TRUE);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Simulation"))
    {
        // Run Simulation is greyed out while the home city is outside coverage.
        chosen.runSimulation = ImGui::MenuItem("Run Simulation", nullptr, false, !HomeOutOfCoverage());
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Support"))
    {
        chosen.supportHeader = ImGui::MenuItem("Create Info Header...");
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
    return chosen;
}

void Simulator::SupportHeaderPopup(bool open)
{
    // These persist across passes because the popup is drawn each frame; the header is built once
    // on opening, so its text stays fixed while the popup is shown.
    static bool popupOpen = false;
    static std::string versionPart;
    static std::string timePart;
    static std::string joined;
    if (open)
    {
        popupOpen = true;
        MakeSupportHeader(versionPart, timePart);
        // The clipboard gets exactly the text shown below, joined once when the popup opens.
        joined = versionPart + timePart;
        ImGui::OpenPopup(SupportTitle);
    }

    // The content size must be set before BeginPopupModal and, being for the next window only, is
    // set again on every pass.
    ImGui::SetNextWindowContentSize(ImVec2(SupportContentWidth, 0.0f));
    // Closed or not yet open: nothing is drawn, and EndPopup is called only when the popup began.
    if (!ImGui::BeginPopupModal(SupportTitle, &popupOpen,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoResize))
        return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + SupportContentWidth);
    ImGui::TextWrapped("Here is your support information header. This will be needed to get support in the v4 Tech "
                       "Support subforum.");
    ImGui::PopTextWrapPos();
    ImGui::NewLine();
    ImGui::Text("%s%s", versionPart.c_str(), timePart.c_str());
    ImGui::NewLine();
    if (ImGui::Button("Copy to clipboard"))
        ImGui::SetClipboardText(joined.c_str());
    ImGui::EndPopup();
}
