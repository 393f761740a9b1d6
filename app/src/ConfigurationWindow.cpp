// State 1: the configuration window. This build has the window itself and
// its gate on the shape database; the sections that edit the locale and the
// profile take the place of the placeholder text below.
#include "app/Simulator.h"

#include <cstring>

#include <imgui.h>

#include "foundation/Text.h"

namespace
{

const ImVec4 ConfigurationBackground{0.2f, 0.2f, 0.2f, 1.0f};

constexpr ImGuiWindowFlags ConfigurationFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                                ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

// Pictures are stored bottom row first; the GUI draws top row first.
void GuiPicture(const std::shared_ptr<Quorin::GLTexture>& texture)
{
    if (texture == nullptr)
        return;
    ImGui::Image(reinterpret_cast<ImTextureID>(texture->GetHandle()),
                 ImVec2(static_cast<float>(texture->m_width), static_cast<float>(texture->m_height)),
                 ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
}

} // namespace

void Simulator::ConfigurationWindow()
{
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ConfigurationBackground);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(m_renderWidth), static_cast<float>(m_renderHeight)),
                             ImGuiCond_Always);
    ImGui::Begin("Configuration", nullptr, ConfigurationFlags);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0.0f, 0.0f));

    if (!m_shapes.IsDone())
    {
        ImGui::Text("Please wait while the shapes database loads from disk: %d%%", m_shapes.GetProgress());
    }
    else
    {
        if (m_shapeLoader.joinable())
            m_shapeLoader.join();
        if (m_shapes.m_zonesLoaded && m_shapes.m_countiesLoaded)
        {
            if (m_textures.aboutBanner != nullptr)
            {
                const int indent = (m_renderWidth - 20 - m_textures.aboutBanner->m_width) / 2;
                ImGui::Indent(static_cast<float>(indent));
                GuiPicture(m_textures.aboutBanner);
                ImGui::Unindent(static_cast<float>(indent));
            }
            ImGui::TextWrapped("The configuration sections are not part of this build yet. Close the window to "
                               "save the profile and the locale.");
        }
        else
        {
            const std::pair<bool, const std::string*> files[] = {
                {m_shapes.m_zonesLoaded, &m_shapes.m_zonesError},
                {m_shapes.m_countiesLoaded, &m_shapes.m_countiesError},
            };
            const char* names[] = {"Zone shape", "FIPS shape"};
            for (size_t i = 0; i < 2; ++i)
            {
                if (files[i].first)
                    continue;
                ImGui::TextWrapped("There was a failure loading the %s file: ", names[i]);
                ImGui::NewLine();
                ImGui::TextWrapped("%s", files[i].second->c_str());
                ImGui::NewLine();
            }
            ImGui::TextWrapped("The configuration cannot function without this data. Check to ensure the zones.dat "
                               "and fips.dat files are in the correct location (%s).",
                               m_exeDirectory.c_str());
            ImGui::NewLine();
            if (ImGui::Button("Retry"))
                StartShapeLoader();
        }
    }

    ImGui::PopStyleVar();
    ImGui::End();
    ImGui::PopStyleColor();
}

void Simulator::MapWindow()
{
    // The map windows come with the regional and radar sections; until then
    // there is nothing to adjust here.
    m_state = AppState::Configuration;
}

std::string Simulator::LocaleSavePathDialog(bool open)
{
    // A plain path field stands in for the program's file dialog.
    constexpr const char* Title = "Choose new save path for locale";
    static char path[4096] = {};
    if (open)
    {
        CopyStringToBuffer(m_profile.m_defaultLocalePath, path, sizeof path);
        ImGui::OpenPopup(Title);
    }
    std::string chosen;
    if (ImGui::BeginPopupModal(Title, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove))
    {
        ImGui::Text("Locale file (.zqx):");
        ImGui::SetNextItemWidth(500.0f);
        ImGui::InputText("##localepath", path, sizeof path);
        if (ImGui::Button("Save") && path[0] != '\0')
        {
            chosen = path;
            if (!EndsWith(chosen, ".zqx"))
                chosen += ".zqx";
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    return chosen;
}
