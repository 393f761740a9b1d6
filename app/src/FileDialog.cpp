// The path dialog: a modal popup with a path field, "..." to browse the file
// system in the "Directory browser" (listed by the directory lister on its
// own thread, settings files checked before they can be picked) and "OK". A
// path is typed in (only the characters of file paths are taken); one that
// names no file (empty, or ending in "/") is refused with "Bad file name"; a
// new locale's path in a folder that does not exist is refused with "Folder
// not found"; in save mode the first accepted extension is added when the
// name lacks it.
#include "app/Simulator.h"

#include <cstring>
#include <filesystem>

#include <imgui.h>

#include "app/DirectoryLister.h"
#include "app/FileDialog.h"
#include "app/GuiWidgets.h"
#include "app/Paths.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace
{

constexpr float PathFieldWidth = 500.0f;
constexpr const char* PathCharacters = "^[0-9a-zA-Z- .\\\\:/,_]+$";
constexpr const char* BadNameTitle = "Bad file name";
constexpr const char* MissingFolderTitle = "Folder not found";
constexpr const char* BrowserTitle = "Directory browser";
constexpr const char* DirectoryErrorTitle = "Failure opening directory";
const ImVec2 BrowserSize{630.0f, 380.0f};
constexpr float BrowserListMargin = 30.0f;
constexpr float ListRounding = 3.0f;
const ImVec4 DirectoryPathColor{0.6f, 0.6f, 0.0f, 1.0f};
const ImVec4 BadFileColor{1.0f, 0.0f, 0.0f, 1.0f};
const ImVec4 UnreadableDirectoryColor{1.0f, 0.4f, 0.0f, 1.0f};
// The id of a selectable row of the browser, inside the row's index.
constexpr const char* EntryRowId = "##entry";
// How long the program's end waits for a listing to notice its cancel.
constexpr std::chrono::milliseconds ListingShutdownLimit{2000};

// Shared by every path dialog: one listing shown at a time. The browse
// folder is this frame's; the listing resolves its own copy, taken back
// here once it is done.
struct BrowserState
{
    char directory[PathBufferSize] = {};
    char saveName[PathBufferSize] = {};
    std::string errorText;
    std::string missingFolder; // of a save path refused
    DirectoryListings listings;
};

BrowserState& Browser()
{
    static BrowserState state;
    return state;
}

// A listing still running (its browser closed by the close box) is given
// up, not waited for: its thread ends on its own.
void StartListing(FileKind kind, const std::set<std::string>& extensions, bool saveMode)
{
    BrowserState& browser = Browser();
    browser.listings.Start(browser.directory, kind, extensions, saveMode);
}

// The save-mode name field's length: the folder, a separator, the name, the
// dot and the first extension and the terminator fit the path field.
size_t SaveNameCapacity(const std::set<std::string>& extensions)
{
    const size_t extension = extensions.empty() ? 0 : extensions.begin()->size() + 1;
    const size_t used = std::strlen(Browser().directory) + 1 + extension;
    return used + 2 <= PathBufferSize ? PathBufferSize - used : 1;
}

// An empty path, or one that ends in a separator and so names a folder: a
// save there would write a hidden file named after the extension alone.
bool NamesNoFile(const char* path)
{
    const size_t length = std::strlen(path);
    return length == 0 || path[length - 1] == '/';
}

void SaveNamedFile(char* pathPair, const std::set<std::string>& extensions)
{
    BrowserState& browser = Browser();
    std::string path = browser.directory;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += browser.saveName;
    char* field = PathField(pathPair);
    CopyStringToBuffer(path, field, PathBufferSize);
    if (!extensions.empty())
        EnsureExtension(field, PathBufferSize, *extensions.begin());
    std::memset(browser.saveName, 0, sizeof browser.saveName);
}

// The finished listing, one line per entry; only the rows in view are drawn
// (a folder can hold tens of thousands).
enum class EntryChoice
{
    None,
    Folder, // another listing started: the browser stays open
    File,   // the path field holds the file: the browser closes
};

EntryChoice BrowserEntries(FileKind kind, char* pathPair, const std::set<std::string>& extensions, bool saveMode)
{
    BrowserState& browser = Browser();
    const std::string kindName = FileKindName(kind);
    const DirInfo& listing = browser.listings.Info();
    int chosen = -1;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(listing.entries.size()));
    while (clipper.Step())
    {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
        {
            const DirEntryInfo& entry = listing.entries[static_cast<size_t>(i)];
            ImGui::PushID(i);
            if (entry.bad)
            {
                ImGui::TextColored(BadFileColor, "%s", entry.name.c_str());
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("This is either corrupt or not a %s file", kindName.c_str());
            }
            else if (entry.isDirectory && !entry.error.empty())
            {
                ImGui::TextColored(UnreadableDirectoryColor, "%s", entry.name.c_str());
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", entry.error.c_str());
            }
            else
            {
                // A file name is text, never a label: "##" in it would hide
                // the rest. The row's id is its index; the name is drawn
                // over the row as it is.
                if (ImGui::Selectable(EntryRowId, false, ImGuiSelectableFlags_DontClosePopups))
                    chosen = i;
                ImGui::SameLine(0.0f, 0.0f);
                ImGui::TextUnformatted(entry.name.c_str());
            }
            ImGui::PopID();
        }
    }
    if (chosen < 0)
        return EntryChoice::None;

    // Acted on after the rows: a new listing replaces the one read above.
    const DirEntryInfo& entry = listing.entries[static_cast<size_t>(chosen)];
    if (entry.isDirectory)
    {
        CopyStringToBuffer(entry.fullPath, browser.directory, PathBufferSize);
        StartListing(kind, extensions, saveMode);
        return EntryChoice::Folder;
    }
    char* field = PathField(pathPair);
    CopyStringToBuffer(entry.fullPath, field, PathBufferSize);
    CopyStringToBuffer(field, pathPair, PathBufferSize);
    TrimToDirectory(pathPair);
    LogLine("Setting fp.filePath = %s", field);
    return EntryChoice::File;
}

// The "Directory browser" popup for one frame. True when it closed; an error
// of the listing is then left in the browser's error text.
bool DirectoryBrowser(FileKind kind, char* pathPair, const std::set<std::string>& extensions, bool* browserOpen,
                      bool saveMode, bool* failed)
{
    BrowserState& browser = Browser();
    DirectoryListings& listings = browser.listings;
    ImGui::SetNextWindowSize(BrowserSize, ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    if (!ImGui::BeginPopupModal(BrowserTitle, browserOpen, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
        return false;

    bool closed = false;
    if (!listings.Done())
    {
        // Reading the folder's entries comes first and can take as long as
        // the checks on a large folder: each phase shows its own progress.
        const char* step = listings.Phase() == ListingPhase::Reading ? "Reading directory..."
                                                                      : "Populating directory list...";
        ImGui::Text("%s %d%s", step, listings.Progress(), "%");
        if (!listings.Cancelled())
        {
            ImGui::SameLine();
            if (ImGui::Button("Cancel##dirpopulate"))
                listings.Cancel();
        }
    }
    else
    {
        CopyStringToBuffer(listings.Directory(), browser.directory, PathBufferSize);
        const DirInfo& listing = listings.Info();
        if (listings.Cancelled())
        {
            closed = true;
        }
        else if (!listing.error.empty())
        {
            browser.errorText = listing.error;
            *failed = true;
            closed = true;
        }
        else
        {
            ImGui::Separator();
            ImGui::TextColored(DirectoryPathColor, "%s", listing.path.c_str());
            ImGui::Separator();
            ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, ListRounding);
            ImGui::BeginChild("dirlist", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - BrowserListMargin), true,
                              ImGuiWindowFlags_HorizontalScrollbar);
            const EntryChoice chosen = BrowserEntries(kind, pathPair, extensions, saveMode);
            ImGui::EndChild();
            ImGui::PopStyleVar();
            // A chosen file closes the browser; a chosen folder lists anew
            // (told apart by the choice, not by the new listing's state: a
            // small folder can be listed before this line).
            closed = chosen == EntryChoice::File;
            if (saveMode && chosen == EntryChoice::None)
            {
                const size_t capacity = SaveNameCapacity(extensions);
                browser.saveName[capacity - 1] = '\0';
                if (ImGui::InputText("File name", browser.saveName, capacity, ImGuiInputTextFlags_CallbackCharFilter,
                                     &RegexCharFilter, CharFilterPattern(PathCharacters)))
                    TerminateChars(browser.saveName, PathBufferSize);
                ImGui::SameLine();
                if (ImGui::Button("Save") && !NamesNoFile(browser.saveName))
                {
                    SaveNamedFile(pathPair, extensions);
                    closed = true;
                }
            }
        }
    }
    if (closed)
    {
        *browserOpen = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return closed;
}

// The folder a path to be written names, when it is not an existing folder
// (the write at the program's end would fail there); empty otherwise. A
// bare name is written in the working folder.
std::string MissingFolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return {};
    const std::string folder = slash == path ? std::string("/") : std::string(path, slash);
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? std::string() : folder;
}

} // namespace

void StopDirectoryListing()
{
    Browser().listings.Shutdown(ListingShutdownLimit);
}

void OpenFileDialog(const char* title, char* pathPair, bool* dialogOpen)
{
    *dialogOpen = true;
    CopyStringToBuffer(PathField(pathPair), pathPair, PathBufferSize);
    TrimToDirectory(pathPair);
    ImGui::OpenPopup(title);
}

bool Simulator::FileDialog(const char* title, const FileKind* kind, char* pathPair,
                           const std::set<std::string>& extensions, bool* dialogOpen, bool* browserOpen, bool saveMode,
                           bool folderMustExist)
{
    if (!ImGui::BeginPopupModal(title, dialogOpen,
                                ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize))
        return false;

    char* field = PathField(pathPair);
    const std::string kindName = FileKindName(*kind);
    ImGui::PushItemWidth(PathFieldWidth);
    if (saveMode)
        ImGui::Text("Type the full path of where to save the %s file, or browse:", kindName.c_str());
    else
        ImGui::Text("Either type in a path to the %s file, or browse:", kindName.c_str());
    if (ImGui::InputText("Path", field, PathBufferSize, ImGuiInputTextFlags_CallbackCharFilter, &RegexCharFilter,
                         CharFilterPattern(PathCharacters)))
        TerminateChars(field, PathBufferSize);
    ImGui::SameLine();
    if (ImGui::Button("..."))
    {
        BrowserState& browser = Browser();
        CopyStringToBuffer(field, browser.directory, PathBufferSize);
        TrimToDirectory(browser.directory);
        if (browser.directory[0] == '\0')
            CopyStringToBuffer(m_exeDirectory, browser.directory, PathBufferSize);
        StartListing(*kind, extensions, saveMode);
        ImGui::OpenPopup(BrowserTitle);
        *browserOpen = true;
    }
    if (ImGui::Button("Get full executing path"))
        CopyStringToBuffer(m_exeDirectory.substr(0, PathBufferSize - 1), field, PathBufferSize);

    bool failed = false;
    DirectoryBrowser(*kind, pathPair, extensions, browserOpen, saveMode, &failed);
    if (failed)
        ImGui::OpenPopup(DirectoryErrorTitle);
    if (ImGui::BeginPopupModal(DirectoryErrorTitle, nullptr,
                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::Text("%s", Browser().errorText.c_str());
        if (ImGui::Button("OK##direrror"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }

    bool confirmed = false;
    if (ImGui::Button("OK##loadfile"))
    {
        std::string& missingFolder = Browser().missingFolder;
        missingFolder = saveMode && folderMustExist ? MissingFolderOf(field) : std::string();
        if (NamesNoFile(field))
        {
            ImGui::OpenPopup(BadNameTitle);
        }
        else if (!missingFolder.empty())
        {
            // Refused now rather than when the file is written at exit.
            ImGui::OpenPopup(MissingFolderTitle);
        }
        else
        {
            if (saveMode && !extensions.empty())
                EnsureExtension(field, PathBufferSize, *extensions.begin());
            *dialogOpen = false;
            *browserOpen = false;
            confirmed = true;
            ImGui::CloseCurrentPopup();
        }
    }
    if (ImGui::BeginPopupModal(BadNameTitle, nullptr,
                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::Text("File name cannot be empty");
        if (ImGui::Button("OK##filename_err"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopupModal(MissingFolderTitle, nullptr,
                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::TextUnformatted("This folder does not exist:");
        ImGui::TextUnformatted(Browser().missingFolder.c_str());
        ImGui::TextUnformatted("Choose a folder that exists, or create it first.");
        if (ImGui::Button("OK##folder_err"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopItemWidth();
    ImGui::EndPopup();
    return confirmed;
}

std::string Simulator::LocaleSavePathDialog(bool open)
{
    constexpr const char* Title = "Choose new save path for locale";
    static char pathPair[PathPairSize] = {};
    static bool dialogOpen = false;
    static bool browserOpen = false;
    static const std::set<std::string> extensions = {LocaleFileExtension};
    if (open)
    {
        CopyStringToBuffer(m_profile.m_defaultLocalePath, PathField(pathPair), PathBufferSize);
        OpenFileDialog(Title, pathPair, &dialogOpen);
    }
    if (FileDialog(Title, &FileKinds::Locale, pathPair, extensions, &dialogOpen, &browserOpen, true, true))
        return PathField(pathPair);
    return {};
}
