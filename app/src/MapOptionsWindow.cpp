// "Map Options" (state 7): the regional preview full size under a small
// window that moves the map: its centre (the home city's position) and its
// pixel offset. Escape returns to the configuration window; every change is
// already in the locale.
#include "app/Simulator.h"

#include <algorithm>

#include <imgui.h>

#include "app/GuiWidgets.h"

namespace
{

constexpr float ControlsWidth = 175.0f;
constexpr int MapOffsetLimit = 300;
constexpr float OffsetDragSpeed = 0.25f;
constexpr double PreviewRefreshDelay = 0.5;

const ImVec4 OpaqueControls{0.1f, 0.1f, 0.1f, 0.9f};
const ImVec4 TransparentControls{0.1f, 0.1f, 0.1f, 0.05f};

constexpr ImGuiWindowFlags FixedFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;

} // namespace

void Simulator::MapOptionsWindow()
{
    static bool transparentControls = false;
    static bool refreshPending = false;
    static double lastChange = 0.0;

    const ImVec4& controlBackground = transparentControls ? TransparentControls : OpaqueControls;
    bool mapMoved = false;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(m_renderWidth) - ControlsWidth, 0.0f), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, controlBackground);
    ImGui::Begin("Map Options", nullptr, FixedFlags | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushItemWidth(90.0f);
    mapMoved |= InputLongLat(m_config.m_home.m_longLat);
    glm::ivec2& offset = m_config.m_regionalMapOffset;
    if (ImGui::DragInt2("px offset##map", &offset.x, OffsetDragSpeed, -MapOffsetLimit, MapOffsetLimit, "%.0f"))
    {
        offset.x = std::clamp(offset.x, -MapOffsetLimit, MapOffsetLimit);
        offset.y = std::clamp(offset.y, -MapOffsetLimit, MapOffsetLimit);
        mapMoved = true;
    }
    ImGui::Checkbox("Transparent Controls", &transparentControls);
    ImGui::PopItemWidth();
    ImGui::End();
    ImGui::PopStyleColor();

    if (mapMoved)
    {
        refreshPending = true;
        lastChange = TimerSeconds();
    }
    if (refreshPending && TimerSeconds() - lastChange > PreviewRefreshDelay)
    {
        InitRegionalPreview();
        refreshPending = false;
    }
}
