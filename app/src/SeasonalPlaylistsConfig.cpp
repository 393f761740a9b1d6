// The "Seasonal Playlists" section: the profile's seasons with their start
// dates, and each season's playlist of songs and flavors. Every playlist edit
// is reported to the Simulator, so that the playing and the play-next entry
// keep designating the entry they designated (or none once it is gone).
#include "app/Simulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include <imgui.h>

#include "app/FileDialog.h"
#include "app/GuiWidgets.h"
#include "app/Paths.h"
#include "app/SeasonRules.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "presentation/Flavor.h"

namespace
{

// Layout sizes in pixels for this section's fields, lists and child windows.
constexpr float SectionIndent = 24.0f;
constexpr float MessageWidth = 300.0f;
constexpr float SeasonComboWidth = 120.0f;
constexpr float SeasonNameWidth = 120.0f;
constexpr float DatesHeight = 200.0f;
constexpr float DateColumnWidth = 100.0f;
constexpr float DateFieldWidth = 30.0f;
constexpr float SongsHeight = 365.0f;
constexpr float FlavorComboWidth = 160.0f;
constexpr float StartFieldWidth = 80.0f;
constexpr float VolumeFieldWidth = 40.0f;
constexpr float DropModalWidth = 333.0f;
// Colors are RGBA with each channel from 0 to 1.
const ImVec4 DateListBackground{0.24f, 0.24f, 0.4f, 1.0f};
const ImVec4 SummaryBackground{0.0f, 0.3f, 0.0f, 1.0f};
const ImVec4 SongListBackground{0.17f, 0.34f, 0.34f, 1.0f};
const ImVec4 DropModalBackground{0.24f, 0.67f, 1.0f, 1.0f};
const ImVec4 SongErrorColor{0.75f, 0.0f, 0.0f, 1.0f};

// Popup titles are also their ImGui ids, so OpenPopup and the matching Begin must use the same
// string.
constexpr const char* DropModalTitle = "Add multiple media files";
constexpr const char* AudioDialogTitle = "Choose audio file";
constexpr const char* AudioReadFailedTitle = "Cannot read audio file";
constexpr float AudioErrorWidth = 400.0f;
constexpr float AudioErrorExtraHeight = 75.0f;
const ImVec4 AudioErrorTitleColor{0.8f, 0.0f, 0.0f, 1.0f};
// The "##vscroll" suffix shows the same title as AudioDialogTitle but gives the VScroll file
// dialog an id of its own, so the two dialogs keep separate state.
constexpr const char* VScrollDialogTitle = "Choose audio file##vscroll";
// The id of a row of the playlist, inside the row's index.
constexpr const char* SongRowId = "##song";
// The VScroll path box is one text line high, and its tooltip wraps the full path at 300 pixels.
constexpr float VScrollPathHeight = 15.0f;
constexpr float VScrollTooltipWidth = 300.0f;
const ImVec4 VScrollPathBackground{0.2f, 0.0f, 0.0f, 1.0f};
constexpr float ProgressHeight = 15.0f;

// The cut preview: 3 s of the song, 3 s of the VScroll song, 3 s of the song.
constexpr uint32_t CutPreviewLength = 9000;
// Each leg lasts CutPreviewLeg ms, and CutPreviewLegEnd is the last millisecond inside a leg. If
// the playing song sits more than CutPreviewBacklash ms before the cut point, the preview ends.
constexpr uint32_t CutPreviewLeg = 3000;
constexpr uint32_t CutPreviewLegEnd = 2999;
constexpr uint32_t CutPreviewBacklash = 100;

// "Cannot read audio file": 400 pixels wide and as high as this error's text
// plus room for the title and the button. The text is measured every time,
// since each failure has its own text (in the same string), and at the width
// at which the window wraps it, so that the button always fits.
void AudioReadFailedModal(const std::string& error)
{
    // This is the width TextWrapped gets inside the window. For example, with an 8-pixel padding
    // it is 400 - 16 = 384 pixels.
    const float wrapWidth = AudioErrorWidth - 2.0f * ImGui::GetStyle().WindowPadding.x;
    const ImVec2 textSize = ImGui::CalcTextSize(error.c_str(), nullptr, false, wrapWidth);
    // ImGuiCond_Always applies the size on every frame, so a new error text resizes a popup that
    // is already open.
    ImGui::SetNextWindowSize(ImVec2(AudioErrorWidth, textSize.y + AudioErrorExtraHeight), ImGuiCond_Always);
    // Both title colors are pushed and then popped whether or not the popup is open, which keeps
    // the style stack balanced.
    ImGui::PushStyleColor(ImGuiCol_TitleBg, AudioErrorTitleColor);
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, AudioErrorTitleColor);
    if (ImGui::BeginPopupModal(AudioReadFailedTitle, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
    {
        // The measured size is logged once, on the frame the popup appears.
        if (ImGui::IsWindowAppearing())
            LogLine("textSize = %f, %f", textSize.x, textSize.y);
        ImGui::TextWrapped("%s", error.c_str());
        if (ImGui::Button("OK##songerror"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopStyleColor(2);
}

// A message modal of this section with its one closing button.
void SectionMessage(const char* title, const char* message, const char* button)
{
    // EndPopup is called only when the modal has begun, as ImGui requires.
    if (BeginMessageModal(title, message, MessageWidth))
    {
        if (ImGui::Button(button))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// This is NameCombo's callback, and data is the seasons vector. An index out of range gets an
// empty name and the call still reports success.
bool SeasonNameGetter(void* data, int index, const char** text)
{
    const auto* seasons = static_cast<const std::vector<std::shared_ptr<Season>>*>(data);
    *text = index >= 0 && static_cast<size_t>(index) < seasons->size() ? (*seasons)[index]->m_name : "";
    return true;
}

// While it runs, each frame follows the two songs' positions and switches
// between them; the progress bar shows which one plays.
void CutPreview(Simulator& simulator, const std::shared_ptr<Song>& shared, bool& cutPreview, int& cutPosition,
                uint32_t& vscrollCutPosition)
{
    // The caller passes only a song whose m_linked is set and loaded, so both references are valid
    // here.
    Song& song = *shared;
    Song& linked = *song.m_linked;
    // This is how much of the VScroll song is left after the offset. For example, a 30000 ms
    // linked song with a 5000 ms offset leaves 25000.
    const int64_t afterOffset = static_cast<int64_t>(linked.m_length) - song.m_offset;
    if (!cutPreview)
    {
        // The button shows only when both the song and the rest of the VScroll song are longer
        // than the 9000 ms preview.
        if (song.m_length <= CutPreviewLength || afterOffset <= CutPreviewLength)
            return;
        if (ImGui::Button("Preview cut at"))
        {
            cutPreview = true;
            song.PlayFrom(static_cast<unsigned>(cutPosition));
            simulator.m_previewSong = shared;
        }
        ImGui::SameLine();
        // The latest cut leaves a full 9000 ms in both songs. For example, a 60000 ms song and
        // 25000 ms left give last = min(51000, 16000) = 16000.
        const int last = static_cast<int>(std::min<int64_t>(song.m_length - CutPreviewLength,
                                                            afterOffset - CutPreviewLength));
        ImGui::SetNextItemWidth(StartFieldWidth);
        simulator.DragIntClamped("ms##previewcut", &cutPosition, 0, last, 20.0f);
        return;
    }
    // When neither song plays, for example because the user stopped it, the preview flag is
    // dropped.
    if (!song.IsPlaying() && !linked.IsPlaying())
    {
        cutPreview = false;
        return;
    }
    const uint32_t position = song.GetPosition();
    const uint32_t cut = static_cast<uint32_t>(cutPosition);
    uint32_t elapsed = 0;
    if (position < cut)
    {
        // If the playing song is more than 100 ms before the cut, it was moved away from the
        // preview, so the preview stops and releases m_previewSong.
        if (song.IsPlaying() && cut - position > CutPreviewBacklash)
        {
            song.Stop();
            cutPreview = false;
            simulator.m_previewSong.reset();
            return;
        }
    }
    else
    {
        elapsed = position - cut;
    }
    // Unsigned on purpose: a position below the recorded one reads as far
    // past the leg, which switches back.
    const uint32_t inLinked = linked.GetPosition() - vscrollCutPosition;
    // The VScroll leg fills the middle third of the bar: inLinked 0 gives 3000/9000 and inLinked
    // 3000 gives 6000/9000.
    float progress = 0.0f;
    const char* label = nullptr;
    if (linked.IsPlaying())
    {
        progress = static_cast<float>(inLinked + CutPreviewLeg) / static_cast<float>(CutPreviewLength);
        label = "VScroll Song...";
        // After one leg of the VScroll song, playback goes back to the main song.
        if (inLinked > CutPreviewLeg)
            song.SwitchToLinked(false);
    }
    else
    {
        progress = static_cast<float>(elapsed) / static_cast<float>(CutPreviewLength);
        label = "Normal Song...";
        // During the first leg the recorded VScroll position is zeroed, so inLinked reads the
        // linked song's own position.
        if (elapsed <= CutPreviewLegEnd)
            vscrollCutPosition = 0;
        // After the first leg the VScroll song cuts in, and its position is recorded. Once back on
        // the main song, inLinked is past the leg, so this branch cannot switch again and the
        // preview ends when elapsed passes 9000. For example, with a cut at 10000 the switch comes
        // when the position passes 13000.
        if (elapsed > CutPreviewLeg && inLinked <= CutPreviewLegEnd)
        {
            song.SwitchToLinked(true);
            vscrollCutPosition = linked.GetPosition();
        }
        else if (elapsed > CutPreviewLength)
        {
            LogLine("elapsed = %u", elapsed);
            LogLine("curpos = %u", position);
            song.Stop();
            cutPreview = false;
            simulator.m_previewSong.reset();
        }
    }
    ImGui::ProgressBar(progress, ImVec2(-1.0f, ProgressHeight), label);
}

// The VScroll song of the entry's loaded song: choose, retry, unset, offset,
// volume and the cut preview. A chosen file that does not load leaves its
// text in audioError and opens "Cannot read audio file", which the section
// shows.
void VScrollSongControls(Simulator& simulator, const std::shared_ptr<Song>& shared, char* pathPair,
                         bool* dialogOpen, bool* browserOpen, bool& cutPreview, int& cutPosition,
                         uint32_t& vscrollCutPosition, std::string& audioError)
{
    Song& song = *shared;
    ImGui::Separator();
    ImGui::Text("VScroll Song");
    ImGui::TextWrapped("If you want, you may choose an alternative song which will cut in during the Vertical "
                       "Bulletin Scroll (VScroll). This feature mimics the original Zephra's dual audio feed "
                       "capability.");
    // A local copy keeps the VScroll song alive until this call ends, even after the unset below
    // resets m_linked.
    std::shared_ptr<Song> linked = song.m_linked;
    if (linked == nullptr)
    {
        ImGui::Text("No song set");
        ImGui::SameLine();
        if (ImGui::SmallButton("...##addvscrollsong"))
            OpenFileDialog(VScrollDialogTitle, pathPair, dialogOpen);
    }
    else if (linked->HasError())
    {
        ImGui::TextColored(SongErrorColor, "Failed to load VScroll song:");
        ImGui::PushStyleColor(ImGuiCol_Text, SongErrorColor);
        ImGui::TextWrapped("%s", linked->m_errorText.c_str());
        ImGui::PopStyleColor();
        if (ImGui::Button("Retry##vscrollsong"))
            song.Load();
    }
    else
    {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, VScrollPathBackground);
        // The path box is 60% of the remaining width. "%.24s" prints at most 24 characters, and
        // the full path appears in the tooltip.
        ImGui::BeginChild("vscrollpath", ImVec2(ImGui::GetContentRegionAvail().x * 0.6f, VScrollPathHeight));
        ImGui::PopStyleColor();
        ImGui::Text("%.24s", linked->m_path);
        ImGui::EndChild();
        // After EndChild the child window is the last item, so hovering anywhere over the path box
        // shows the tooltip.
        if (ImGui::IsItemHovered())
        {
            ImGui::SetNextWindowSize(ImVec2(VScrollTooltipWidth, 0.0f));
            ImGui::BeginTooltip();
            ImGui::TextWrapped("%s", linked->m_path);
            ImGui::EndTooltip();
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("x##delvscrollsong"))
            ImGui::OpenPopup("Unset song?");
        ImGui::SetNextItemWidth(StartFieldWidth);
        // The offset range comes from m_offsetMin and m_offsetMax, which the comment below says
        // Load sets from both lengths.
        simulator.DragIntClamped("Offset (ms)", &song.m_offset, song.m_offsetMin, song.m_offsetMax, 20.0f);
        ImGui::SetNextItemWidth(VolumeFieldWidth);
        if (ImGui::DragFloat("Volume##vscrollvol", &linked->m_volume, 0.001f, 0.0f, 1.0f, "%.2f"))
        {
            // DragFloat's bounds do not limit a typed-in value, so the volume is clamped again
            // before RestoreVolume is called.
            linked->m_volume = Song::ClampVolume(linked->m_volume);
            linked->RestoreVolume();
        }
        CutPreview(simulator, shared, cutPreview, cutPosition, vscrollCutPosition);
    }
    // The modal is drawn every frame so the popup opened by the "x" button can show. On confirm,
    // the preview flag and both songs stop, and m_previewSong is dropped before the link goes.
    if (ConfirmModal("Unset song?", "Are you sure you want to unset the VScroll song?", nullptr, MessageWidth))
    {
        cutPreview = false;
        song.Stop();
        if (song.m_linked != nullptr)
            song.m_linked->Stop();
        simulator.m_previewSong.reset();
        song.m_linked.reset();
    }
    // FileDialog returns true when a file has been chosen, and PathField takes the path out of the
    // pair buffer.
    if (simulator.FileDialog(VScrollDialogTitle, &FileKinds::Audio, pathPair, AudioFileExtensions(), dialogOpen, browserOpen,
                   false))
    {
        // A failed load leaves its text in audioError. The popup opened here is drawn by
        // AudioReadFailedModal, which is called inside the same "songcontrols" child, so its id
        // matches.
        std::shared_ptr<Song> chosen = simulator.LoadSongFile(PathField(pathPair), audioError);
        if (chosen != nullptr)
        {
            song.m_linked = chosen;
            // Loading the song again sets the offset range from both lengths.
            song.Load();
        }
        else
        {
            ImGui::OpenPopup(AudioReadFailedTitle);
        }
    }
}

} // namespace

std::shared_ptr<Song> Simulator::LoadSongFile(const std::string& path, std::string& error)
{
    // The song is stopped right after Load. On failure the error text is copied out and the song
    // is dropped, so callers get either a loaded song or nullptr with error set, and error is left
    // alone on success.
    auto song = std::make_shared<Song>(path);
    song->Load();
    song->Stop();
    if (song->HasError())
    {
        error = song->m_errorText;
        return nullptr;
    }
    return song;
}

void Simulator::CollectDroppedFiles(int count, const char** paths)
{
    // This is installed as m_dropHandler while the drop modal is open. It only queues paths, and
    // the modal turns them into entries on its next frame.
    for (int i = 0; i < count; ++i)
        m_droppedFiles.emplace_back(paths[i]);
}

void Simulator::SeasonalPlaylistsConfig()
{
    // The season by reference and the entry by index: sorting the seasons or
    // growing a playlist moves neither selection to another one.
    static std::weak_ptr<Season> selectedSeason;
    // -1 means no entry is selected. It is re-checked against the playlist size every frame.
    static int selectedEntry = -1;
    // Fixed buffers the size of a season name, kept across frames for the two name fields.
    static char newSeasonName[Season::NameSize] = {};
    static char seasonNameEdit[Season::NameSize] = {};
    // The month and day of the date picker, starting at January 1.
    static int newMonth = 1;
    static int newDay = 1;
    // Path buffer and dialog flags for "Assign Song...", kept separate from the VScroll dialog's
    // own set below.
    static char audioPathPair[PathPairSize] = {};
    static bool audioDialogOpen = false;
    static bool audioBrowserOpen = false;
    // Holds the text of the last refused audio file, from either dialog, for the shared error
    // popup.
    static std::string audioError;
    static char vscrollPathPair[PathPairSize] = {};
    static bool vscrollDialogOpen = false;
    static bool vscrollBrowserOpen = false;
    // The cut preview's state belongs to the selected entry's song. It is cleared whenever the
    // selection or the song changes.
    static bool cutPreview = false;
    static int cutPosition = 0;
    static uint32_t vscrollCutPosition = 0;

    // While the header is collapsed, nothing below runs.
    if (!SectionHeader("Seasonal Playlists", m_textures.leaf, nullptr, true))
        return;
    std::vector<std::shared_ptr<Season>>& seasons = m_profile.m_seasons;
    // lock() yields null once the season has been destroyed. The find also drops a season that is
    // still alive but no longer in the profile's list.
    std::shared_ptr<Season> season = selectedSeason.lock();
    if (season != nullptr && std::find(seasons.begin(), seasons.end(), season) == seasons.end())
        season.reset();
    // An index past the end, for example 4 after the playlist shrank to 3 entries, is cleared.
    if (season == nullptr || selectedEntry >= static_cast<int>(season->m_playlist.size()))
        selectedEntry = -1;
    // This pointer into the playlist vector is valid only until the vector grows or shrinks. Each
    // such edit below therefore resets it to nullptr.
    Season::PlaylistEntry* entry = season != nullptr && selectedEntry >= 0 ? &season->m_playlist[selectedEntry]
                                                                           : nullptr;
    // Unloads the sounds of the entry being left, so only the selected entry's song keeps its
    // sound.
    auto releaseEntrySong = [&] {
        if (entry != nullptr && entry->song != nullptr)
            entry->song->UnloadSounds();
    };
    // Stops and drops the preview only when it is this song. A preview of another song is left
    // playing.
    auto forgetPreviewOf = [&](const std::shared_ptr<Song>& song) {
        if (song != nullptr && m_previewSong == song)
        {
            m_previewSong->Stop();
            m_previewSong.reset();
        }
    };

    ImGui::Indent(SectionIndent);
    // The combo's index is found by pointer identity and is -1 when no season is selected.
    int seasonIndex = -1;
    for (size_t i = 0; i < seasons.size(); ++i)
        if (seasons[i] == season)
            seasonIndex = static_cast<int>(i);
    ImGui::SetNextItemWidth(SeasonComboWidth);
    if (NameCombo("Selected Season", &seasonIndex, &SeasonNameGetter, &seasons, static_cast<int>(seasons.size())))
    {
        // Switching seasons releases the old entry's sound, clears the entry selection and the
        // preview flag, and loads the new name into the edit field.
        releaseEntrySong();
        entry = nullptr;
        selectedEntry = -1;
        cutPreview = false;
        season = seasons[seasonIndex];
        selectedSeason = season;
        std::memcpy(seasonNameEdit, season->m_name, sizeof seasonNameEdit);
    }

    ImGui::SameLine();
    ImGui::SetNextItemWidth(SeasonNameWidth);
    if (ImGui::InputText("New Season Name##newseason", newSeasonName, sizeof newSeasonName))
        TerminateChars(newSeasonName, sizeof newSeasonName);
    ImGui::SameLine();
    if (ImGui::Button("Create##newseasoncreate"))
    {
        // Checks run in order: blank name, duplicate name, then no free date left in the year.
        if (newSeasonName[0] == '\0')
            ImGui::OpenPopup("Unable to create season - bad name");
        else if (m_profile.HasSeasonNamed(newSeasonName))
            ImGui::OpenPopup("Season name already exists");
        else if (!HasFreeSeasonDay(m_profile))
            ImGui::OpenPopup("Failed to create new season");
        else
        {
            auto created = std::make_shared<Season>();
            // Copies the whole name buffer, terminator included. The new season is then re-sorted
            // into place.
            std::memcpy(created->m_name, newSeasonName, sizeof created->m_name);
            seasons.push_back(created);
            // Clears the field for the next name.
            std::memset(newSeasonName, 0, sizeof newSeasonName);
            SortSeasons(seasons);
        }
    }
    // These modals are drawn every frame; the OpenPopup calls above only mark which one shows.
    SectionMessage("Unable to create season - bad name", "The season name cannot be blank",
                   "OK##addnewseasonnameblankfail");
    SectionMessage("Season name already exists",
                   "There is an existing season with this name already in your season list. Choose a different "
                   "name for the new season you want to add.",
                   "OK##addnewseasonnamefail");
    SectionMessage("Failed to create new season",
                   "All the dates in the year have already been allocated to existing seasons in your season list! "
                   "You will need to delete at least one date in order to add a new season.",
                   "OK##addnewseasondatefail");

    // With no season there is nothing else to draw, and Unindent balances the Indent above.
    if (season == nullptr)
    {
        ImGui::Unindent(SectionIndent);
        return;
    }

    // ---- start dates, name and deletion ----
    ImGui::BeginChild("seasondates", ImVec2(0.0f, DatesHeight));
    ImGui::BeginChild("datecontainer", ImVec2(DateColumnWidth, 0.0f));
    ImGui::TextWrapped("Double click a date to remove it");
    ImGui::PushStyleColor(ImGuiCol_ChildBg, DateListBackground);
    ImGui::BeginChild("datelist");
    ImGui::PopStyleColor();
    // January 1 is the rule for the built-in season: that date cannot be removed, and a season
    // holding it cannot be deleted.
    const Season::SeasonDate firstOfYear{1, 1};
    // Removal waits until after the loop, because erasing from m_dates inside the range-for would
    // invalidate its iterator.
    std::optional<Season::SeasonDate> removeDate;
    int dateRow = 0;
    for (const Season::SeasonDate& date : season->m_dates)
    {
        char label[20];
        std::snprintf(label, sizeof label, "%s %d", DateTime::LookupMonthName(date.month).c_str(),
                      static_cast<int>(date.day));
        // Each row gets its own id from its position, so the selectables never share one.
        ImGui::PushID(dateRow++);
        // Selectable also reports single clicks, so the double-click test limits removal to
        // double-clicks.
        if (ImGui::Selectable(label, false, ImGuiSelectableFlags_AllowDoubleClick) &&
            ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            removeDate = date;
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::EndChild();
    bool openCannotRemove = false;
    if (removeDate)
    {
        if (*removeDate == firstOfYear)
            openCannotRemove = true;
        else
        {
            season->m_dates.erase(*removeDate);
            // The start dates decide the order, so the list is re-sorted after a date goes.
            SortSeasons(seasons);
        }
    }
    if (openCannotRemove)
        ImGui::OpenPopup("Cannot remove date");
    SectionMessage("Cannot remove date",
                   "January 1st is a required start date for this season and cannot be removed.",
                   "OK##remove_date_failed");

    ImGui::SameLine();
    ImGui::BeginChild("add_date", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, 0.0f));
    ImGui::TextWrapped("Seasonal playlists can have multiple start dates. You can utilize this feature to create "
                       "seasons that occur multiple times in the year.");
    ImGui::SetNextItemWidth(DateFieldWidth);
    DragIntClamped("/", &newMonth, 1, 12, 0.2f);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(DateFieldWidth);
    // The day's upper bound follows the chosen month, for example 30 for month 4.
    const int monthDays = DateTime::DaysInMonth(static_cast<uint8_t>(newMonth));
    DragIntClamped("Date", &newDay, 1, monthDays, 0.2f);
    ImGui::SameLine();
    if (ImGui::Button("Add"))
    {
        const Season::SeasonDate date{static_cast<uint8_t>(newMonth), static_cast<uint8_t>(newDay)};
        // The date is checked against every season of the profile, not only this one.
        if (m_profile.IsSeasonDateUsed(date))
            ImGui::OpenPopup("Date already in use");
        else
        {
            // The new date is inserted, then the seasons are re-sorted because their order depends
            // on their dates.
            season->m_dates.insert(date);
            SortSeasons(seasons);
        }
    }
    SectionMessage("Date already in use",
                   "Cannot add this date because there is already a season in your seasons list which uses it. "
                   "Please choose a different date to add.",
                   "OK##seasondateexists");
    ImGui::Separator();
    ImGui::SetNextItemWidth(SeasonNameWidth);
    if (ImGui::InputText("Name##season_name_edit", seasonNameEdit, sizeof seasonNameEdit))
        TerminateChars(seasonNameEdit, sizeof seasonNameEdit);
    ImGui::SameLine();
    if (ImGui::Button("Apply"))
    {
        // The new name is checked like a new season's: not blank and not a name already in the
        // profile.
        if (seasonNameEdit[0] == '\0')
            ImGui::OpenPopup("Season name can't be blank");
        else if (m_profile.HasSeasonNamed(seasonNameEdit))
            ImGui::OpenPopup("Name already in use");
        else
            std::memcpy(season->m_name, seasonNameEdit, sizeof season->m_name);
    }
    SectionMessage("Season name can't be blank", "The season name cannot be empty.", "OK##blankname");
    SectionMessage("Name already in use",
                   "The name you typed is already being used by an existing season, please choose a different one.",
                   "OK##name_exists");
    if (ImGui::Button("DELETE..."))
    {
        // A season holding January 1 is refused before the confirmation is offered.
        if (season->m_dates.count(firstOfYear) != 0)
            ImGui::OpenPopup("Cannot delete season");
        else
            ImGui::OpenPopup("Delete season?");
    }
    SectionMessage("Cannot delete season",
                   "This season can NOT be deleted because it is the default built-in season.",
                   "OK##deleteseasonfailed");
    bool seasonDeleted = false;
    if (ConfirmModal("Delete season?", "Are you SURE you want to PERMANENTLY DELETE this season?", nullptr,
                     MessageWidth))
    {
        // Before the season goes, its selected entry's sound is released and any preview of its
        // songs is stopped. SeasonRemoved is told while the season is still in the list.
        releaseEntrySong();
        for (const Season::PlaylistEntry& each : season->m_playlist)
            forgetPreviewOf(each.song);
        SeasonRemoved(*season);
        // find cannot return end here, because the season was checked against the list at the top
        // of the frame.
        seasons.erase(std::find(seasons.begin(), seasons.end(), season));
        selectedSeason.reset();
        selectedEntry = -1;
        seasonDeleted = true;
    }
    // The child still has to be closed after a deletion. The return comes only after the summary,
    // so the deleted season's playlist is never drawn.
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("year_summary");
    ImGui::Text("Calendar year seasons at a glance");
    ImGui::PushStyleColor(ImGuiCol_ChildBg, SummaryBackground);
    ImGui::BeginChild("year_summary_list", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PopStyleColor();
    // The summary is rebuilt from the profile's start dates on every frame.
    for (const std::string& line : SeasonYearSummary(m_profile))
        ImGui::TextUnformatted(line.c_str());
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::EndChild();
    if (seasonDeleted)
    {
        ImGui::Unindent(SectionIndent);
        return;
    }

    // ---- the playlist ----
    ImGui::Separator();
    ImGui::BeginChild("songcontainer", ImVec2(0.0f, SongsHeight));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, SongListBackground);
    // The list takes half of the remaining width, and long names scroll sideways.
    ImGui::BeginChild("songlist", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, 0.0f), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PopStyleColor();
    std::vector<Season::PlaylistEntry>& playlist = season->m_playlist;
    for (size_t i = 0; i < playlist.size(); ++i)
    {
        ImGui::PushID(static_cast<int>(i));
        // A name is text, never a label: "##" in a file's name or a typed
        // one would hide the rest. The row's id is its index; the name is
        // drawn over the row as it is.
        const bool clicked = ImGui::Selectable(SongRowId, selectedEntry == static_cast<int>(i));
        // An entry without a song has no path to tell: no tooltip rather
        // than an empty box.
        if (ImGui::IsItemHovered() && playlist[i].song != nullptr)
            ImGui::SetTooltip("%s", playlist[i].song->m_path);
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(playlist[i].GetDisplayName().c_str());
        // Choosing a row releases the old entry's sound and clears the preview flag. Load then
        // makes the new song's sound again.
        if (clicked)
        {
            releaseEntrySong();
            selectedEntry = static_cast<int>(i);
            entry = &playlist[i];
            cutPreview = false;
            if (entry->song != nullptr)
                entry->song->Load();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("songcontrols");
    if (ImGui::Button("Create new"))
    {
        // The entry left goes as when another one is chosen: its song kept
        // its file and decoder open after it.
        releaseEntrySong();
        // emplace_back can reallocate the vector, which is why entry is cleared below.
        // PlaylistEntryInserted gets the new index.
        playlist.emplace_back();
        PlaylistEntryInserted(*season, playlist.size() - 1);
        selectedEntry = -1;
        entry = nullptr;
    }
    ImGui::SameLine();
    if (ImGui::Button("Drag + Drop..."))
    {
        // Drops are queued from an empty list, and the handler stays installed until the modal
        // closes.
        m_droppedFiles.clear();
        m_dropHandler = &Simulator::CollectDroppedFiles;
        ImGui::OpenPopup(DropModalTitle);
    }
    ImGui::PushStyleColor(ImGuiCol_PopupBg, DropModalBackground);
    // ImGui sets dropOpen to false when the modal's X is clicked, and the handler is then removed
    // below.
    bool dropOpen = true;
    if (ImGui::BeginPopupModal(DropModalTitle, &dropOpen,
                               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
    {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + DropModalWidth);
        ImGui::TextWrapped("Select the files you want to add in your Operating System's file manager,then drop them "
                           "onto the simulator's window to add them to the current season. To cancel without adding "
                           "any files, click the X at the upper right of this popup.");
        ImGui::PopTextWrapPos();
        // The first frame that has queued paths adds them all, clears the queue, removes the
        // handler and closes the modal.
        if (!m_droppedFiles.empty())
        {
            // Before the playlist grows, which moves the entry: the entry
            // left goes as when another one is chosen.
            releaseEntrySong();
            for (const std::string& path : m_droppedFiles)
            {
                std::string error;
                // Files of other kinds, and audio that does not load, are
                // passed over without a message.
                std::shared_ptr<Song> song = IsAudioFilePath(path) ? LoadSongFile(path, error) : nullptr;
                if (song == nullptr)
                    continue;
                // Only the selected entry's song keeps its sound: it is made
                // again when the entry is selected or played.
                song->UnloadSounds();
                Season::PlaylistEntry added;
                added.song = song;
                playlist.push_back(std::move(added));
                // Each new entry is reported with its index, like one made by "Create new".
                PlaylistEntryInserted(*season, playlist.size() - 1);
            }
            m_droppedFiles.clear();
            // Growing the playlist can move entries, so the selection is cleared instead of
            // repointed.
            selectedEntry = -1;
            entry = nullptr;
            m_dropHandler = nullptr;
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleColor();
    if (!dropOpen)
        m_dropHandler = nullptr;

    // The row's entry is erased first, then PlaylistEntryRemoved is told its old index, and the
    // selection and preview flag are cleared.
    if (entry != nullptr)
    {
        if (ImGui::Button("REMOVE playlist entry..."))
            ImGui::OpenPopup("Remove playlist entry?");
        if (ConfirmModal("Remove playlist entry?", "Are you sure you want to remove this entry from the season's "
                                                   "playlist?",
                         nullptr, MessageWidth))
        {
            forgetPreviewOf(entry->song);
            playlist.erase(playlist.begin() + selectedEntry);
            PlaylistEntryRemoved(*season, static_cast<size_t>(selectedEntry));
            selectedEntry = -1;
            entry = nullptr;
            cutPreview = false;
        }
    }
    // Checked again, because the removal above can clear entry in this same frame.
    if (entry != nullptr)
    {
        // With a song there is only "Unassign". Without one the entry takes a typed name and
        // offers "Assign Song...".
        if (entry->song != nullptr)
        {
            if (ImGui::Button("Unassign song"))
                ImGui::OpenPopup("Confirm unassign song");
        }
        else
        {
            ImGui::SetNextItemWidth(SeasonNameWidth);
            if (ImGui::InputText("Name##ple", entry->name, sizeof entry->name))
                TerminateChars(entry->name, sizeof entry->name);
            ImGui::TextWrapped("This playlist entry has no song assigned to it, so its assigned flavor will display "
                               "with no audio.");
            if (ImGui::Button("Assign Song..."))
                OpenFileDialog(AudioDialogTitle, audioPathPair, &audioDialogOpen);
        }
        if (ConfirmModal("Confirm unassign song",
                         "Are you sure you want to unassign the song from this playlist entry? This will NOT delete "
                         "the song from your storage medium, it will only remove the association of this playlist "
                         "entry with it.",
                         nullptr, MessageWidth))
        {
            // A cut preview of the song ends with it: the flag would hide the
            // play button of the song assigned next.
            forgetPreviewOf(entry->song);
            entry->song.reset();
            cutPreview = false;
        }
        // A chosen file that loads replaces the entry's song. One that fails leaves its text in
        // audioError and opens the shared error popup.
        if (FileDialog(AudioDialogTitle, &FileKinds::Audio, audioPathPair, AudioFileExtensions(), &audioDialogOpen,
                       &audioBrowserOpen, false))
        {
            std::shared_ptr<Song> song = LoadSongFile(PathField(audioPathPair), audioError);
            if (song != nullptr)
                entry->song = song;
            else
                ImGui::OpenPopup(AudioReadFailedTitle);
        }

        // The flavor's position in the profile list, or -1 when the entry has none.
        std::vector<std::shared_ptr<Flavor>>& flavors = m_profile.m_flavors;
        int flavorIndex = -1;
        if (entry->flavor != nullptr)
        {
            const auto found = std::find(flavors.begin(), flavors.end(), entry->flavor);
            flavorIndex = static_cast<int>(found - flavors.begin());
        }
        ImGui::SetNextItemWidth(FlavorComboWidth);
        if (NameCombo("Assigned flavor", &flavorIndex, &FlavorNameGetter, &flavors, static_cast<int>(flavors.size())))
            entry->flavor = flavors[flavorIndex];

        // The checkbox shows whether the Simulator's play-next entry is this one. Setting it
        // passes the season and index, and clearing it drops the play-next entry.
        bool playNext = m_playNextEntry.Designates(entry);
        if (ImGui::Checkbox("Play next", &playNext))
        {
            if (playNext)
                SetPlayNextEntry(season, static_cast<size_t>(selectedEntry));
            else
                ClearPlayNextEntry();
        }

        std::shared_ptr<Song> song = entry->song;
        // A song that failed to load shows its error and a Retry instead of its settings.
        if (song != nullptr && song->HasError())
        {
            ImGui::TextColored(SongErrorColor, "Failed to load song:");
            ImGui::PushStyleColor(ImGuiCol_Text, SongErrorColor);
            ImGui::TextWrapped("%s", song->m_errorText.c_str());
            ImGui::PopStyleColor();
            if (ImGui::Button("Retry"))
                song->Load();
        }
        else if (song != nullptr)
        {
            // The start is edited through an int copy. For example, a 5000 ms song allows 0 to
            // 4999, and an empty song allows only 0.
            int start = static_cast<int>(song->m_start);
            const int last = std::max(static_cast<int>(song->m_length) - 1, 0);
            ImGui::SetNextItemWidth(StartFieldWidth);
            DragIntClamped("Start At (ms)", &start, 0, last, 20.0f);
            song->m_start = static_cast<uint32_t>(start);
            // The cut preview plays the songs itself: no button beside the field then.
            if (!cutPreview)
            {
                ImGui::SameLine();
                // The stop button acts on m_previewSong, whichever song it holds.
                if (m_previewSong != nullptr && m_previewSong->IsPlaying())
                {
                    if (GuiPictureButton("stopsong", m_textures.controlStop, false))
                        m_previewSong->Stop();
                }
                else if (GuiPictureButton("playsong", m_textures.controlPlay, false))
                {
                    song->Play();
                    m_previewSong = song;
                }
            }
            ImGui::SetNextItemWidth(VolumeFieldWidth);
            if (ImGui::DragFloat("Volume", &song->m_volume, 0.001f, 0.0f, 1.0f, "%.2f"))
            {
                song->m_volume = Song::ClampVolume(song->m_volume);
                song->RestoreVolume();
            }
            ImGui::SameLine();
            // The flag is stored as an integer, written back as 1 or 0.
            bool narration = song->m_narrationEnabled != 0;
            if (ImGui::Checkbox("Enable Narration", &narration))
                song->m_narrationEnabled = narration ? 1 : 0;
            if (narration)
            {
                ImGui::SameLine();
                ImGui::SetNextItemWidth(VolumeFieldWidth);
                // The narration volume is clamped on every frame, not only when it is dragged.
                ImGui::DragFloat("Narration Volume", &song->m_narrationVolume, 0.001f, 0.0f, 1.0f, "%.2f");
                song->m_narrationVolume = Song::ClampVolume(song->m_narrationVolume);
            }
            // The VScroll controls get the section's static state, so the cut preview and the
            // VScroll dialog carry over from frame to frame.
            VScrollSongControls(*this, song, vscrollPathPair, &vscrollDialogOpen, &vscrollBrowserOpen, cutPreview,
                                cutPosition, vscrollCutPosition, audioError);
        }
    }
    // One popup for every song refused, from "Assign Song..." or the VScroll
    // song, with the text of the last refusal: the two ways drew it each
    // with a text of their own, so the window of one popup held both texts
    // and both buttons (an empty text and its "OK" over the VScroll song's
    // message, which fell past the popup's height).
    AudioReadFailedModal(audioError);
    // Closes "songcontrols", then "songcontainer", before the section's Unindent.
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::Unindent(SectionIndent);
}
