// The configuration window's own widgets: section headers and fields that
// show an incomplete item in yellow, text fields that edit a string through
// a fixed buffer bound to it, and numeric fields held within their range.
#include "app/Simulator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "foundation/Text.h"

namespace
{

const ImVec4 SectionIconEnabled{1.0f, 1.0f, 1.0f, 1.0f};
const ImVec4 SectionIconDisabled{0.4f, 0.4f, 0.4f, 0.8f};
const ImVec4 IncompleteHeader{0.65f, 0.65f, 0.0f, 1.0f};
const ImVec4 IncompleteHeaderHovered{0.85f, 0.85f, 0.0f, 1.0f};
const ImVec4 IncompleteHeaderActive{0.75f, 0.75f, 0.0f, 1.0f};
const ImVec4 IncompleteFrame{0.45f, 0.45f, 0.0f, 1.0f};
const ImVec4 IncompleteFrameHovered{0.65f, 0.65f, 0.0f, 1.0f};
const ImVec4 IncompleteFrameActive{0.55f, 0.55f, 0.0f, 1.0f};

// Adds the character-filter flag only when a filter is given, since Dear ImGui calls the callback
// for each typed character only with that flag set; with a null filter the caller's flags pass
// through unchanged.
int WithFilter(int flags, Simulator::GuiCharFilter filter)
{
    return filter != nullptr ? (flags | ImGuiInputTextFlags_CallbackCharFilter) : flags;
}

} // namespace

// A null tag is never incomplete, so a field drawn without a tag is never marked; otherwise the
// tag must be one of the keys gathered into m_incomplete by CollectIncomplete.
bool Simulator::IsSectionIncomplete(const void* tag) const
{
    return tag != nullptr && m_incomplete.count(tag) != 0;
}

// A disabled section shows its label as disabled text and reports itself closed, so the caller
// draws none of its body; an incomplete one gets yellow header colours and a tooltip.
bool Simulator::SectionHeader(const char* label, const std::shared_ptr<Quorin::GLTexture>& icon, const void* tag,
                              bool enabled)
{
    GuiPicture(icon, enabled ? SectionIconEnabled : SectionIconDisabled);
    ImGui::SameLine();
    if (!enabled)
    {
        ImGui::TextDisabled("%s", label);
        return false;
    }
    if (!IsSectionIncomplete(tag))
        return ImGui::CollapsingHeader(label);

    ImGui::PushStyleColor(ImGuiCol_Header, IncompleteHeader);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, IncompleteHeaderHovered);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, IncompleteHeaderActive);
    const bool open = ImGui::CollapsingHeader(label);
    // The three header colours are popped straight after the header, so the rest of the section is
    // drawn in the normal style.
    ImGui::PopStyleColor(3);
    // The last item drawn is the collapsing header, so the tooltip shows only while the header
    // itself is hovered.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("This section is not completed");
    return open;
}

// Returns how many colours were pushed, for the caller's PopStyleColor: 3 for a marked field, 0
// otherwise, and popping 0 changes nothing.
int Simulator::PushIncompleteStyle(bool& marked, const void* tag)
{
    marked = IsSectionIncomplete(tag);
    if (!marked)
        return 0;
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IncompleteFrame);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IncompleteFrameHovered);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IncompleteFrameActive);
    return 3;
}

bool Simulator::InputTextMarked(const char* label, char* buffer, size_t capacity, const void* tag, int flags,
                                GuiCharFilter filter, void* filterData)
{
    bool marked = false;
    const int pushed = PushIncompleteStyle(marked, tag);
    const bool changed = ImGui::InputText(label, buffer, capacity, WithFilter(flags, filter), filter, filterData);
    ImGui::PopStyleColor(pushed);
    // The incomplete set is collected again from the configuration after each edit, so a field's
    // yellow mark follows what was typed.
    if (changed)
        m_config.CollectIncomplete(m_incomplete);
    return changed;
}

bool Simulator::RadioButtonMarked(const char* label, int* variable, int value, const void* tag)
{
    bool marked = false;
    const int pushed = PushIncompleteStyle(marked, tag);
    const bool pressed = ImGui::RadioButton(label, variable, value);
    ImGui::PopStyleColor(pushed);
    return pressed;
}

// The two maps keep each buffer bound to one string and back. If buffer B edits S1 and is now
// called with S2, both old bindings are dropped (and any buffer S2 had), B and S2 are bound, and
// S2's text is copied into B; later passes skip this and leave the buffer as typed.
bool Simulator::InputTextString(const char* label, char* buffer, size_t capacity, std::string& target, int flags,
                                const void* tag, GuiCharFilter filter, void* filterData)
{
    const auto bound = m_bufferToString.find(buffer);
    // A buffer that edits another string (or none yet) takes this one's text.
    if (bound == m_bufferToString.end() || bound->second != &target)
    {
        UnbindTextBuffer(buffer, &target);
        m_bufferToString[buffer] = &target;
        m_stringToBuffer[&target] = {buffer, capacity};
        CopyStringToBuffer(target, buffer, capacity);
    }

    bool marked = false;
    const int pushed = PushIncompleteStyle(marked, tag);
    const bool changed = ImGui::InputText(label, buffer, capacity, WithFilter(flags, filter), filter, filterData);
    ImGui::PopStyleColor(pushed);
    if (changed)
    {
        // The buffer is terminated within its capacity before the string is taken from it, since
        // the assignment reads up to the first terminator.
        TerminateChars(buffer, capacity);
        target = buffer;
        m_config.CollectIncomplete(m_incomplete);
    }
    return changed;
}

// InputTextString copies the string into its buffer only when binding, so a value set here is also
// written into a bound buffer; without that the field would keep showing the old text.
void Simulator::ResetTextBuffer(std::string& target, const std::string& value)
{
    target = value;
    const auto bound = m_stringToBuffer.find(&target);
    if (bound != m_stringToBuffer.end())
        CopyStringToBuffer(value, bound->second.first, bound->second.second);
}

// Either argument may be null. Each side removes the other map's entry only when that entry points
// back to it, so a binding that has since moved to another pair stays.
void Simulator::UnbindTextBuffer(char* buffer, std::string* target)
{
    if (buffer != nullptr)
    {
        const auto bound = m_bufferToString.find(buffer);
        if (bound != m_bufferToString.end())
        {
            const auto reverse = m_stringToBuffer.find(bound->second);
            if (reverse != m_stringToBuffer.end() && reverse->second.first == buffer)
                m_stringToBuffer.erase(reverse);
            m_bufferToString.erase(bound);
        }
    }
    if (target != nullptr)
    {
        const auto bound = m_stringToBuffer.find(target);
        if (bound != m_stringToBuffer.end())
        {
            const auto reverse = m_bufferToString.find(bound->second.first);
            if (reverse != m_bufferToString.end() && reverse->second == target)
                m_bufferToString.erase(reverse);
            m_stringToBuffer.erase(bound);
        }
    }
}

// Returns false when the field was not edited; the edited length is set by NameFieldCapacity,
// which may be less than the whole array.
bool Simulator::InputCityName(const char* label, City& city, size_t maxLength)
{
    const size_t capacity = NameFieldCapacity(label, city.m_name, maxLength, sizeof city.m_name);
    if (!InputTextMarked(label, city.m_name, capacity, &city.m_name, 0, &RegexCharFilter,
                         CharFilterPattern(NameCharacterFilter)))
        return false;
    // The whole array is saved and fingerprinted: nothing may be left after
    // the name, also beyond the part this field edits.
    TerminateChars(city.m_name, sizeof city.m_name);
    return true;
}

bool Simulator::InputFloatClamped(const char* label, float* value, int decimals, int flags, float minimum,
                                  float maximum, float step, float fastStep)
{
    // The decimals are held to 0..9 before building the format: 2 gives "%.2f", -1 gives "%.0f"
    // and 12 gives "%.9f".
    const std::string format = "%." + std::to_string(std::clamp(decimals, 0, 9)) + "f";
    const float previous = *value;
    const bool changed = ImGui::InputFloat(label, value, step, fastStep, format.c_str(), flags);
    // ClampTyped runs before the edit flag is tested, so it is called on every pass whether or not
    // the field was edited.
    return ClampTyped(*value, previous, minimum, maximum) && changed;
}

bool Simulator::DragIntClamped(const char* label, int* value, int minimum, int maximum, float speed)
{
    // The clamp afterwards also covers a value that reached the field out of range; the result is
    // the drag's own flag, so a value moved into range by the clamp alone reports no change.
    const bool changed = DragIntsTyped(label, value, 1, speed, minimum, maximum);
    *value = std::clamp(*value, minimum, maximum);
    return changed;
}

bool Simulator::DragFloatClamped(const char* label, float* value, const char* format, float speed, float minimum,
                                 float maximum, float power)
{
    // Dear ImGui dropped the power argument: a power other than 1 is its
    // logarithmic scale.
    const ImGuiSliderFlags flags = power != 1.0f ? ImGuiSliderFlags_Logarithmic : ImGuiSliderFlags_None;
    const float previous = *value;
    const bool changed = ImGui::DragFloat(label, value, speed, minimum, maximum, format, flags);
    // As with the typed float, ClampTyped is called on every pass, ahead of the drag's flag.
    return ClampTyped(*value, previous, minimum, maximum) && changed;
}
