// Simulator::Init: the start-up sequence, in the order that matters (the
// sound engine before anything that makes sounds, the archive before the
// time-zone data, the profile before the window settings, the databases and
// the shape loader before the download thread). The archive's check begins
// once the window is made, on workers, and with FinishStartUpAfterFirstFrame
// is taken only after the first intro frame, which uses nothing of it; what
// the intro does not use may wait for FinishStartUp.
#include "app/Simulator.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <zephra/BuildSettings.h>

#include "PresentationLink.h"
#include "StartUpPrefetch.h"
#include "app/Paths.h"
#include "app/ProfileFile.h"
#include "app/ProgramTables.h"
#include "app/ProgramVersion.h"
#include "app/StartUpTimeline.h"
#include "engine/Shaders.h"
#include "feeds/HMACArchive.h"
#include "feeds/RadarData.h"
#include "foundation/DataManager.h"
#include "foundation/DateTime.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "foundation/MoonData.h"
#include "locations/ReferenceDatabases.h"

namespace
{

// Opaque white: the window shows white under the intro.
constexpr uint32_t IntroClearColor = 0xFFFFFFFFu;

void LogDatabaseEntry(size_t bytes)
{
    LogLine("Setup mb/istream for db ptr...");
    LogLine("Created istream, datasize of %u", static_cast<unsigned>(bytes));
}

} // namespace

void Simulator::Init()
{
    startup_timeline::Mark("init_begun");
    // The window library's start loads and links the display's libraries;
    // busy workers beside it nearly doubled its time.
    Quorin::Window::StartLibrary();
    WatchDisplayConnection();
    startup_timeline::Mark("window_library_started");

    if (m_startUpAfterFirstFrame)
        m_sound.OpenDeviceLater();
    m_sound.Init();
    startup_timeline::Mark("sound_begun");
    PublishAuth(&m_auth);
    Song::Engine = &m_sound;
    presentation_link::SetSegmentAudio(&m_sound);
    m_auth.SetClientSecret(BuildSettings::ClientSecret);

    const std::string title = "Zephra Simulator Public Beta v" + GetVersionString();
    m_renderer.Init(title, m_renderWidth, m_renderHeight, Quorin::DefaultVertexShaderSource,
                    Quorin::DefaultFragmentShaderSource, IntroClearColor);
    startup_timeline::Mark("window_made");
    // The archive's check reads all of it, and the intro's sheets are the
    // largest pictures: together they keep three processors busy for about
    // half of the window's making, which they slowed by a sixth (any busy
    // processor slows the others on a shared machine). Begun now, they run
    // while the settings are read and the first intro frame, which uses
    // nothing of the archive, is presented.
    m_archivePrefetch = BeginArchivePrefetch(m_exeDirectory + "/");
    LogLine("Executing binary path is %s", m_exeDirectory.c_str());

    std::string versionPart;
    std::string timePart;
    MakeSupportHeader(versionPart, timePart);
    LogLine("============ Support header info ============");
    LogLine("%s%s", versionPart.c_str(), timePart.c_str());
    LogLine("=============================================");

    m_renderer.SwitchToMainContext();
    LogLine("render initialized");

    glfwSetWindowUserPointer(WindowHandle(), this);
    if (m_guiAfterFirstFrame)
        InstallWindowCallbacks();
    else
        BindGui();

    Monitors().monitors = glfwGetMonitors(&Monitors().count);

    if (!m_startUpAfterFirstFrame && !TakeArchive())
        return;

    ReadSettings();
    if (!m_startUpAfterFirstFrame)
        FinishStartUp();
}

bool Simulator::TakeArchive()
{
    if (!m_archivePrefetch.valid())
        return m_state != AppState::InitFailure;
    LogLine("Init datamanager...");
    ArchivePrefetch opened = m_archivePrefetch.get();
    startup_timeline::Mark("archive_taken");
    if (!opened.archiveError.empty())
    {
        m_archiveError = opened.archiveError;
        // The dialog says why; so does the log, which outlasts the window.
        LogLine("Failure reading data.000: %s", m_archiveError.c_str());
        m_state = AppState::InitFailure;
        glfwShowWindow(WindowHandle());
        return false;
    }

    m_introSheets = std::move(opened.introSheets);
    // Not beside the window's making, which they slowed by a tenth; the
    // intro does not use them, and they are ready long before the
    // configuration window.
    m_referenceTables = BeginReadingReferenceTables();

    LogLine("Get tz data...");
    SetTZDBStreamProvider(std::function<std::istream*(const std::string&)>(&DataManager::GetDBStream));
    return true;
}

void Simulator::ReadSettings()
{
    LogLine("Read profile.dat...");
    const std::string profilePath = ProfilePath();
    const OpResult profileRead = ReadProfileFile(profilePath, m_profile);
    m_settingsBackup.NoteLoad(profilePath, profileRead.success);
    if (profileRead.success)
    {
        LogLine("Profile read successfully!");
    }
    else
    {
        m_profile.m_loadError = profileRead.errorText;
        LogPrint("******* failure reading profile.dat: ");
        LogLine("%s", profileRead.errorText.c_str());
        m_profile.m_flavors = presentation_link::BuiltInFlavors();
        // The default seasons come later; seasons read before the failure
        // would stand beside them twice over.
        m_profile.m_seasons.clear();
    }

    if (m_profile.m_defaultLocalePath.empty())
    {
        m_config.m_loadError = "No path set for default locale";
    }
    else
    {
        LogLine("read locale...");
        // A locale that fails half-way leaves the defaults, not a part of it.
        ConfigData loaded;
        const OpResult localeRead =
            LoadHMACArchive<ConfigData>(m_profile.m_defaultLocalePath, loaded, BuildSettings::SeedLocaleFile);
        m_settingsBackup.NoteLoad(m_profile.m_defaultLocalePath, localeRead.success);
        if (localeRead.success)
            m_config.TakeRead(loaded);
        else
            m_config.m_loadError = localeRead.errorText;
    }

    startup_timeline::Mark("settings_read");

    m_config.Hash(m_savedLocaleHash.data());
    m_config.CollectIncomplete(m_incomplete);
    m_timeZoneIndex = FindTimeZoneIndex(m_config.m_timeZone);

    PointRadarMapsAtHome();
    CityHome& home = m_config.m_home;
    NWSBulletinData::SetLocation(&home.m_state, &home.m_cwa, &home.m_zone, &home.m_fips);
    RadarData::DBZ_Hide = &m_profile.m_dbzHide;

    PlaceWindowAtSavedPosition();
    m_renderer.m_window.SetVSync(m_profile.m_vsync != 0);
    if (m_profile.m_fullScreen != 0)
    {
        // The intro plays at 640 x 480; its end switches to the saved mode.
        ProfileData::MonitorConfig introMode = m_profile.m_monitor;
        introMode.width = MinRenderWidth;
        introMode.height = MinRenderHeight;
        EnterFullScreen(introMode);
    }
    glfwShowWindow(WindowHandle());
    glfwFocusWindow(WindowHandle());
    startup_timeline::Mark("window_shown");

    if (!profileRead.success)
        m_profile.CreateDefaultSeasons();
}

std::string Simulator::ProfilePath() const
{
    return JoinPath(m_profileDirectory, "profile.dat");
}

void Simulator::FinishStartUp()
{
    // Nothing sounds before the configuration window: the device's opening,
    // which loads and probes many libraries, would only have slowed the
    // window and the first frame.
    m_sound.OpenDevice();
    // Left by Init; not again once done, and not after the archive failed.
    if (!TakeArchive() || !m_referenceTables.valid())
        return;

    // An unreadable profile is kept once the archive is known to be good:
    // after a failed start-up nothing is written, not even this copy, which
    // would replace one kept by an earlier run.
    const std::string profilePath = ProfilePath();
    if (m_settingsBackup.IsMarked(profilePath))
    {
        m_profileNotice = KeepUnreadableProfile(profilePath, m_profile.m_loadError);
        m_profileNoticePending = true;
    }

    // A missing or damaged cache only means that the frames are fetched again.
    RadarData::LoadCache(JoinPath(m_radarCacheDirectory, "radar.cache"));

    LogLine("Get cities db data...");
    // Read and sorted on a worker thread since the window was made; moving
    // the vectors keeps the indices' pointers valid.
    ReferenceTables tables = m_referenceTables.get();
    startup_timeline::Mark("databases_taken");
    LogDatabaseEntry(tables.cityBytes);
    LogLine("m_cities...");
    m_cities = std::move(tables.cities);
    LogDatabaseEntry(tables.stationBytes);
    LogLine("m_stations...");
    m_stations = std::move(tables.stations);
    m_citiesByName = std::move(tables.citiesByName);
    m_citiesByZip = std::move(tables.citiesByZip);
    m_stationsById = std::move(tables.stationsById);
    m_stationsByLatitude = std::move(tables.stationsByLatitude);
    m_stationsByLongitude = std::move(tables.stationsByLongitude);
    {
        const SharedBytes bytes = DataManager::GetData("DB/moon");
        LoadMoonData(bytes->data(), bytes->size(), MoonData::Global());
    }

    StartShapeLoader();
    presentation_link::UseIdleFlavor(m_idleFlavor);

    LogLine("%u ASOS stations", static_cast<unsigned>(m_stations.size()));
    LogLine("I have %u cities.", static_cast<unsigned>(m_cities.size()));

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    LogLine("Maximum texture size = %u", static_cast<unsigned>(maxTextureSize));

    LogLine("Starting download thread...");
    StartDownloadThread();
    startup_timeline::Mark("init_done");
}

void Simulator::BindGui()
{
    // The binding installs its callbacks first and hands on to those that it
    // finds; the program's, installed after it, hand every key on to the
    // binding. Without this the key callback would hand on to itself.
    glfwSetKeyCallback(WindowHandle(), nullptr);
    glfwSetMonitorCallback(nullptr);
    SetUpGuiBinding();
    InstallWindowCallbacks();
}

void Simulator::LoadGuiTextures()
{
    LoadIntroSprite();
    LoadGuiPictures();
}

void Simulator::LoadGuiPictures()
{
    // The order in which they are made; the member order differs.
    const std::pair<const char*, std::shared_ptr<Quorin::GLTexture>*> pictures[] = {
        {"GUI_Icons/arrow", &m_textures.arrow},
        {"GUI_Icons/home", &m_textures.home},
        {"GUI_Icons/regional", &m_textures.regional},
        {"GUI_Icons/luggage-tag", &m_textures.luggageTag},
        {"GUI_Icons/radar", &m_textures.radar},
        {"GUI_Icons/gpu", &m_textures.gpu},
        {"GUI_Icons/layers", &m_textures.layers},
        {"GUI_Icons/plus-button", &m_textures.plusButton},
        {"GUI_Icons/minus-button", &m_textures.minusButton},
        {"GUI_Icons/control-play", &m_textures.controlPlay},
        {"GUI_Icons/control-stop", &m_textures.controlStop},
        {"GUI_Icons/leaf", &m_textures.leaf},
        {"GUI_Icons/information", &m_textures.information},
        {"GUI_Icons/aboutbanner", &m_textures.aboutBanner},
        {"GUI_Icons/crawl", &m_textures.crawl},
        {"GUI_Icons/simulator", &m_textures.simulator},
        {"Logos/fmod", &m_textures.logoFmod},
        {"Logos/opengl", &m_textures.logoOpenGL},
        {"Logos/curl", &m_textures.logoCurl},
        {"Logos/cpp", &m_textures.logoCpp},
    };
    for (const auto& [name, slot] : pictures)
        *slot = DataManager::GetTexture(name, glm::vec2(0.0f), glm::vec2(0.0f));
}

void Simulator::LoadIntroSprite()
{
    // The logo animation: 39 frames on two sheets of 4 rows of 5, slowing
    // down towards its end so that the last frames linger. Each row of
    // frames comes as a texture of its own (IntroSheetUpload), a sheet of
    // one row for the sprite.
    std::vector<float> frameRates(39, 1.0f);
    std::fill(frameRates.begin() + 29, frameRates.begin() + 36, 0.6f);
    std::fill(frameRates.begin() + 36, frameRates.end(), 0.1f);
    if (!m_introSheets[0].valid())
        BeginIntroSheets();
    const std::vector<std::shared_ptr<Quorin::GLTexture>> sheets = m_introSheetUpload.Begin(m_introSheets, 4, 5);
    m_introSprite.InitSheets(true, sheets, 1, 5, 39, 30.0f, glm::vec2(0.0f, 0.0f), glm::vec2(145.0f, 30.0f),
                             RGBAColor(255, 255, 255, 255), &frameRates);
    // A key pressed as the window appeared, in the first intro frame's pass,
    // skipped the logo before its sprite had sheets to move on.
    if (m_intro.m_timer >= IntroTimeline::SkipTo)
        MoveIntroAnimationToItsEnd();
    startup_timeline::Mark("intro_sprite_ready");
}

void Simulator::BeginIntroSheets()
{
    m_introSheets = BeginIntroSheetDecoding();
}

void Simulator::MakeSupportHeader(std::string& versionPart, std::string& timePart) const
{
    MakeSupportHeaderParts(GetVersion(), DateTime::NowUTC().SecondsSinceEpoch(), versionPart, timePart);
}
