// The locale file workflow of the configuration window: reading, writing and
// replacing the locale, the question about unsaved changes, the menu's path
// dialogs, the popup shown when the locale could not be read, and the
// refresh of everything that depends on the whole locale.
//
// The current locale file is the profile's default locale path: it is
// written at exit and read at the next start. "Save Locale As.." writes a
// copy and leaves it as it is.
#include "app/Simulator.h"

#include <imgui.h>

#include "app/FileDialog.h"
#include "app/GuiWidgets.h"
#include "app/Paths.h"
#include "app/ProgramTables.h"
#include "feeds/HMACArchive.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"

namespace
{

constexpr const char* LoadFailureTitle = "Failure reading Locale file";
constexpr const char* WriteFailureTitle = "Failure writing Locale file";
constexpr const char* NewLocaleTitle = "Specify save path for new locale file";
constexpr const char* OpenLocaleTitle = "Open Locale";
constexpr const char* SaveLocaleTitle = "Save Locale";
constexpr const char* SaveChangesTitle = "Save changes?";
constexpr const char* SaveChangesText = "There are unsaved changes to the current locale which will be discarded "
                                        "unless you save them. Save?";
constexpr const char* FileExistsTitle = "File exists. Overwrite?";
constexpr float ConfirmWidth = 300.0f;
// Where the texts of the auto-sized popups wrap.
constexpr float PopupTextWidth = 500.0f;

const std::set<std::string>& LocaleExtensions()
{
    static const std::set<std::string> extensions = {LocaleFileExtension};
    return extensions;
}

void WrappedText(const std::string& text)
{
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + PopupTextWidth);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopTextWrapPos();
}

// The error of a locale write chosen in the menu, until the user has read it.
void WriteFailurePopup(const std::string& errorText)
{
    if (!ImGui::BeginPopupModal(WriteFailureTitle, nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove))
        return;
    WrappedText("The locale could not be saved, so its changes are still unsaved:");
    WrappedText(errorText);
    ImGui::NewLine();
    if (ImGui::Button("OK##localewrite"))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace

bool Simulator::LocaleChanged() const
{
    std::array<uint8_t, 32> present{};
    m_config.Hash(present.data());
    return !ConstantTimeCompare(present.data(), m_savedLocaleHash.data());
}

OpResult Simulator::WriteLocale(const std::string& path)
{
    OpResult saved = path.empty() ? OpResult::Fail("No path is set for the locale file") : OpResult::Ok();
    if (saved.success)
        saved = m_settingsBackup.KeepBeforeSave(path);
    if (saved.success)
        saved = SaveHMACArchive<ConfigData>(path, m_config, FileKinds::Locale);
    if (saved.success)
        m_config.Hash(m_savedLocaleHash.data());
    else
        LogLine("Failed to save locale file! %s", saved.errorText.c_str());
    return saved;
}

void Simulator::ReadLocale(const std::string& path)
{
    // Read beside the live locale: a file whose digest is right but whose
    // content is damaged fails half-way, and must leave neither a mix of two
    // locales nor a mix that the exit would write over the current file.
    ConfigData loaded;
    const OpResult read = LoadHMACArchive<ConfigData>(path, loaded, FileKinds::Locale);
    m_settingsBackup.NoteLoad(path, read.success);
    m_localeChanged = true;
    if (read.success)
    {
        m_config.TakeRead(loaded);
        m_profile.m_defaultLocalePath = path;
        m_config.Hash(m_savedLocaleHash.data());
    }
    else
    {
        m_config.m_loadError = read.errorText;
    }
}

void Simulator::StartNewLocale(const std::string& path)
{
    m_profile.m_defaultLocalePath = path;
    {
        const ConfigData fresh;
        m_config = fresh;
    }
    // Nothing is written yet: the new locale counts as changed until saved.
    m_localeChanged = true;
}

void Simulator::LocaleLoadFailurePopup()
{
    static std::string failureText;
    // One path pair for both dialogs of this popup.
    static char pathPair[PathPairSize] = {};
    static bool loadOpen = false;
    static bool loadBrowserOpen = false;
    static bool newOpen = false;
    static bool newBrowserOpen = false;
    static std::string newPath;
    static const std::string loadTitle = "Load " + FileKindName(FileKinds::Locale) + " file";

    if (!m_config.m_loadError.empty())
    {
        failureText = std::move(m_config.m_loadError);
        m_config.m_loadError.clear();
        ImGui::OpenPopup(LoadFailureTitle);
    }
    if (!ImGui::BeginPopupModal(LoadFailureTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;

    WrappedText(failureText);
    WrappedText("Do you want to try loading a different locale or create a new one?");
    if (ImGui::Button("Create new"))
        OpenFileDialog(NewLocaleTitle, pathPair, &newOpen);
    ImGui::SameLine();
    if (ImGui::Button("Load existing..."))
        OpenFileDialog(loadTitle.c_str(), pathPair, &loadOpen);

    if (FileDialog(loadTitle.c_str(), &FileKinds::Locale, pathPair, LocaleExtensions(), &loadOpen, &loadBrowserOpen,
                   false))
    {
        ReadLocale(PathField(pathPair));
        ImGui::CloseCurrentPopup();
    }
    if (FileDialog(NewLocaleTitle, &FileKinds::Locale, pathPair, LocaleExtensions(), &newOpen, &newBrowserOpen, true,
                   true))
    {
        newPath = PathField(pathPair);
        if (FileExists(newPath))
        {
            ImGui::OpenPopup(FileExistsTitle);
        }
        else
        {
            m_profile.m_defaultLocalePath = newPath;
            ImGui::CloseCurrentPopup();
        }
    }
    // The locale keeps what the failed read left in it; only its file changes.
    if (ConfirmModal(FileExistsTitle, OverwriteLocaleText, nullptr, ConfirmWidth))
    {
        m_profile.m_defaultLocalePath = newPath;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void Simulator::LocaleMenuDialogs(const MenuChoices& menu)
{
    static bool newRequest = false;
    static bool openRequest = false;
    static char newPair[PathPairSize] = {};
    static char saveAsPair[PathPairSize] = {};
    static char openPair[PathPairSize] = {};
    // The three dialogs of the menu share their flags: one is open at a time.
    static bool dialogOpen = false;
    static bool browserOpen = false;
    static std::string chosenPath;
    static std::string writeError;

    const auto proceed = [&] {
        if (newRequest)
            OpenFileDialog(NewLocaleTitle, newPair, &dialogOpen);
        if (openRequest)
            OpenFileDialog(OpenLocaleTitle, openPair, &dialogOpen);
        newRequest = false;
        openRequest = false;
    };
    const auto write = [&](const std::string& path) {
        const OpResult written = WriteLocale(path);
        if (!written.success)
        {
            writeError = written.errorText;
            ImGui::OpenPopup(WriteFailureTitle);
        }
        return written.success;
    };

    newRequest = newRequest || menu.newLocale;
    openRequest = openRequest || menu.openLocale;
    if (menu.newLocale || menu.openLocale)
    {
        if (LocaleChanged())
        {
            ImGui::OpenPopup(SaveChangesTitle);
        }
        else
        {
            // The same locale again as far as its fingerprint tells, which
            // leaves out what the file keeps besides (the lower line's names
            // of the current-conditions cities): written before it is
            // replaced, so that nothing unsaved can be lost; a write that
            // fails is only logged.
            if (!m_profile.m_defaultLocalePath.empty())
                WriteLocale(m_profile.m_defaultLocalePath);
            proceed();
        }
    }
    bool declined = false;
    if (ConfirmModal(SaveChangesTitle, SaveChangesText, &declined, ConfirmWidth))
    {
        // A locale that could not be written keeps its changes and is not
        // replaced: the request ends with the error shown.
        if (write(m_profile.m_defaultLocalePath))
            proceed();
        newRequest = false;
        openRequest = false;
    }
    else if (declined)
    {
        proceed();
    }

    if (menu.saveLocaleAs)
        OpenFileDialog(SaveLocaleTitle, saveAsPair, &dialogOpen);

    if (FileDialog(OpenLocaleTitle, &FileKinds::Locale, openPair, LocaleExtensions(), &dialogOpen, &browserOpen,
                   false))
        ReadLocale(PathField(openPair));

    if (FileDialog(SaveLocaleTitle, &FileKinds::Locale, saveAsPair, LocaleExtensions(), &dialogOpen, &browserOpen,
                   true))
    {
        chosenPath = PathField(saveAsPair);
        if (FileExists(chosenPath))
            ImGui::OpenPopup(OverwriteLocaleTitle);
        else
            write(chosenPath);
    }
    if (ConfirmModal(OverwriteLocaleTitle, OverwriteLocaleText, nullptr, OverwriteLocaleWidth))
        write(chosenPath);

    if (FileDialog(NewLocaleTitle, &FileKinds::Locale, newPair, LocaleExtensions(), &dialogOpen, &browserOpen, true,
                   true))
    {
        chosenPath = PathField(newPair);
        if (FileExists(chosenPath))
            ImGui::OpenPopup(FileExistsTitle);
        else
            StartNewLocale(chosenPath);
    }
    if (ConfirmModal(FileExistsTitle, OverwriteLocaleText, nullptr, ConfirmWidth))
        StartNewLocale(chosenPath);

    WriteFailurePopup(writeError);
}

void Simulator::RefreshLocale()
{
    m_localeChanged = false;
    CityHome& home = m_config.m_home;
    home.m_outsideCoverage = IsInZoneAndCounty(home.m_longLat) ? 0 : 1;
    // The regional cities' marks are not saved: a loaded city outside every
    // zone is marked here, as an edited one is where it is moved.
    for (const std::shared_ptr<CityRegional>& city : m_config.m_regionalCities)
        if (city != nullptr)
            city->m_outsideCoverage = FindZone(city->m_longLat) == nullptr ? 1 : 0;
    m_config.CollectIncomplete(m_incomplete);
    // The cities may be new objects: every bound field fills its buffer
    // again from its string, and no binding may outlive its string.
    m_bufferToString.clear();
    m_stringToBuffer.clear();
    m_regionalIdBuffers.clear();
    m_selectedRegionalCity.reset();
    m_selectedTravelCity.reset();
    NWSBulletinData::ClearAll();
    DestroyBulletinPresentations(false);
    InitRegionalPreview();
    InitRadarPreview();
    // The Flavors section's pictures show the cities and the place of the
    // locale they were drawn for.
    DropAllSegmentPreviews();
    m_timeZoneIndex = FindTimeZoneIndex(m_config.m_timeZone);
}
