// The "Ad Crawl Messages" section: the profile's ten advertising messages
// and the schedule that says which one crawls along the lower display line
// at which time of day.
#include "app/Simulator.h"

#include <array>
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "app/GuiWidgets.h"
#include "foundation/Text.h"

namespace
{

// One choice of the Interval combo: its label and the length of one schedule slot in minutes.
struct CrawlInterval
{
    const char* label;
    uint16_t minutes;
};

// Each length divides a day evenly, so the day splits into whole slots: 96 at 15 minutes, 1 at 24
// hours.
constexpr std::array<CrawlInterval, 10> CrawlIntervals{{
    {"15 min", 15},
    {"30 min", 30},
    {"1 hour", 60},
    {"2 hours", 120},
    {"3 hours", 180},
    {"4 hours", 240},
    {"6 hours", 360},
    {"8 hours", 480},
    {"12 hours", 720},
    {"24 hours", 1440},
}};

constexpr int MinutesPerDay = 1440;
// Room for "Assign ", up to 18 characters of title and the terminator; snprintf cuts a longer
// title short.
constexpr size_t AssignLabelSize = 26;
constexpr float SectionIndent = 24.0f;
constexpr float ContainerHeight = 350.0f;
const ImVec2 MessageListSize{150.0f, 70.0f};
constexpr float MessageEditHeight = 70.0f;
constexpr float TitleFieldWidth = 150.0f;
constexpr float MessageFieldMargin = 100.0f;
constexpr float IntervalComboWidth = 85.0f;
const ImVec2 ScheduleListSize{150.0f, 170.0f};
const ImVec4 MessageListBackground{0.24f, 0.24f, 0.4f, 1.0f};
const ImVec4 ScheduleListBackground{0.24f, 0.24f, 0.24f, 1.0f};

// Patterns given to RegexCharFilter through CharFilterPattern for each field's typed characters.
// The title's pattern admits only spaces, letters and digits, and the message's pattern also
// admits a set of punctuation.
constexpr const char* TitleCharacters = "^[ A-Za-z0-9]*$";
constexpr const char* MessageCharacters = "^[ a-zA-Z0-9\\.,\\-!\\$#&<>\\(\\)\\?\xC2\xB0@%\\^\\*/'\\+\\\\={}\\[\\]:;]*$";

// Position of the profile's interval in CrawlIntervals, or -1 for a value with no row, such as 45
// minutes.
int IntervalIndex(uint16_t minutes)
{
    for (size_t i = 0; i < CrawlIntervals.size(); ++i)
        if (CrawlIntervals[i].minutes == minutes)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Item getter for ImGui::Combo. An index outside the table gets an empty label, the getter always
// reports success, and it does not use the data pointer.
bool CrawlIntervalGetter(void* /*data*/, int index, const char** text)
{
    *text = index >= 0 && static_cast<size_t>(index) < CrawlIntervals.size() ? CrawlIntervals[index].label : "";
    return true;
}

// How many slots the schedule list shows. Two hours gives 1440 / 120 = 12, capped at
// ProfileData::CrawlSlotCount; a zero interval, or one longer than a day, still shows one slot.
size_t ShownCrawlSlots(uint16_t intervalMinutes)
{
    if (intervalMinutes == 0)
        return 1;
    const size_t slots = static_cast<size_t>(MinutesPerDay / intervalMinutes);
    return slots < ProfileData::CrawlSlotCount ? (slots == 0 ? 1 : slots) : ProfileData::CrawlSlotCount;
}

// The static selections keep their values across frames and are indices into the profile's arrays,
// with -1 meaning none.
void Simulator::AdCrawlConfig()
{
    // Indices rather than pointers into the profile: the profile outlives no
    // Simulator, the section's state does.
    static int selectedMessage = -1;
    static int selectedSlot = -1;
    // Caption of the Assign button, rebuilt only when a message is selected or its title is
    // edited, not on every frame.
    static char assignLabel[AssignLabelSize] = {};

    // A collapsed header draws nothing more; returning here also skips the Indent, so there is
    // nothing to undo.
    if (!SectionHeader("Ad Crawl Messages", m_textures.crawl, nullptr, true))
        return;
    auto& messages = m_profile.m_crawlMessages;
    auto& schedule = m_profile.m_crawlSchedule;
    auto refreshAssignLabel = [&] {
        std::snprintf(assignLabel, sizeof assignLabel, "Assign %s", messages[selectedMessage].title);
    };

    ImGui::Indent(SectionIndent);
    // The combo shows the row of the profile's interval, none when no row
    // has it, until a row is chosen.
    int intervalIndex = IntervalIndex(m_profile.m_crawlInterval);
    ImGui::TextWrapped("You may configure up to ten different ad crawl messages to display on the bottom part of the "
                       "screen (LDL) during simulations.");
    ImGui::BeginChild("crawlcontainer", ImVec2(0.0f, ContainerHeight));

    // The background colour is read when the child begins, so popping it at once colours only this
    // list's background and not the widgets inside it.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, MessageListBackground);
    ImGui::BeginChild("crawl_list", MessageListSize);
    ImGui::PopStyleColor();
    {
        for (size_t i = 0; i < messages.size(); ++i)
        {
            // Titles can repeat or be empty, so the index keeps each row's ID distinct.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(messages[i].title, selectedMessage == static_cast<int>(i)))
            {
                selectedMessage = static_cast<int>(i);
                refreshAssignLabel();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("crawl_msg_edit", ImVec2(0.0f, MessageEditHeight));
    if (selectedMessage >= 0)
    {
        ProfileData::CrawlMessage& message = messages[selectedMessage];
        ImGui::SetNextItemWidth(TitleFieldWidth);
        // InputText returns true on each edit; the title then goes through TerminateChars and the
        // Assign caption is rebuilt to match it.
        if (ImGui::InputText("Title", message.title, sizeof message.title, ImGuiInputTextFlags_CallbackCharFilter,
                             &RegexCharFilter, CharFilterPattern(TitleCharacters)))
        {
            TerminateChars(message.title, sizeof message.title);
            refreshAssignLabel();
        }
        // The field takes all the width left except 100 pixels, which hold its label.
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - MessageFieldMargin);
        if (ImGui::InputText("Crawl Message", message.text, sizeof message.text,
                             ImGuiInputTextFlags_CallbackCharFilter, &RegexCharFilter,
                             CharFilterPattern(MessageCharacters)))
            TerminateChars(message.text, sizeof message.text);
        // Under the field: beside it, past the field and its label, it would
        // fall outside the area.
        ImGui::Text("%u/%u", static_cast<unsigned>(std::strlen(message.text)),
                    static_cast<unsigned>(sizeof message.text - 1));
    }
    else
    {
        ImGui::TextWrapped("Select a crawl message from the list to edit it");
    }
    ImGui::EndChild();

    ImGui::Separator();
    ImGui::TextWrapped("This is where the scheduling of different crawl messages is configured. The interval "
                       "determines how long each schedule slot lasts. Intervals begin at midnight local time. NOTE: "
                       "These times are determined by the time zone setting in the Local section!");

    ImGui::BeginGroup();
    ImGui::SetNextItemWidth(IntervalComboWidth);
    // Returns true only when a row is picked, so intervalIndex is a valid row on the next line. A
    // new slot length clears the slot selection.
    if (ImGui::Combo("Interval", &intervalIndex, &CrawlIntervalGetter, nullptr,
                     static_cast<int>(CrawlIntervals.size())))
    {
        m_profile.m_crawlInterval = CrawlIntervals[intervalIndex].minutes;
        selectedSlot = -1;
    }
    const size_t shownSlots = ShownCrawlSlots(m_profile.m_crawlInterval);
    // A selection past the shown slots is dropped: slot 40 of a 15-minute schedule does not exist
    // at 24 hours.
    if (selectedSlot >= static_cast<int>(shownSlots))
        selectedSlot = -1;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ScheduleListBackground);
    ImGui::BeginChild("crawl_schedule_list", ScheduleListSize);
    ImGui::PopStyleColor();
    {
        for (size_t i = 0; i < shownSlots; ++i)
        {
            // A slot holds a message index; -1, or any index past the messages, is listed as
            // unassigned.
            const int32_t index = schedule[i];
            const bool assigned = index >= 0 && static_cast<size_t>(index) < messages.size();
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(assigned ? messages[index].title : "<Unassigned>",
                                  selectedSlot == static_cast<int>(i)))
                selectedSlot = static_cast<int>(i);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::EndGroup();

    ImGui::SameLine();
    ImGui::BeginChild("crawl_schedule_edit");
    if (selectedSlot >= 0)
    {
        if (selectedMessage >= 0)
        {
            // Stores the selected message's index in the slot; slots beyond the shown count keep
            // whatever they held.
            if (ImGui::Button(assignLabel))
                schedule[selectedSlot] = selectedMessage;
        }
        else
        {
            ImGui::TextWrapped("Select a crawl message from above to assign it to this schedule slot");
        }
        if (ImGui::Button("Unassign"))
            schedule[selectedSlot] = -1;
    }
    else
    {
        ImGui::TextWrapped("Select a schedule slot from the list to edit it");
    }
    ImGui::EndChild();

    // Closes crawlcontainer, which was begun before the message list.
    ImGui::EndChild();
    ImGui::Unindent(SectionIndent);
}
