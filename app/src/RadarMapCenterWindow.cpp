// "Map Center" (state 8): the radar preview full size under a small window
// that moves the radar map away from the home city, never so far that the
// view leaves the radar map. Escape returns to the configuration window;
// the offset is already in the locale.
#include "app/Simulator.h"

#include <algorithm>

#include <imgui.h>

#include "app/GuiWidgets.h"

namespace
{

constexpr int RadarOffsetLimit = 75;
constexpr float OffsetDragSpeed = 0.25f;

} // namespace

void Simulator::RadarMapCenterWindow()
{
    ImGui::SetNextWindowPos(ImVec2(470.0f, 0.0f), ImGuiCond_Always);
    ImGui::Begin("Map Center##radar", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushItemWidth(90.0f);
    glm::ivec2& offset = m_config.m_radarMapOffset;
    if (DragIntsTyped("px offset##map", &offset.x, 2, OffsetDragSpeed, -RadarOffsetLimit, RadarOffsetLimit))
    {
        // (maximum, minimum) per axis, narrowed to what keeps the view on the map.
        glm::ivec2 xLimits(RadarOffsetLimit, -RadarOffsetLimit);
        glm::ivec2 yLimits(RadarOffsetLimit, -RadarOffsetLimit);
        NarrowRadarOffsetLimits(xLimits, yLimits);
        offset.x = std::clamp(offset.x, xLimits.y, xLimits.x);
        offset.y = std::clamp(offset.y, yLimits.y, yLimits.x);
        InitRadarPreview();
        // The Flavors section's pictures of the radar screens show the old view.
        DropRadarPreviews();
    }
    ImGui::PopItemWidth();
    ImGui::End();
}
