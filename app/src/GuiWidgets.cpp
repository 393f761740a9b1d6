/*
 * Helper widgets over Dear ImGui for the configuration screens: GL textures shown as pictures or
 * buttons, message and yes/no modals sized from their measured text, regex filters for typed
 * characters, a combo that draws whole names into its preview, list getters, and drag fields that
 * bring typed values back into range. Two function-local caches live for the whole program:
 * measured message heights, keyed by the text's address, and compiled filter patterns, keyed by
 * their text. BeginMessageModal returning true leaves a popup open that the caller must close with
 * ImGui::EndPopup, as ConfirmModal does.
 */
#include "app/GuiWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <imgui_internal.h>
#include <re2/re2.h>

#include "app/ProgramTables.h"
#include "engine/GLTexture.h"
#include "foundation/RegexOptions.h"
#include "locations/City.h"

namespace
{

// Bounds of the Longitude and Latitude drag fields in InputLongLat; both dragged and typed values
// are held inside them.
constexpr float LongitudeMin = -126.0f;
constexpr float LongitudeMax = -66.7f;
constexpr float LatitudeMin = 25.0f;
constexpr float LatitudeMax = 50.0f;
constexpr float LongLatDragSpeed = 0.001f;

ImTextureID TextureId(const Quorin::GLTexture& texture)
{
    return reinterpret_cast<ImTextureID>(texture.GetHandle());
}

ImVec2 TextureSize(const Quorin::GLTexture& texture)
{
    return ImVec2(static_cast<float>(texture.m_width), static_cast<float>(texture.m_height));
}

// A drag field whose typed value is pulled into its range as well.
bool DragClamped(const char* label, float& value, float minimum, float maximum)
{
    // Kept so that a typed NaN can put the old value back.
    const float previous = value;
    if (!ImGui::DragFloat(label, &value, LongLatDragSpeed, minimum, maximum, "%.3f"))
        return false;
    // A drag stays inside the range, but typed text can leave it: ClampTyped brings it back.
    return ClampTyped(value, previous, minimum, maximum);
}

// The identifier of one value's field, as DragInt and DragInt2 make it.
ImGuiID IntFieldId(const char* label, int count, int index)
{
    // DragInt uses the label's own id, while DragInt2 pushes the label and then each index before
    // drawing a field with an empty label; this rebuilds either id.
    if (count == 1)
        return ImGui::GetID(label);
    ImGui::PushID(label);
    ImGui::PushID(index);
    const ImGuiID id = ImGui::GetID("");
    ImGui::PopID();
    ImGui::PopID();
    return id;
}

} // namespace

// Returns false only for NaN, which restores the previous value; otherwise clamps and reports a
// change, e.g. a typed -200 longitude becomes -126.
bool ClampTyped(float& value, float previous, float minimum, float maximum)
{
    if (std::isnan(value))
    {
        value = previous;
        return false;
    }
    value = std::clamp(value, minimum, maximum);
    return true;
}

// The caller opens the popup by title; when this returns true the popup is open and must be closed
// with EndPopup.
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
    // Worked example: text measured at 26 high gives trunc(26 / 13) = 2, so the window is 26 + 70
    // + 6 = 102 high.
    ImGui::SetNextWindowSize(ImVec2(width, h + 70.0f + 3.0f * std::trunc(h / 13.0f)), ImGuiCond_Always);
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
        return false;
    ImGui::TextWrapped("%s", message);
    ImGui::NewLine();
    return true;
}

bool ConfirmModal(const char* title, const char* message, bool* noPressed, float width)
{
    // Cleared on every frame, so it reads true only on the frame No is pressed.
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
    // True only on the frame Yes is pressed; No, or a frame with the modal shut, gives false.
    return yes;
}

void GuiPicture(const std::shared_ptr<Quorin::GLTexture>& texture, const ImVec4& tint)
{
    if (texture == nullptr)
        return;
    // The v coordinates run from 1 to 0, so the texture is drawn flipped top to bottom.
    ImGui::Image(TextureId(*texture), TextureSize(*texture), ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f), tint);
}

bool GuiPictureButton(const char* id, const std::shared_ptr<Quorin::GLTexture>& texture, bool turned)
{
    if (texture == nullptr)
        return false;
    // The button's identity is its picture's: two buttons of one picture
    // need an id of their own.
    ImGui::PushID(id);
    // Turned reverses both axes against the plain picture: a half turn.
    const ImVec2 uv0 = turned ? ImVec2(1.0f, 0.0f) : ImVec2(0.0f, 1.0f);
    const ImVec2 uv1 = turned ? ImVec2(0.0f, 1.0f) : ImVec2(1.0f, 0.0f);
    const bool pressed = ImGui::ImageButton(TextureId(*texture), TextureSize(*texture), uv0, uv1);
    ImGui::PopID();
    return pressed;
}

// Each distinct pattern text is compiled once and never erased, so the returned pointer stays
// valid as UserData for later frames.
void* CharFilterPattern(const char* pattern)
{
    static std::map<std::string, std::unique_ptr<RE2>> compiled;
    std::unique_ptr<RE2>& slot = compiled[pattern];
    if (slot == nullptr)
        slot = std::make_unique<RE2>(pattern, ByteRegexOptions());
    return slot.get();
}

int RegexCharFilter(ImGuiInputTextCallbackData* data)
{
    // Returning 1 drops the character; anything outside ASCII is always dropped, since only one
    // byte is matched.
    if (data->EventChar > 127)
        return 1;
    const RE2* pattern = static_cast<const RE2*>(data->UserData);
    // A pattern that failed to compile stays cached and then rejects every character.
    if (pattern == nullptr || !pattern->ok())
        return 1;
    const std::string typed(1, static_cast<char>(data->EventChar));
    // The single character must match the whole pattern.
    return RE2::FullMatch(typed, *pattern) ? 0 : 1;
}

size_t NameFieldCapacity(const char* label, const char* name, size_t maxLength, size_t size)
{
    // Example: maxLength 15, an 11-character name and size 32 give 16, the longer length plus its
    // terminator, never more than size.
    size_t longest = std::max(maxLength, strnlen(name, size));
    const ImGuiID id = ImGui::GetID(label);
    if (ImGui::GetActiveID() == id)
    {
        // While the field is edited its name can shrink; the text that
        // Escape puts back must still fit.
        if (const ImGuiInputTextState* state = ImGui::GetInputTextState(id))
            longest = std::max(longest, static_cast<size_t>(std::max(state->InitialTextA.Size - 1, 0)));
    }
    return std::min(longest + 1, size);
}

bool NameCombo(const char* label, int* current, bool (*getter)(void* data, int index, const char** text), void* data,
               int count)
{
    // A current index outside the list leaves preview null, and the preview box stays blank.
    const char* preview = nullptr;
    if (*current >= 0 && *current < count)
        getter(data, *current, &preview);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    bool chosen = false;
    // The combo leaves its preview box empty; the name is drawn into it below.
    if (ImGui::BeginCombo(label, "", ImGuiComboFlags_CustomPreview))
    {
        for (int i = 0; i < count; ++i)
        {
            const char* name = nullptr;
            getter(data, i, &name);
            const bool selected = i == *current;
            ImGui::PushID(i);
            // Every row shares one label, and PushID(i) keeps the rows apart; the name follows as
            // plain text so nothing after a "##" is hidden.
            if (ImGui::Selectable(NameComboRowId, selected))
            {
                *current = i;
                chosen = true;
            }
            if (selected)
                ImGui::SetItemDefaultFocus();
            ImGui::SameLine(0.0f, 0.0f);
            ImGui::TextUnformatted(name);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // The last item is the combo again (also after its list): where it is in
    // view, the preview box that it laid out is this combo's, and the name
    // goes there as the combo draws a preview, only not cut at a "##".
    if (preview != nullptr && !window->SkipItems && ImGui::IsItemVisible())
    {
        const ImRect box = GImGui->ComboPreviewData.PreviewRect;
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        ImGui::RenderTextClippedEx(window->DrawList, ImVec2(box.Min.x + padding.x, box.Min.y + padding.y), box.Max,
                                   preview, preview + std::strlen(preview), nullptr);
    }
    // Lets IsItemEdited report the choice on the combo item, as a plain Combo does.
    if (chosen)
        ImGui::MarkItemEdited(GImGui->LastItemData.ID);
    return chosen;
}

bool TimeZoneNameGetter(void* /*data*/, int index, const char** text)
{
    // Out of range gives an empty name; an empty table entry stands for the system time zone.
    if (index < 0 || static_cast<size_t>(index) >= TimeZoneNames.size())
    {
        *text = "";
        return true;
    }
    const char* name = TimeZoneNames[static_cast<size_t>(index)];
    *text = name[0] == '\0' ? "Use System Timezone" : name;
    return true;
}

bool NotConfiguredGetter(void* data, int index, const char** text)
{
    // The index is not checked here: data must hold at least as many city pointers as the combo's
    // count.
    const CityASOS* const* cities = static_cast<const CityASOS* const*>(data);
    const CityASOS* city = cities[index];
    *text = (city == nullptr || city->m_name[0] == '\0') ? "<Not Configured>" : city->m_name;
    return true;
}

bool DragIntsTyped(const char* label, int* values, int count, float speed, int minimum, int maximum)
{
    // Which value is typed in is told before the field is drawn: the key
    // that ends the typing (Enter) also ends the text input in the call.
    int typed = -1;
    ImGuiID typedId = 0;
    for (int i = 0; i < count && typed < 0; ++i)
    {
        const ImGuiID id = IntFieldId(label, count, i);
        if (ImGui::TempInputIsActive(id))
        {
            typed = i;
            typedId = id;
        }
    }
    // Read before the drag call overwrites the value.
    const int previous = typed >= 0 ? values[typed] : 0;
    const bool changed = count == 1 ? ImGui::DragInt(label, values, speed, minimum, maximum, "%.0f")
                                    : ImGui::DragInt2(label, values, speed, minimum, maximum, "%.0f");
    if (!changed || typed < 0)
        return changed;
    const ImGuiInputTextState* state = ImGui::GetInputTextState(typedId);
    if (state == nullptr || !state->TextAIsValid)
        return changed;
    // The typed text is read again as a double against the text from before editing; e.g. "12.7"
    // with a range of 0 to 10 truncates to 12 and clamps to 10, and NaN keeps the previous value.
    double whole = previous;
    if (!ImGui::DataTypeApplyOpFromText(state->TextA.Data, state->InitialTextA.Data, ImGuiDataType_Double, &whole,
                                        nullptr))
        return changed;
    values[typed] = std::isnan(whole) ? previous
                                      : static_cast<int>(std::clamp(std::trunc(whole), static_cast<double>(minimum),
                                                                    static_cast<double>(maximum)));
    return changed;
}

bool InputLongLat(glm::vec2& longLat)
{
    // Both results are stored first: joining the calls with || would skip drawing Latitude
    // whenever Longitude changed.
    const bool longitude = DragClamped("Longitude", longLat.x, LongitudeMin, LongitudeMax);
    const bool latitude = DragClamped("Latitude", longLat.y, LatitudeMin, LatitudeMax);
    return longitude || latitude;
}

bool CityListRow(int index, const char* name, bool selected, const ImVec4& color, const char* tooltip)
{
    // The index id keeps rows with equal names, such as several "<Not Named>", apart.
    ImGui::PushID(index);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    const bool clicked = ImGui::Selectable(name[0] == '\0' ? "<Not Named>" : name, selected);
    ImGui::PopStyleColor();
    if (tooltip != nullptr && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", tooltip);
    ImGui::PopID();
    return clicked;
}
