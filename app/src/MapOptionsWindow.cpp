// "Map Options" (state 7): the regional preview full size under a small
// window that moves the map (its centre, the home city's position, and its
// pixel offset), with one small window at every city's icon that renames
// and moves that city. Escape returns to the configuration window; every
// change is already in the locale.
#include "app/Simulator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "app/ProgramTables.h"
#include "foundation/Text.h"
#include "segments/RegionalPreview.h"

namespace
{

constexpr float ControlsWidth = 175.0f;
constexpr int MapOffsetLimit = 300;
constexpr int CityOffsetLimit = 75;
constexpr float OffsetDragSpeed = 0.25f;
constexpr double PreviewRefreshDelay = 0.5;
constexpr float CityItemWidth = 110.0f;
constexpr size_t MapNameLength = 14;
// Where a city's window sits against its icon's anchor on a 640 x 480 window.
constexpr float CityWindowLeft = 40.0f;
constexpr float CityWindowUp = 45.0f;
// The shift shrinks to this share of the window's scale on larger windows.
constexpr float ScaledShiftShare = 0.75f;

const ImVec4 OpaqueControls{0.1f, 0.1f, 0.1f, 0.9f};
const ImVec4 TransparentControls{0.1f, 0.1f, 0.1f, 0.05f};
const ImVec4 CityWindowBackground{0.1f, 0.1f, 0.1f, 0.5f};

constexpr ImGuiWindowFlags FixedFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
constexpr ImGuiWindowFlags CityWindowFlags = FixedFlags | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                             ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_AlwaysAutoResize;

} // namespace

glm::vec2 Simulator::CityWindowPosition(const glm::ivec2& anchor) const
{
    const float sx = static_cast<float>(m_renderWidth) / 640.0f;
    const float sy = static_cast<float>(m_renderHeight) / 480.0f;
    const float kx = m_renderWidth == 640 ? sx : ScaledShiftShare * sx;
    const float ky = m_renderWidth == 640 ? sy : ScaledShiftShare * sy;
    return glm::vec2(std::trunc(std::trunc(static_cast<float>(anchor.x) * sx) - CityWindowLeft * kx),
                  std::trunc(std::trunc(static_cast<float>(anchor.y) * sy) - CityWindowUp * ky));
}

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
    // The map centre is the home city: its codes and coverage follow it here
    // as in the Local section, so that no simulation runs on the old codes.
    const bool homeMoved = InputLongLat(m_config.m_home.m_longLat);
    mapMoved |= homeMoved;
    glm::ivec2& offset = m_config.m_regionalMapOffset;
    if (DragIntsTyped("px offset##map", &offset.x, 2, OffsetDragSpeed, -MapOffsetLimit, MapOffsetLimit))
    {
        offset.x = std::clamp(offset.x, -MapOffsetLimit, MapOffsetLimit);
        offset.y = std::clamp(offset.y, -MapOffsetLimit, MapOffsetLimit);
        mapMoved = true;
    }
    ImGui::Checkbox("Transparent Controls", &transparentControls);
    ImGui::PopItemWidth();
    ImGui::End();
    ImGui::PopStyleColor();

    if (homeMoved)
    {
        // The extended forecast is the old position's even where the codes
        // stay.
        m_config.m_home.CityWFD::Expire();
        HomePositionChanged();
        if (HomeCodesChanged())
            InvalidateHomeData();
    }

    MapOptionsCityWindows(transparentControls);

    if (mapMoved)
    {
        DropRegionalPreviews();
        refreshPending = true;
        lastChange = TimerSeconds();
    }
    if (refreshPending && TimerSeconds() - lastChange > PreviewRefreshDelay)
    {
        InitRegionalPreview();
        refreshPending = false;
    }
}

void Simulator::MapOptionsCityWindows(bool transparentControls)
{
    const ImVec4& controlBackground = transparentControls ? TransparentControls : OpaqueControls;
    RegionalPreview& preview = *m_regionalPreview;
    const IntRect screenView = preview.GetScreenViewRect();
    // A rename re-sorts the locale's list: walk a copy.
    const std::vector<std::shared_ptr<CityRegional>> cities = m_config.m_regionalCities;
    for (const std::shared_ptr<CityRegional>& cityPointer : cities)
    {
        CityRegional& city = *cityPointer;
        RegionalWeatherIcon* icon = preview.FindCityIcon(&city);
        if (icon == nullptr)
            continue;
        const glm::vec2 at = CityWindowPosition(preview.GetIconPosition(city));
        ImGui::SetNextWindowPos(ImVec2(at.x, at.y), ImGuiCond_Always);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, CityWindowBackground);
        ImGui::PushStyleColor(ImGuiCol_MenuBarBg, controlBackground);
        ImGui::PushStyleColor(ImGuiCol_PopupBg, controlBackground);
        ImGui::Begin(city.m_guiId, nullptr, CityWindowFlags);
        if (ImGui::BeginMenuBar())
        {
            if (ImGui::BeginMenu("Edit"))
            {
                ImGui::PushItemWidth(CityItemWidth);
                const glm::vec2 oldPosition = city.m_longLat;
                const glm::ivec2 oldOffset = city.m_pixelOffset;
                bool changed = false;
                // The characters that the regional list's name field takes.
                if (ImGui::InputText("Name", city.m_name,
                                     NameFieldCapacity("Name", city.m_name, MapNameLength, sizeof city.m_name),
                                     ImGuiInputTextFlags_CallbackCharFilter, &RegexCharFilter,
                                     CharFilterPattern(NameCharacterFilter)))
                {
                    // The whole array is saved and fingerprinted.
                    TerminateChars(city.m_name, sizeof city.m_name);
                    icon->SetCityText(city.NameText());
                    m_config.SortRegionalCities();
                    // The regional list marks a city without a name.
                    m_config.CollectIncomplete(m_incomplete);
                    changed = true;
                }
                const bool moved = InputLongLat(city.m_longLat);
                if (moved)
                    city.m_outsideCoverage = FindZone(city.m_longLat) == nullptr ? 1 : 0;
                changed |= moved;
                if (DragIntsTyped("px offset", &city.m_pixelOffset.x, 2, OffsetDragSpeed, -CityOffsetLimit,
                                  CityOffsetLimit))
                {
                    city.m_pixelOffset.x = std::clamp(city.m_pixelOffset.x, -CityOffsetLimit, CityOffsetLimit);
                    city.m_pixelOffset.y = std::clamp(city.m_pixelOffset.y, -CityOffsetLimit, CityOffsetLimit);
                    changed = true;
                }
                if (changed)
                {
                    DropRegionalPreviews();
                    preview.RepositionCityIcon(&city);
                    // Every city edited here stays on the map: a move that
                    // would take its icon off is undone.
                    if (!icon->IsInsideRect(screenView))
                    {
                        if (moved)
                        {
                            city.m_longLat = oldPosition;
                            city.m_outsideCoverage = FindZone(city.m_longLat) == nullptr ? 1 : 0;
                        }
                        else
                        {
                            city.m_pixelOffset = oldOffset;
                        }
                        preview.RepositionCityIcon(&city);
                    }
                    // The forecast is the old position's: a city kept in its
                    // new place is downloaded there again.
                    if (city.m_longLat != oldPosition)
                        city.CityWFD::Expire();
                }
                ImGui::PopItemWidth();
                ImGui::EndMenu();
            }
            ImGui::EndMenuBar();
        }
        ImGui::End();
        ImGui::PopStyleColor(3);
    }
}
