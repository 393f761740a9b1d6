// The "Flavors" section: the profile's flavors, each with four layouts of
// segments, their durations and narration, the on/off time lists of the
// lower display line, the ad crawl and the local radar loop, and the warning
// crawl flavor's layout mask.
#include "app/Simulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "engine/SoundEngine.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "presentation/Flavor.h"
#include "presentation/NWS_Segment.h"
#include "presentation/Narration.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"
#include "segments/LocalUpdate.h"
#include "segments/TravelCitiesForecast.h"

namespace
{

constexpr float SectionIndent = 24.0f;
constexpr float FlavorComboWidth = 200.0f;
constexpr float LayoutComboWidth = 200.0f;
constexpr float MessageWidth = 300.0f;
constexpr float CatalogueHeight = 256.0f;
constexpr float LayoutContainerHeight = 945.0f;
constexpr float SegmentAreaHeight = 290.0f;
constexpr float IncludedListMargin = 40.0f;
constexpr float DurationFieldWidth = 50.0f;
constexpr float NarrationTooltipWidth = 250.0f;
constexpr float TimeEditorHeight = 105.0f;
constexpr float MinDuration = 1.0f;
constexpr float MaxDuration = 300.0f;
constexpr float MinTime = 0.5f;
constexpr float MaxTime = 999.999f;
const ImVec4 CatalogueBackground{0.24f, 0.24f, 0.4f, 1.0f};
const ImVec4 IncludedBackground{0.24f, 0.4f, 0.24f, 1.0f};
const ImVec4 TimeListBackground{0.1f, 0.2f, 0.35f, 1.0f};
const ImVec4 LayoutsHighlight{0.24f, 0.86f, 0.34f, 1.0f};
const std::array<ImVec4, Flavor::LayoutCount> LayoutBackgrounds{{
    {0.09f, 0.29f, 0.29f, 1.0f},
    {0.29f, 0.09f, 0.09f, 1.0f},
    {0.22f, 0.16f, 0.09f, 1.0f},
    {0.29f, 0.09f, 0.29f, 1.0f},
}};
// A layout's index equals its number of Local Update screens. LayoutTotalDuration and the
// per-screen duration rows both use the index as that page count.
constexpr std::array<const char*, Flavor::LayoutCount> LayoutNames{
    {"No active Local Update", "Local Update of 1 screen", "Local Update of 2 screens", "Local Update of 3 screens"}};
// Previews are drawn at full size into the 640x480 area of a scratch texture, then scaled into a
// cached 320x240 texture.
const glm::ivec2 PreviewSize{320, 240};
const glm::vec4 PreviewSourceRect{0.0f, 0.0f, 640.0f, 480.0f};
const glm::vec4 PreviewRect{0.0f, 0.0f, 320.0f, 240.0f};

bool IsLocalUpdate(const std::shared_ptr<Segment>& segment)
{
    // This compares the exact dynamic type, so a class derived from LocalUpdate does not count. A
    // null segment gives false.
    return segment != nullptr && typeid(*segment) == typeid(LocalUpdate);
}

size_t CountLocalUpdates(const std::vector<std::shared_ptr<Segment>>& layout)
{
    return static_cast<size_t>(std::count_if(layout.begin(), layout.end(), IsLocalUpdate));
}

bool LayoutNameGetter(void* /*data*/, int index, const char** text)
{
    *text = index >= 0 && static_cast<size_t>(index) < LayoutNames.size() ? LayoutNames[index] : "";
    return true;
}

} // namespace

bool FlavorNameGetter(void* data, int index, const char** text)
{
    // data must point to the profile's flavor vector, as the Selected Flavor combo passes it.
    const auto* flavors = static_cast<const std::vector<std::shared_ptr<Flavor>>*>(data);
    *text = index >= 0 && static_cast<size_t>(index) < flavors->size() ? (*flavors)[index]->m_name : "";
    return true;
}

bool NarrationNameGetter(void* data, int index, const char** text)
{
    const auto* choices = static_cast<const std::vector<std::string>*>(data);
    *text = "Invalid ";
    if (index < 0 || static_cast<size_t>(index) >= choices->size())
        return true;
    const std::map<std::string, std::string>& names = GetNarrationNames();
    const auto found = names.find((*choices)[index]);
    if (found != names.end())
        *text = found->second.c_str();
    return true;
}

double LayoutTotalDuration(const std::vector<std::shared_ptr<Segment>>& layout, int layoutIndex)
{
    double total = 0.0;
    for (const std::shared_ptr<Segment>& segment : layout)
    {
        // -1 means an ordinary single duration. Local Update is tested first, so it gets the
        // layout's screen count and never the 3 used for other NWS segments. Example: layout 2
        // with a Local Update and one other segment sums GetDuration(2) and GetDuration(-1).
        int pages = -1;
        if (IsLocalUpdate(segment))
            pages = layoutIndex;
        else if (dynamic_cast<NWS_Segment*>(segment.get()) != nullptr)
            pages = 3;
        total += segment->GetDuration(pages);
    }
    return total;
}

void AddTimeToList(std::vector<double>& list, double value)
{
    // The same time is the one the list shows the same: the field holds a
    // float, and a list from the tables holds thirtieths of a second.
    const auto shown = [](double time) { return std::round(time * 1000.0); };
    // Example: 0.1 typed into the float field becomes 0.100000001, and a table's 3/30 is 0.1. Both
    // round to 100, so the second one is not added.
    if (std::any_of(list.begin(), list.end(), [&](double time) { return shown(time) == shown(value); }))
        return;
    list.push_back(value);
    // Kept ascending, so the entries alternate on and off in time order, as the editor labels
    // them.
    std::sort(list.begin(), list.end());
}

void Simulator::OnOffTimesEditor(const char* id, const char* label, std::vector<double>& list, float* value,
                                 const ImVec2& size, float minimum, float maximum, const ImVec4& background,
                                 int decimals, const char* evenPrefix, const char* oddPrefix)
{
    // The entered value is written straight into *value, and the list is edited in place. The
    // caller owns both.
    ImGui::BeginChild((std::string(id) + "container").c_str(), size, false, ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.3f);
    InputFloatClamped(label, value, decimals, 0, minimum, maximum, 0.0f, 0.0f);
    ImGui::SameLine();
    // Every editor has an "Add" button, and pushing the list's address gives each one a distinct
    // ID.
    ImGui::PushID(&list);
    if (ImGui::Button("Add"))
    {
        LogLine("new value was entered");
        AddTimeToList(list, static_cast<double>(*value));
    }
    ImGui::PopID();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, background);
    ImGui::BeginChild((std::string(id) + "list").c_str());
    ImGui::PopStyleColor();
    // Removal is deferred until after the loop so the indices stay valid while the list is drawn.
    // At most one entry is removed per frame.
    int removeAt = -1;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const char* prefix = i % 2 == 0 ? (evenPrefix != nullptr ? evenPrefix : "ON  -")
                                        : (oddPrefix != nullptr ? oddPrefix : "OFF -");
        char text[36];
        // Example: 5.5 prints as "005.500 s" after the prefix.
        std::snprintf(text, sizeof text, "%s %07.3f s", prefix, list[i]);
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(text, false, ImGuiSelectableFlags_AllowDoubleClick) &&
            ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && removeAt < 0)
            removeAt = static_cast<int>(i);
        ImGui::PopID();
    }
    if (removeAt >= 0)
        list.erase(list.begin() + removeAt);
    ImGui::EndChild();
    ImGui::EndChild();
}

void Simulator::RenderSegmentPreview(const std::shared_ptr<Segment>& prototype)
{
    // A scratch texture for the full-size frame. It is rebuilt on every call, and only the scaled
    // copy is kept.
    Quorin::GLTexture full;
    full.InitEmpty(glm::ivec2(MinRenderWidth, MinRenderHeight), true);
    // operator[] creates the entry on first use, and a later re-render reuses the existing preview
    // texture.
    std::unique_ptr<Quorin::GLTexture>& cached = m_segmentPreviews[prototype.get()];
    if (cached == nullptr)
    {
        cached = std::make_unique<Quorin::GLTexture>();
        cached->InitEmpty(PreviewSize, false);
    }
    // A fresh instance is initialized and drawn, so the catalogue prototype itself is never
    // initialized or rendered.
    std::shared_ptr<Segment> copy = prototype->CreateNewDerived();
    copy->Init(m_renderer, true);
    copy->PreRender(m_renderer, 0.0);
    copy->RenderText(m_renderer);
    copy->EndRenderText(m_renderer);
    m_renderer.BeginFrameBuffer(PreviewSourceRect, full);
    copy->Draw(m_renderer, 0.0);
    m_renderer.EndFrameBuffer();
    m_renderer.BeginFrameBuffer(PreviewRect, *cached);
    m_renderer.m_currentBatch->Draw(PreviewRect, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), full.m_id,
                                    RGBAColor(255, 255, 255, 255), 1.0f, 1.0f);
    m_renderer.EndFrameBuffer();
    // Stops narration on the throwaway copy so the preview leaves no audio running.
    copy->StopNarration();
}

Quorin::GLTexture& Simulator::GetSegmentPreview(const std::shared_ptr<Segment>& prototype)
{
    // The preview is rendered only on the first request for a prototype. Later calls return the
    // cached texture without redrawing it.
    if (m_segmentPreviews.count(prototype.get()) == 0)
        RenderSegmentPreview(prototype);
    return *m_segmentPreviews[prototype.get()];
}

void Simulator::FlavorsConfig()
{
    // These statics keep the section's selections and scratch values from frame to frame.
    static int selectedFlavor = -1;
    static int layout = 0;
    static std::shared_ptr<Segment> selectedSegment;
    static int narrationChoice = -1;
    static std::shared_ptr<Segment> selectedPrototype;
    static std::shared_ptr<Flavor> newFlavor;
    static std::array<float, 4> newTimes{};
    static std::vector<std::shared_ptr<Segment>> catalogue;
    static const Simulator* owner = nullptr;
    if (owner != this)
    {
        // Another Simulator (tests make many) starts the section afresh.
        owner = this;
        selectedFlavor = -1;
        layout = 0;
        selectedSegment.reset();
        selectedPrototype.reset();
        catalogue.clear();
    }

    if (!SectionHeader("Flavors", m_textures.layers, nullptr, !HomeOutOfCoverage()))
        return;
    // Filled once per owner from the segment prototype set. Each entry is a shared prototype that
    // is never placed in a layout directly.
    if (catalogue.empty())
    {
        for (const auto& [key, prototype] : *SegmentPrototypeSets().at(SegmentPrototypeSetKey))
            catalogue.push_back(prototype);
    }
    if (m_previewsStale)
    {
        // Only the selection is cleared here. The cached preview textures are not touched.
        selectedPrototype.reset();
        m_previewsStale = false;
    }
    std::vector<std::shared_ptr<Flavor>>& flavors = m_profile.m_flavors;
    // A selection past the end, after the flavor list has shrunk, is reset to none.
    if (selectedFlavor >= static_cast<int>(flavors.size()))
        selectedFlavor = -1;

    ImGui::Indent(SectionIndent);
    ImGui::SetNextItemWidth(FlavorComboWidth);
    if (NameCombo("Selected Flavor", &selectedFlavor, &FlavorNameGetter, &flavors, static_cast<int>(flavors.size())))
    {
        // Layout and segment selections belong to the previous flavor, so they are reset.
        layout = 0;
        selectedSegment.reset();
    }
    ImGui::SameLine();
    if (GuiPictureButton("addflavor", m_textures.plusButton, false))
    {
        newFlavor = std::make_shared<Flavor>();
        // Zeroed so the name field opens empty and the buffer is terminated.
        std::memset(newFlavor->m_name, 0, sizeof newFlavor->m_name);
        ImGui::OpenPopup("New Flavor");
    }
    bool newFlavorOpen = true;
    if (ImGui::BeginPopupModal("New Flavor", &newFlavorOpen, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::Text("Type a name for the new flavor. It cannot be the same name as an existing one.");
        if (ImGui::InputText("Name", newFlavor->m_name, sizeof newFlavor->m_name))
            TerminateChars(newFlavor->m_name, sizeof newFlavor->m_name);
        if (ImGui::Button("Create"))
        {
            // strcmp is case-sensitive, so names differing only in case are allowed.
            const bool taken = std::any_of(flavors.begin(), flavors.end(), [&](const std::shared_ptr<Flavor>& f) {
                return std::strcmp(f->m_name, newFlavor->m_name) == 0;
            });
            if (taken)
            {
                ImGui::OpenPopup("Name already exists");
            }
            else
            {
                flavors.push_back(newFlavor);
                // Flavors are kept in name order. The new flavor's index is then looked up so that
                // it becomes the selection.
                std::sort(flavors.begin(), flavors.end(),
                          [](const std::shared_ptr<Flavor>& a, const std::shared_ptr<Flavor>& b) {
                              return std::strcmp(a->m_name, b->m_name) < 0;
                          });
                selectedFlavor =
                    static_cast<int>(std::find(flavors.begin(), flavors.end(), newFlavor) - flavors.begin());
                layout = 0;
                selectedSegment.reset();
                newFlavor.reset();
                ImGui::CloseCurrentPopup();
            }
        }
        // Opened from inside the New Flavor modal, so it is begun within that modal's Begin/End
        // pair.
        if (BeginMessageModal("Name already exists",
                              "There is already a flavor with that name. Choose a different name.", MessageWidth))
        {
            if (ImGui::Button("OK##name_exists"))
                ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (GuiPictureButton("deleteflavor", m_textures.minusButton, false))
    {
        LogLine("pushed");
        if (selectedFlavor >= 0)
        {
            LogLine("openpopup");
            ImGui::OpenPopup("Confirm Delete Flavor");
        }
    }
    if (ConfirmModal("Confirm Delete Flavor", "Are you SURE you want to PERMANENTLY DELETE the selected flavor?",
                     nullptr, MessageWidth) &&
        selectedFlavor >= 0)
    {
        flavors.erase(flavors.begin() + selectedFlavor);
        selectedFlavor = -1;
        selectedSegment.reset();
    }

    if (selectedFlavor < 0)
    {
        ImGui::Unindent(SectionIndent);
        return;
    }
    Flavor& flavor = *flavors[selectedFlavor];
    // The layout currently shown. Double-clicking a catalogue entry appends to it.
    std::vector<std::shared_ptr<Segment>>& segments = flavor.m_layouts[layout];

    // ---- the catalogue ----
    if (ImGui::CollapsingHeader("Add a segment"))
    {
        ImGui::Indent(SectionIndent);
        ImGui::BeginChild("AvailSegsContainer", ImVec2(0.0f, CatalogueHeight), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        ImGui::TextWrapped("Double-click a segment below to add it to this flavor's layout");
        ImGui::PushStyleColor(ImGuiCol_ChildBg, CatalogueBackground);
        ImGui::BeginChild("AvailSegsList", ImVec2(ImGui::GetContentRegionAvail().x * 0.35f, 0.0f));
        ImGui::PopStyleColor();
        for (size_t i = 0; i < catalogue.size(); ++i)
        {
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(catalogue[i]->GetName().c_str(), selectedPrototype == catalogue[i],
                                  ImGuiSelectableFlags_AllowDoubleClick))
            {
                selectedPrototype = catalogue[i];
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    segments.push_back(catalogue[i]->CreateNewDerived());
            }
            ImGui::PopID();
        }
        ImGui::EndChild();
        if (selectedPrototype != nullptr)
        {
            ImGui::SameLine();
            Quorin::GLTexture& preview = GetSegmentPreview(selectedPrototype);
            // The texture coordinates run from (0,1) to (1,0), which flips the render texture
            // vertically for display.
            ImGui::Image(reinterpret_cast<ImTextureID>(preview.GetHandle()),
                         ImVec2(static_cast<float>(PreviewSize.x), static_cast<float>(PreviewSize.y)),
                         ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
        }
        ImGui::EndChild();
        ImGui::Unindent(SectionIndent);
    }

    // The layout combo appears only while the current layout holds a Local Update. Without one,
    // the flavor is edited in whichever layout is selected.
    if (CountLocalUpdates(segments) > 0)
    {
        ImGui::TextWrapped("Since the Local Update has been added, there are 4 different");
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextColored(LayoutsHighlight, " layouts ");
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextWrapped("you can configure in this flavor");
        ImGui::SetNextItemWidth(LayoutComboWidth);
        if (ImGui::Combo("Layout", &layout, &LayoutNameGetter, nullptr, static_cast<int>(LayoutNames.size())))
            selectedSegment.reset();
    }
    // Looked up again because the combo above may have changed the layout during this frame.
    std::vector<std::shared_ptr<Segment>>& current = flavor.m_layouts[layout];
    if (selectedSegment != nullptr && std::find(current.begin(), current.end(), selectedSegment) == current.end())
        selectedSegment.reset();

    // ---- the layout ----
    ImGui::PushStyleColor(ImGuiCol_ChildBg, LayoutBackgrounds[layout]);
    ImGui::BeginChild("LayoutContainer", ImVec2(0.0f, LayoutContainerHeight), false,
                      ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleColor();
    ImGui::BeginChild("IncludedSegsContainer", ImVec2(ImGui::GetContentRegionAvail().x * 0.35f, SegmentAreaHeight));
    ImGui::TextWrapped("Select a segment to edit its duration. Double click to remove it.");
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IncludedBackground);
    ImGui::BeginChild("IncludedSegsList", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - IncludedListMargin));
    ImGui::PopStyleColor();
    int removeAt = -1;
    for (size_t i = 0; i < current.size(); ++i)
    {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(current[i]->GetName().c_str(), selectedSegment == current[i],
                              ImGuiSelectableFlags_AllowDoubleClick))
        {
            const bool doubleClick = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            // A layout of one or more Local Update pages keeps its last Local Update.
            const bool keep = layout > 0 && IsLocalUpdate(current[i]) && CountLocalUpdates(current) < 2;
            if (doubleClick && !keep)
            {
                removeAt = static_cast<int>(i);
            }
            else
            {
                selectedSegment = current[i];
                const auto& choices = selectedSegment->m_narrationChoices;
                // This becomes choices.size() when the current narration is not among the choices,
                // and the combo then shows "Invalid ".
                narrationChoice = static_cast<int>(std::find(choices.begin(), choices.end(),
                                                             selectedSegment->m_narration) - choices.begin());
            }
        }
        ImGui::PopID();
    }
    if (removeAt >= 0)
    {
        current.erase(current.begin() + removeAt);
        // Cleared because the selection may have been the erased segment.
        selectedSegment.reset();
    }
    ImGui::EndChild();
    ImGui::Text("TOTAL DURATION");
    ImGui::Text("%.2f sec", LayoutTotalDuration(current, layout));
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("SegEditContainer", ImVec2(0.0f, SegmentAreaHeight));
    if (selectedSegment == nullptr)
    {
        ImGui::Text("Select a segment to edit its duration and narration options");
    }
    else if (IsLocalUpdate(selectedSegment) && layout == 0)
    {
        ImGui::TextWrapped("*** This is a PLACEHOLDER only since you are editing the layout for no active Local "
                           "Update. The Local Update does NOT display in this layout!");
    }
    else
    {
        auto* paged = dynamic_cast<NWS_Segment*>(selectedSegment.get());
        if (paged != nullptr)
        {
            // Example: a Local Update in layout 2 gets rows for screens 1 and 2. Other paged
            // segments always get three rows, so m_pageDurations needs at least three entries.
            const int rows = IsLocalUpdate(selectedSegment) ? layout : 3;
            double sum = 0.0;
            for (int row = 0; row < rows; ++row)
            {
                float duration = static_cast<float>(paged->m_pageDurations[row]);
                ImGui::PushID(row);
                ImGui::SetNextItemWidth(DurationFieldWidth);
                if (ImGui::DragFloat("##page", &duration, 0.2f, MinDuration, MaxDuration, "%.2f",
                                     ImGuiSliderFlags_Logarithmic))
                    paged->m_pageDurations[row] = std::clamp(duration, MinDuration, MaxDuration);
                ImGui::SameLine();
                ImGui::Text("Screen %d duration (sec)", row + 1);
                ImGui::PopID();
                sum += paged->m_pageDurations[row];
            }
            ImGui::Text("(%.2f total duration)", sum);
        }
        else if (dynamic_cast<GraphicalTCF*>(selectedSegment.get()) != nullptr)
        {
            ImGui::TextWrapped("The TCF has a fixed duration of %.2f sec which cannot be changed.",
                               selectedSegment->GetDuration(-1));
        }
        else
        {
            float duration = static_cast<float>(selectedSegment->m_duration);
            ImGui::SetNextItemWidth(DurationFieldWidth);
            if (ImGui::DragFloat("Duration (sec)##flavor", &duration, 0.2f, MinDuration, MaxDuration, "%.2f",
                                 ImGuiSliderFlags_Logarithmic))
                selectedSegment->m_duration = std::clamp(duration, MinDuration, MaxDuration);
        }

        std::vector<std::string>& choices = selectedSegment->m_narrationChoices;
        if (ImGui::Combo("Narration", &narrationChoice, &NarrationNameGetter, &choices,
                         static_cast<int>(choices.size())))
            selectedSegment->m_narration = choices[narrationChoice];
        // The tooltip repeats the full name of the current choice, which the narrow combo may cut
        // off.
        if (ImGui::IsItemHovered())
        {
            const char* name = nullptr;
            NarrationNameGetter(&choices, narrationChoice, &name);
            ImGui::SetNextWindowSize(ImVec2(NarrationTooltipWidth, 0.0f));
            ImGui::SetTooltip("%s", name);
        }
        ImGui::SameLine();
        // Plays only a non-empty narration, and only when no preview is already playing. The new
        // sound replaces the previous preview object.
        if (GuiPictureButton("playnarration", m_textures.controlPlay, false) &&
            !selectedSegment->m_narration.empty() &&
            (m_narrationPreview == nullptr || !m_narrationPreview->IsPlaying()))
        {
            // The archive lookup puts the "Audio/" folder before the id itself.
            m_narrationPreview =
                m_sound.CreateSoundFromMemory(DataManager::GetAudio(selectedSegment->m_narration));
            m_narrationPreview->Play();
        }
        // Found once before both buttons. The guards stop a move past either end of the layout.
        const auto at = std::find(current.begin(), current.end(), selectedSegment);
        if (GuiPictureButton("moveup", m_textures.arrow, false) && at != current.end() && at != current.begin())
            std::iter_swap(at, at - 1);
        ImGui::SameLine();
        if (GuiPictureButton("movedown", m_textures.arrow, true) && at != current.end() && at + 1 != current.end())
            std::iter_swap(at, at + 1);
    }
    ImGui::EndChild();

    // ---- the time lists ----
    ImGui::Separator();
    ImGui::Text("LDL and Crawl Message On & Off times");
    ImGui::TextWrapped("This area controls when the LDL (textual current conditions at the bottom of the screen) and "
                       "Crawl Messages appear during the time this layout of the flavor is running. Times are in "
                       "seconds.");
    // Clamped each frame, so the zero-initialized fields show 0.5 the first time.
    for (float& time : newTimes)
        time = std::clamp(time, MinTime, MaxTime);
    const float width = ImGui::GetContentRegionAvail().x;
    // Each list is per layout, and each editor has its own newTimes slot, so a value typed into
    // one editor is not shared with the others.
    OnOffTimesEditor("ldltimes", "LDL w/ crawl", flavor.m_ldlTimes[layout], &newTimes[0],
                     ImVec2(width * 0.33f, TimeEditorHeight), MinTime, MaxTime, TimeListBackground, 3, nullptr,
                     nullptr);
    ImGui::SameLine();
    OnOffTimesEditor("ldltimesnocrawl", "LDL w/o crawl", flavor.m_ldlTimesNoCrawl[layout], &newTimes[1],
                     ImVec2(width * 0.33f, TimeEditorHeight), MinTime, MaxTime, TimeListBackground, 3, nullptr,
                     nullptr);
    ImGui::SameLine();
    OnOffTimesEditor("crawltimes", "Crawl", flavor.m_crawlTimes[layout], &newTimes[2],
                     ImVec2(0.0f, TimeEditorHeight), MinTime, MaxTime, TimeListBackground, 3, nullptr, nullptr);

    ImGui::Separator();
    ImGui::Text("Local Radar frames timing");
    ImGui::TextWrapped("The animation of frames on the Local Radar segment can be customized here. The times "
                       "alternate between the beginning of the animation, or the latest radar frame. The time "
                       "between entries in the list determine how long the animation takes or how long the latest "
                       "frame will display.");
    OnOffTimesEditor("radartimes", "Time value", flavor.m_radarTimes[layout], &newTimes[3],
                     ImVec2(width * 0.4f, TimeEditorHeight), MinTime, MaxTime, TimeListBackground, 3,
                     "Begin animation - ", "Latest frame    - ");

    ImGui::Separator();
    ImGui::Text("Warning Crawl Flavor");
    ImGui::TextWrapped("Alternate flavor which will run when there is a warning crawl. It consists of three "
                       "segments: The first two segments are the same as would normally run, and then the local "
                       "radar. ");
    ImGui::TextWrapped("This warning crawl flavor will not run if:");
    ImGui::TextWrapped("1) The local radar is not normally in this flavor.");
    ImGui::TextWrapped("2) The local radar failed to download properly.");
    ImGui::TextWrapped("3) The warning crawl begins displaying after the second segment.");
    ImGui::Text("4) There are less than three segments in this flavor.");
    bool warning = flavor.IsWarningFlavorEnabled(layout);
    if (ImGui::Checkbox("Enable Warning Crawl Flavor", &warning))
        flavor.m_warningFlavorMask = warning ? (flavor.m_warningFlavorMask | (1u << layout))
                                             : (flavor.m_warningFlavorMask & ~(1u << layout));
    // Closes the LayoutContainer child opened above the segment lists.
    ImGui::EndChild();
    ImGui::Unindent(SectionIndent);
}
