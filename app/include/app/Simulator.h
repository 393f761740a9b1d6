// The application object: one per process, built by the program's entry on
// its stack. It owns the sound engine, the renderer with the window, the
// locale and the profile, the data-server login, the reference databases,
// the GUI binding and its textures, the intro, the worker threads (download
// thread, shape loader) with their shared state, and everything the running
// presentation needs (the active segment list, the warning crawl and
// bulletin scroll slots).
//
// Needs: every library below it (locations, feeds, engine, foundation; the
// presentation for the segments it plays) and Dear ImGui over GLFW/OpenGL 3.
// Does not: read the command line, the environment or any text
// configuration; the locale and the profile are its only settings.
//
// The class is large by nature and is split over files by concern:
//   SimulatorLifecycle.cpp   construction, Run, shutdown
//   StartUp.cpp              Init: engine, window, archive, settings, databases
//   MainLoop.cpp             the pass, the fixed tick, worker failures
//   Intro.cpp                the intro's tick, skip and drawing
//   FrameRendering.cpp       one frame into the frame target and the window
//   CloseSequence.cpp        close request, saving, the save-failure dialogs
//   SimulationDriver.cpp     starting, loading, beginning and ending a simulation
//   SimulationDialogs.cpp    the loader's dialogs (no entry, no flavor, old version)
//   SimulationPlayback.cpp   state 3: the segments on the tick and the frame
//   PlaylistReferences.cpp   the current and play-next entries across playlist edits
//   BulletinHandOver.cpp     state 3: the warning crawl and bulletin scroll
//   DownloadThread.cpp       batches of data sets and the bulletin poll
//   ShapeLoader.cpp          the zone and county shapes and their lookups
//   WindowInput.cpp          window callbacks, keys, monitors, full screen
//   GuiBinding.cpp           Dear ImGui set-up, frames and the error window
//   ConfigurationWindow.cpp  state 1: the configuration window, its gate and body
//   ConfigurationMenu.cpp    its menu bar and the support information header
//   LocaleFiles.cpp          locale files: new, open, save as, unsaved changes
//   ConfigWidgets.cpp        the configuration window's own widgets
//   FileDialog.cpp           the path dialog
//   HomeCityConfig.cpp       the "Local" section: the home city
//   CityFinder.cpp           "Find City"
//   CCCitiesConfig.cpp       the current-conditions cities
//   LOCitiesConfig.cpp       the latest-observations cities
//   StationFinder.cpp        "Nearby observing stations"
//   RegionalCitiesConfig.cpp the "Regional" section
//   MapOptionsWindow.cpp     state 7: the regional map's options
//   TravelCitiesConfig.cpp   the "Travel Cities" section
//   LocalRadarConfig.cpp     the "Radar" section
//   RadarMapCenterWindow.cpp state 8: the radar map's centre
//   MapPreviews.cpp          the regional and radar map previews
//   SegmentPreviews.cpp      the Flavors section's cached previews
//   FlavorsConfig.cpp        the "Flavors" section and the segment previews
//   SeasonalPlaylistsConfig.cpp  the seasons and their playlists
//   AdCrawlConfig.cpp        the "Ad Crawl Messages" section
//   RenderOptionsConfig.cpp  the "Render Options" section
//   SimulationCustomizationConfig.cpp  loop and main logo
//   AboutConfig.cpp          the "About the simulator/Credits" section
// PresentationLink.cpp and BulletinPresentations.cpp hold the few calls
// into the presentation's process-wide state.
//
// Threads: the main thread owns the window, the GL context, the GUI and every
// segment. The download thread and the shape loader share only what the
// comments on the members below name, under the locks and atomics named
// there. No thread holds the download mutex and the store mutex together:
// the bulletin poll, which takes the store mutex, runs without the other.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>
#include <glm/vec4.hpp>

#include "app/ArchivePrefetch.h"
#include "app/Finders.h"
#include "app/FixedTickClock.h"
#include "app/FramePacer.h"
#include "app/IntroSheetUpload.h"
#include "app/IntroTimeline.h"
#include "app/PlaylistEntryRef.h"
#include "app/ProgramTables.h"
#include "app/ReferenceTables.h"
#include "app/SettingsBackup.h"
#include "engine/Drawable.h"
#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "engine/SoundEngine.h"
#include "feeds/Auth.h"
#include "feeds/DownloadableData.h"
#include "feeds/NWSBulletinData.h"
#include "locations/ASOSInfo.h"
#include "locations/CityDBInfo.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "locations/Season.h"
#include "locations/ShapeSets.h"
#include "locations/Song.h"

struct GLFWmonitor;
struct GLFWvidmode;
struct GLFWwindow;
struct ImGuiInputTextCallbackData;
struct ImVec2;
struct ImVec4;

class Flavor;
class GraphicalRegionalSegment;
class RadarPreview;
class RegionalPreview;
class Segment;
class VerticalBulletinScroll;
class WarningCrawl;

// What a pass of the main loop does (see MainLoop.cpp).
enum class AppState : int32_t
{
    Configuration = 1,
    LoadingSimulation = 2,
    SimulationRunning = 3,
    IntroLogo = 4,
    IntroCredits = 5,
    InitFailure = 6,
    MapOptions = 7,
    RadarMapCenter = 8,
    LocaleSaveFailed = 9,
    ProfileSaveFailed = 10,
    RetrySaving = 11,
    Quit = 12,
};

// What the last presented frame showed: a pass whose frame would be the same
// draws and presents nothing (see Simulator::ShowsFrameAlready).
struct ShownFrame
{
    bool valid = false;
    AppState state = AppState::Quit;
    const Segment* segment = nullptr;
    const void* crawl = nullptr;
    bool crawlShowing = false;
    const void* scroll = nullptr;
    bool scrollRunning = false;
    int32_t width = 0;
    int32_t height = 0;
    bool straight = false;
    // The wall clock's second: the screens' clock shows seconds.
    int64_t second = 0;
    // Past the tick: up to this moment nothing drawn in it moved.
    double stillUntil = 0.0;
    // The GUI drew over it.
    bool gui = false;
    // The quads of its picture's pass in the order drawn, when the pass drew
    // them all at its end (a running broadcast only), and the count of
    // texture writes after it: a frame of the same quads before any texture
    // was written again shows the same pixels.
    std::vector<Quorin::Glyph> glyphs;
    bool glyphsKnown = false;
    uint64_t textureWrites = 0;
};

// The GUI pictures, in the order of the Simulator's members. The sections of
// the configuration window draw the icons; the intro draws the four logos.
struct GuiTextures
{
    std::shared_ptr<Quorin::GLTexture> arrow;
    std::shared_ptr<Quorin::GLTexture> home;
    std::shared_ptr<Quorin::GLTexture> regional;
    std::shared_ptr<Quorin::GLTexture> luggageTag;
    std::shared_ptr<Quorin::GLTexture> radar;
    std::shared_ptr<Quorin::GLTexture> gpu;
    std::shared_ptr<Quorin::GLTexture> layers;
    std::shared_ptr<Quorin::GLTexture> leaf;
    std::shared_ptr<Quorin::GLTexture> plusButton;
    std::shared_ptr<Quorin::GLTexture> minusButton;
    std::shared_ptr<Quorin::GLTexture> controlPlay;
    std::shared_ptr<Quorin::GLTexture> controlStop;
    std::shared_ptr<Quorin::GLTexture> information;
    std::shared_ptr<Quorin::GLTexture> aboutBanner;
    std::shared_ptr<Quorin::GLTexture> crawl;
    std::shared_ptr<Quorin::GLTexture> simulator;
    std::shared_ptr<Quorin::GLTexture> logoFmod;
    std::shared_ptr<Quorin::GLTexture> logoCurl;
    std::shared_ptr<Quorin::GLTexture> logoCpp;
    std::shared_ptr<Quorin::GLTexture> logoOpenGL;
};

// The window library's monitors, read at start-up and refreshed by the
// monitor callback.
struct MonitorList
{
    GLFWmonitor** monitors = nullptr;
    int count = 0;
};
MonitorList& Monitors();

// Full-screen choices against the current monitors (WindowInput.cpp).
GLFWmonitor* FindMonitor(const ProfileData::MonitorConfig& config);
int32_t GetMonitorIndex(GLFWmonitor* monitor);
// The first mode of the monitor with the configuration's width, height and
// refresh rate, and its index; else the first mode and 0. Null (and -1) for
// a monitor that offers no mode.
const GLFWvidmode* FindVideoMode(const ProfileData::MonitorConfig& config, int32_t& index);

// A monitor's work area on the desktop.
struct ScreenArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// The work areas of the current monitors, in their order.
std::vector<ScreenArea> MonitorWorkAreas();
// Where a window whose top-left corner was left at `position` is shown: there
// when the corner lies in one of the areas (or there are none), else 30 pixels
// into the area nearest the corner, where a monitor shows it.
glm::ivec2 PositionOnAMonitor(glm::ivec2 position, const std::vector<ScreenArea>& areas);

// The video mode as the "Resolution" combo shows it: "W x H @ R hz r b g"
// (the blue depth before the green one), and every mode of the monitor so.
std::string VideoModeText(const GLFWvidmode& mode);
std::vector<std::string> GetVideoModeStrings(GLFWmonitor* monitor);
// The row of the window size presets with that size, -1 when none has it.
int FindWindowSizePreset(int width, int height);

// The ad crawl's interval combo items (the row's label; always true), and
// how many schedule slots an interval shows: min(1440 / minutes, 10).
bool CrawlIntervalGetter(void* data, int index, const char** text);
size_t ShownCrawlSlots(uint16_t intervalMinutes);

// The Flavors section's combo items: a flavor's name over a vector of shared
// flavors; a narration's display name over a segment's narration choices
// ("Invalid " outside the choices or the catalogue). Always true.
bool FlavorNameGetter(void* data, int index, const char** text);
bool NarrationNameGetter(void* data, int index, const char** text);
// The layout's total seconds: a Local Update counts the layout's pages, any
// other paged screen three, every other segment its whole duration.
double LayoutTotalDuration(const std::vector<std::shared_ptr<Segment>>& layout, int layoutIndex);
// Adds the time to an on/off list, kept ascending, unless the list has it
// (to the thousandth of a second that the list shows).
void AddTimeToList(std::vector<double>& list, double value);

// Ends the window that Simulator::BeginErrorModal began.
void EndErrorModal();

class Simulator
{
public:
    using DropHandler = void (Simulator::*)(int count, const char** paths);
    using TimerReader = std::function<uint64_t()>;
    // Sleeps until the timer reads the given value.
    using Sleeper = std::function<void(uint64_t wake)>;

    static constexpr int32_t MinRenderWidth = 640;
    static constexpr int32_t MinRenderHeight = 480;
    // A batch ends after this many passes of the transfer pump.
    static constexpr int MaxPumpPasses = 16;
    // The idle download thread wakes at least this often.
    static constexpr std::chrono::seconds IdleWait{4};
    // Bulletin polls are at least this far apart.
    static constexpr std::chrono::seconds BulletinPollSpacing{5};

    // Builds the members with their defaults, points the segments at the
    // locale and the profile and publishes the quit flag to the transfer
    // pump. No window, file or thread exists yet. soundOutput chooses where
    // sound goes (tests use the manual output).
    Simulator(const std::string& exeDirectory, const std::string& exePath, const std::string& profileDirectory,
              const std::string& radarCacheDirectory,
              Quorin::Audio::OutputMode soundOutput = Quorin::Audio::OutputMode::Auto);
    // Shuts the GUI binding down, stops and joins the worker threads and
    // releases the process-wide resources of the presentation.
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // ---- lifecycle (SimulatorLifecycle.cpp, StartUp.cpp) ----
    // Start-up, then the main loop until the application quits:
    // StartToFirstFrame, StartAfterFirstFrame, MainLoop.
    void Run();
    // The start-up as Run begins it, as far as the first intro frame: the
    // window, the settings and the window shown (Init, with the GUI, the
    // shaders and the rest of the start-up left for later), then the first
    // pass of the main loop, which presents the intro's white. That pass
    // reads the window's events after its close check: a close made while
    // its frame goes up is met by the next pass, after the start-up.
    bool StartToFirstFrame();
    // The rest of Run's start-up after the first frame: the shaders, the
    // archive taken (TakeArchive), the GUI bound, and unless the archive
    // failed the intro sprite, the GUI pictures and FinishStartUp. The time
    // it takes is not simulated: the logo animation begins at its start.
    void StartAfterFirstFrame();
    // The start-up sequence; a failure to open the asset archive leaves the
    // application in state 6 with the archive's error text (with
    // FinishStartUpAfterFirstFrame, only once TakeArchive has found it).
    void Init();
    // Waits for the asset archive's opening and check, begun by Init once
    // the window was made, and takes what it brings: the intro's sheets
    // being decoded, the reference databases begun, the archive as the
    // time-zone database. On a failure: the archive's error text, state 6,
    // the window shown, and false. Does nothing more once done.
    bool TakeArchive();
    // Init's reading of the profile and the locale, and what follows from
    // them up to the window placed and shown; none of it uses the archive.
    void ReadSettings();
    // "profile.dat" in the profile directory.
    std::string ProfilePath() const;
    // Before Init: the GUI is bound over the window after the first intro
    // frame (BindGui), which draws no GUI, instead of during Init; the
    // binding makes the GUI's shaders and font texture, which cost a good
    // part of a first frame under a software renderer. Run does so.
    void BindGuiAfterFirstFrame() { m_guiAfterFirstFrame = true; }
    // Before Init: Init ends once the window is shown, before the archive
    // is taken (TakeArchive), and what the intro does not use (the reference
    // databases, the moon data, the radar cache, the shape loader, the
    // download thread and the audio device's opening) waits for
    // FinishStartUp, after the first intro frame. Run does so.
    void FinishStartUpAfterFirstFrame() { m_startUpAfterFirstFrame = true; }
    // The rest of the start-up after Init: a no-op unless Init left it for
    // later. A database missing from the archive throws from here then.
    void FinishStartUp();
    // Sets up the GUI binding over the window, then the program's window
    // callbacks. Throws, the GUI let go, where the GUI cannot draw over the
    // window (its renderer does not start, the driver refuses its shaders).
    void BindGui();
    // Loads the GUI textures and sets up the intro sprite (after Init):
    // LoadIntroSprite, then LoadGuiPictures.
    void LoadGuiTextures();
    // The intro's logo animation over its two sheets (after the archive is
    // taken): all that the intro draws before the credits.
    void LoadIntroSprite();
    // The twenty GUI pictures (icons and the credits' logos). Nothing draws
    // them before the credits, so Run makes them after the first frame.
    void LoadGuiPictures();
    // Starts decoding the intro's two picture sheets on worker threads, so
    // that the largest pictures of the start are ready when the intro needs
    // them (after the archive opened).
    void BeginIntroSheets();
    // The two parts of the support information header for now.
    void MakeSupportHeader(std::string& versionPart, std::string& timePart) const;

    // ---- main loop (MainLoop.cpp) ----
    void MainLoop();
    // One pass; false once the state is 12 (quit).
    bool RunPass();
    // Step 3 of a pass: reads the timer and runs every tick that is due.
    // Returns the number of ticks run.
    int AdvanceTime();
    // One fixed tick of dt = 1/32 s.
    void Update(double dt);
    // The GUI work of the states in which the user edits the locale and the
    // profile (the configuration window and the two map windows). An
    // exception from one of their widgets does not end the program: the
    // frame's windows are closed, the error is shown over them and every
    // edit stays in memory, to be saved by the close sequence as usual.
    void EditingWindows();
    // The notice of such an error, while it is not dismissed.
    void EditingErrorNotice();
    // After the window's size changed: each open modal that no longer lies
    // wholly inside the window is put in its middle.
    void KeepModalsInWindow();
    // Rethrows a worker thread's failure on the main thread.
    void CheckThreadException();
    // Called on a failing worker thread with the thread's name.
    void StoreThreadException(const std::exception& error, const char* threadName);
    // After a presented frame: sleeps until the next frame is due at the
    // display's rate (see FramePacer.h).
    void PaceFrame();
    // The display's refresh rate: the window's monitor in full screen, else
    // the primary monitor; 0 when it is not known.
    double DisplayRefreshRate() const;
    // Reads the timer through reader at frequency units per second instead
    // of the window library's timer (tests, benchmarks). The pacer then
    // sleeps through sleeper (nothing when it is empty).
    void SetTimer(TimerReader reader, uint64_t frequency, Sleeper sleeper = nullptr);
    uint64_t ReadTimer() const;

    // ---- intro (Intro.cpp) ----
    void UpdateIntro(double dt);
    // In the intro, after the GUI frame began: a left click of this frame is
    // kept for the next tick, when it was made on a frame of this phase
    // (shown: the state before this pass's ticks).
    void KeepIntroClick(AppState shown);
    // A key press or click early in an intro phase jumps to its end.
    void SkipIntro();
    // The logo animation on to its last frame, as a skip leaves it.
    void MoveIntroAnimationToItsEnd();
    void DrawIntro(double t);
    // The end of the intro: the configuration colours and the working size.
    void FinishIntro();
    // Frees the logo animation's sheets once it is over.
    void ReleaseIntroAnimation();

    // ---- frame (FrameRendering.cpp) ----
    // Draws one frame with t (0 to 1/32 s) and presents it, unless it is
    // the picture on show again (see KeepsShownPicture).
    void Render(double t);
    // Whether the picture pass just drawn (not yet ended) shows what the
    // window shows: a running broadcast on the same screen, size and path,
    // without a request to draw again, the same quads as the frame shown,
    // no texture written since and no GUI then or now. A pass of another
    // picture is recorded for the next comparison.
    bool KeepsShownPicture(bool mayKeep, uint64_t textureWrites, size_t flushes, bool guiDraws);
    // The state's 640 x 480 picture into the pass begun.
    void DrawPicture(double t);
    // The window's framebuffer is 640 x 480: the picture goes straight into
    // it, not through the frame target.
    bool DrawsStraightToWindow() const;
    // Whether the window shows already what a frame at t would show, after
    // the pass ran that many ticks: a running broadcast with no tick since
    // the frame shown, nothing in it moving by t, the same screen, size and
    // second, no GUI drawn and no request of the window system to draw again.
    bool ShowsFrameAlready(int ticks, double t) const;
    // The state, screen, crawl, scroll, size and path of the frame shown.
    bool SameSceneAsShown() const;
    // The window system lost the window's picture (exposed, resized) or input
    // arrived: the next pass draws whatever it would have shown.
    void RequestRedraw() { m_redrawRequested = true; }

    // ---- close (CloseSequence.cpp) ----
    // The close request of the window: saves and quits, or shows a
    // save-failure dialog. True when the pass ends without a frame.
    bool CloseSequence();
    // Saves the locale (when a path is set), the profile and the radar
    // cache. False, with the state and the error text set, on the first
    // settings file that fails.
    bool SaveSettings();
    void ProfileSaveFailedDialog();
    void LocaleSaveFailedDialog();
    // Stops the download thread: quit flag, wake-up, join.
    void StopDownloadThread();
    // While this Simulator is watched, a lost connection to the X server
    // stops its download thread before Xlib ends the process
    // (DisplayConnection.cpp). Init begins the watch, the destructor ends it.
    void WatchDisplayConnection();
    void StopWatchingDisplayConnection();

    // ---- simulation playback (SimulationPlayback.cpp) ----
    // The state-3 part of the tick and of the frame.
    void UpdateSimulation(double dt);
    // Step 5 of the tick: the running segment's update, or the move to the
    // next segment (and the end of the simulation after the last).
    void AdvanceSegments(double dt, bool segmentsMayAdvance);
    void PreRenderSimulation(double t);
    void DrawSimulation(double t);

    // ---- simulation driver (SimulationDriver.cpp, SimulationDialogs.cpp) ----
    // The loader's phases (state 2), one of which runs per frame.
    enum class LoadPhase : int32_t
    {
        Choose = 0,          // the playlist entry, flavor and layout
        NoEntry = 1,         // dialog: no playlist entry for today
        NoFlavor = 2,        // dialog: the entry has no flavor
        OutdatedProgram = 3, // dialog: the server's data is newer than the program
        WaitLocalUpdate = 4, // the Local Update's data is downloading
        BuildAndRequest = 5, // the active list, then the batch of its data
        WaitDownloads = 6,   // the batch is downloading
    };
    // Starts loading a simulation: state 2 and the loader from its start.
    // Called by "Run Simulation" and, with "Loop continuously", after the
    // last segment.
    void StartSimulation();
    // Stops what the configuration window plays: the playlist song and the
    // narration started by their play buttons.
    void EndPreviews();
    // One phase of the loader (state 2, once per frame); reset first clears
    // the loader's state and the bulletin presentations of a run before.
    void LoadSimulationStep(bool reset = false);
    // Phase 0: the play-next entry or a weighted choice in today's season,
    // and its flavor; false (with the dialog's phase) when there is none.
    bool TakePlaylistEntry();
    // Phase 0: the layout from the page count of the flavor's Local Update,
    // or the request of its data first (phase 4).
    void MeasureLocalUpdate();
    // Phase 5: the played layout's clones (or the fallback segment), the
    // lower display line's layout, the radar timing and map views.
    void BuildActiveSegments();
    // Phase 5: the login and every data set the active segments need.
    void RequestSimulationData();
    // Initialises the active segments and plays the first; running enables
    // the bulletin poll. An empty list returns to the configuration window.
    void BeginSimulation(bool running);
    // Ends a running simulation and returns to the configuration window.
    void EndSimulation();
    // Ends a start while it loads (Escape in state 2) and returns to the
    // configuration window: its requests are withdrawn and a batch that
    // only it waits for is given up, and has ended on return.
    void AbandonStart();
    // Rebuilds the active list into the warning flavor (see WarningCut.h);
    // nothing when the list does not allow it.
    void CutToWarningFlavor();
    // Points both radar data sets' map views at the home city and the
    // locale's radar map offset.
    void PointRadarMapsAtHome();
    // The dialogs of phases 1 to 3, drawn every frame until "OK".
    void NoPlaylistEntryDialog();
    void NoFlavorDialog();
    void OutdatedProgramDialog();

    // ---- playlist references (PlaylistReferences.cpp) ----
    // The playlist editors report every edit here, so that the current and
    // the play-next entry keep designating the same entry (or none).
    void PlaylistEntryRemoved(const Season& season, size_t index);
    void PlaylistEntryInserted(const Season& season, size_t index);
    void SeasonRemoved(const Season& season);
    // Marks the entry to play at the next start (index into the season's
    // playlist), or clears the mark.
    void SetPlayNextEntry(const std::shared_ptr<Season>& season, size_t index);
    void ClearPlayNextEntry() { m_playNextEntry.Reset(); }
    // The map preview of the map windows (states 7 and 8).
    void UpdateMapPreview(double dt);
    void PreRenderMapPreview(double t);
    void DrawMapPreview(double t);
    // Destroys the active warning crawl and bulletin scroll (the pending ones
    // too when withPending is set) under the store mutex, so that the
    // download thread never reads a slot being destroyed.
    void DestroyBulletinPresentations(bool withPending);

    // ---- warning crawl and bulletin scroll on the main thread
    //      (BulletinHandOver.cpp) ----
    // Destroys the crawls and scrolls that the download thread replaced in
    // the pending slots (the store mutex only tried).
    void DropReplacedPresentations();
    // Takes a pending crawl that outranks the active one into play (the
    // store mutex only tried, never waited for).
    void TakePendingCrawl();
    // An active crawl whose bulletin is still active and has text to crawl.
    bool CrawlShowing() const;
    // The cut to the warning flavor, once per simulation, while a crawl shows.
    void CutToWarningFlavorIfDue();
    void UpdateActiveCrawl(double dt);
    // Takes a pending scroll into play and runs the active one; returns
    // whether the segments may advance in this tick.
    bool UpdateBulletinScroll(double dt);
    // Takes a pending scroll that outranks the active one into play (the
    // store mutex only tried); it replaces a running one without its intro.
    void TakePendingScroll();
    // While a crawl shows: a running scroll puts the screen back and the
    // music returns from the linked song (UpdateBulletinScroll resumes it).
    void SuspendBulletinScroll();
    // No active scroll, the active one is scrolling or finished, or a
    // warning crawl shows (the running segment may end under it).
    bool ScrollAllowsAdvance() const;
    // An active scroll that has neither finished nor been suspended.
    bool ScrollRunning() const;
    void PreRenderBulletin(double t);
    void DrawBulletin(double t);
    // Ends and destroys the active scroll; stops the crawl's beep.
    void EndBulletinScroll();
    // The entry's own song again, where the linked song plays for a scroll.
    void SwitchBackFromLinkedSong();
    void StopCrawlBeep();

    // ---- download thread (DownloadThread.cpp) ----
    // Hands a batch to the download thread; flag becomes true when it is done.
    // With metrics, its observations ask for the stations' capability words
    // (the station finder) instead of their reports.
    void RequestDownloads(const std::set<DownloadableData*>& data, std::atomic<bool>* flag, bool metrics = false);
    // Whether a request that asks for capability words (the station
    // finder's) waits or is under way: the finder's reports are the download
    // thread's until it is done, whichever search asked. Takes the download
    // mutex.
    bool CapabilitiesDownloading();
    void StartDownloadThread();
    // The download thread's body.
    void DownloadData();
    // Updates the batch's data sets and pumps their transfers until every one
    // is done, at most 16 passes (data sets left then are abandoned). Returns
    // the number of passes.
    int RunDownloadBatch(std::vector<DownloadableData*> batch);
    // Logs why the data sets of a finished batch failed, once per reason.
    void LogFailedDownloads(const std::vector<DownloadableData*>& requested,
                            const std::vector<DownloadableData*>& unfinished);
    // The bulletin poll (download thread, without the download mutex).
    void CheckBulletins();
    // Under the store mutex, on the download thread: a crawl into the
    // pending slot, handing the one it replaces to the main thread.
    void PendCrawl(std::shared_ptr<WarningCrawl> crawl);
    // The same, while the crawl shows the highest warning in force: a crawl
    // for the next one waits in the pending slot, to be taken into play on
    // the tick the shown one ends.
    void PendNextWarning(const NWSBulletinData& shown);

    // ---- shape database (ShapeLoader.cpp) ----
    // The loader thread's body.
    void LoadShapeDB();
    // Clears the done flag and starts the loader on its own thread, after
    // joining a previous one.
    void StartShapeLoader();
    const NWSZone* FindZone(const glm::vec2& position) const;
    const NWSZone* FindCounty(const glm::vec2& position) const;
    bool IsInZoneAndCounty(const glm::vec2& position) const;

    // ---- window and input (WindowInput.cpp) ----
    void InstallWindowCallbacks();
    void OnKey(int key, int scancode, int action, int modifiers);
    void EnterFullScreen(const ProfileData::MonitorConfig& config);
    void SetRenderSize(int width, int height);
    // The picture, the renderer and the GUI take the window's framebuffer
    // size, as the window library reports it.
    void FollowFramebufferSize(int width, int height);
    bool IsFullScreenModeCurrent() const;
    // Full screen on the configured monitor and mode, the window's
    // auto-iconify off when that mode is the monitor's current one.
    void EnterConfiguredFullScreen();
    // Logs the primary monitor's name and each of its video modes.
    void DumpMonitorInfo();
    void LeaveFullScreen();
    // Raises the saved window position to at least (30, 30), brings it onto
    // the nearest monitor when none shows it there (a monitor since removed,
    // a desktop since made smaller), stores it back into the profile and
    // moves the window there.
    void PlaceWindowAtSavedPosition();
    GLFWwindow* WindowHandle() const { return m_renderer.m_window.m_handle; }

    // ---- GUI (GuiBinding.cpp) ----
    void SetUpGuiBinding();
    void ShutDownGuiBinding();
    void BeginGuiFrame();
    void RenderGui();
    // The two halves of RenderGui: the GUI frame's draw data (true when it
    // draws anything), then its drawing over the window.
    bool ComposeGui();
    void DrawGui();
    // A red-titled window at the position with the size, kept open while the
    // caller keeps calling it; EndErrorModal closes it.
    void BeginErrorModal(const char* title, const glm::vec2& position, const glm::vec2& size);

    // ---- configuration window (ConfigurationWindow.cpp, ConfigurationMenu.cpp,
    //      LocaleFiles.cpp) ----
    // What the menu bar chose in this frame; the popups it opens are opened
    // after the menu bar ends, from the window itself.
    struct MenuChoices
    {
        bool newLocale = false;
        bool openLocale = false;
        bool saveLocaleAs = false;
        bool runSimulation = false;
        bool supportHeader = false;
    };
    // State 1: the window, every frame.
    void ConfigurationWindow();
    // The window's content once the shape database has loaded.
    void ConfigurationBody();
    // The per-file errors of a shape database that did not load, and "Retry".
    void ShapeLoadFailureNotice();
    MenuChoices ConfigurationMenuBar();
    void SupportHeaderPopup(bool open);
    // "Failure reading Locale file" with its two ways out.
    void LocaleLoadFailurePopup();
    // Tells why profile.dat could not be read, that the defaults are in use
    // and where the unreadable file is kept; true while it is shown.
    bool ProfileLoadFailurePopup();
    // Copies an unreadable profile.dat to profile.dat.bak at once, before
    // this run's defaults can be saved over it, and returns what to tell the
    // user about it.
    std::string KeepUnreadableProfile(const std::string& path, const std::string& reason);
    // The unsaved-changes question and the menu's three path dialogs.
    void LocaleMenuDialogs(const MenuChoices& menu);
    // After the whole locale was replaced: coverage, incomplete set, edit
    // buffers, selections, bulletins, previews and time zone anew.
    void RefreshLocale();
    // "Run Simulation" from the menu or the button: runs a complete locale,
    // asks first about an incomplete one.
    void RunSimulationChosen();
    void RunConfirmation();
    // The locale differs from the one last read or written.
    bool LocaleChanged() const;
    // Writes the locale to the path (keeping an unreadable file there first);
    // the saved fingerprint follows only a write that succeeded.
    OpResult WriteLocale(const std::string& path);
    // Reads the locale from the path: on success the path becomes the default
    // locale path; on failure the error shows in "Failure reading Locale file".
    void ReadLocale(const std::string& path);
    // A default locale that will be written to the path.
    void StartNewLocale(const std::string& path);
    // The home city lies outside every NWS zone or county.
    bool HomeOutOfCoverage() const { return m_config.m_home.m_outsideCoverage != 0; }

    // ---- configuration widgets (ConfigWidgets.cpp) ----
    using GuiCharFilter = int (*)(ImGuiInputTextCallbackData* data);
    bool IsSectionIncomplete(const void* tag) const;
    // The section's icon and collapsing header (yellow while the tag is
    // incomplete); a disabled section shows its label greyed and is closed.
    bool SectionHeader(const char* label, const std::shared_ptr<Quorin::GLTexture>& icon, const void* tag,
                       bool enabled);
    // Pushes the incomplete field colours when the tag is incomplete; returns
    // the number of colours pushed.
    int PushIncompleteStyle(bool& marked, const void* tag);
    bool InputTextMarked(const char* label, char* buffer, size_t capacity, const void* tag, int flags = 0,
                         GuiCharFilter filter = nullptr, void* filterData = nullptr);
    bool RadioButtonMarked(const char* label, int* variable, int value, const void* tag);
    // A text field that edits a string through a fixed buffer bound to it.
    bool InputTextString(const char* label, char* buffer, size_t capacity, std::string& target, int flags,
                         const void* tag, GuiCharFilter filter = nullptr, void* filterData = nullptr);
    // Sets a bound string and its edit buffer.
    void ResetTextBuffer(std::string& target, const std::string& value);
    // Forgets the bindings of an edit buffer and of a string (either may be null).
    void UnbindTextBuffer(char* buffer, std::string* target);
    // The city's name field: at most maxLength name characters, marked while
    // the name is missing.
    bool InputCityName(const char* label, City& city, size_t maxLength);
    bool InputFloatClamped(const char* label, float* value, int decimals, int flags, float minimum, float maximum,
                           float step, float fastStep);
    bool DragIntClamped(const char* label, int* value, int minimum, int maximum, float speed);
    bool DragFloatClamped(const char* label, float* value, const char* format, float speed, float minimum,
                          float maximum, float power);

    // ---- locale sections (HomeCityConfig.cpp, CityFinder.cpp, CCCitiesConfig.cpp,
    //      LOCitiesConfig.cpp, StationFinder.cpp, RegionalCitiesConfig.cpp,
    //      MapOptionsWindow.cpp, TravelCitiesConfig.cpp, LocalRadarConfig.cpp,
    //      RadarMapCenterWindow.cpp, SegmentPreviews.cpp) ----
    void HomeCityConfig();
    // What follows every move of the home city, wherever it was moved (the
    // Local section, the map options window): the radar tiles and the
    // previews of the old place are dropped, the bulletin presentations
    // ended, the coverage flag recomputed for the new position and, unless
    // the codes are typed by hand, the codes derived from the shapes.
    void HomePositionChanged();
    // Whether the home city's codes differ from those last seen (the digest
    // in the home city, which then takes the present codes).
    bool HomeCodesChanged();
    // Drops what was downloaded or presented for the home city's old codes.
    void InvalidateHomeData();
    void CCCitiesConfig();
    void LOCitiesConfig();
    void RegionalCitiesConfig();
    void TravelCitiesConfig();
    void LocalRadarConfig();
    // The profile's sections (FlavorsConfig.cpp, SeasonalPlaylistsConfig.cpp,
    // AdCrawlConfig.cpp, RenderOptionsConfig.cpp,
    // SimulationCustomizationConfig.cpp, AboutConfig.cpp).
    void FlavorsConfig();
    void SeasonalPlaylistsConfig();
    void AdCrawlConfig();
    void RenderOptionsConfig();
    void SimulationCustomizationConfig();
    void AboutConfig();
    // A song of the file, loaded and stopped; null with the error text when
    // it cannot be read.
    std::shared_ptr<Song> LoadSongFile(const std::string& path, std::string& error);
    // The drop handler of "Add multiple media files": keeps the paths.
    void CollectDroppedFiles(int count, const char** paths);
    // State 7 and state 8.
    void MapOptionsWindow();
    // The small window at every city icon of the map options window; their
    // menus take the controls' background.
    void MapOptionsCityWindows(bool transparentControls);
    // Where a city's window of the map options window goes, for its icon's
    // anchor on the 640 x 480 screen.
    glm::vec2 CityWindowPosition(const glm::ivec2& anchor) const;
    void RadarMapCenterWindow();
    // "Find City" while *open; the picked record, or null. With a regional map
    // view the results are coloured by how far they lie from the map.
    const CityDBInfo* FindCityModal(bool byZip, bool* open, GraphicalRegionalSegment* view);
    // "Nearby observing stations": the stations chosen with "Done", empty
    // otherwise. Throws std::invalid_argument for a null position.
    std::vector<const ASOSInfo*> FindASOSModal(bool recalculate, int maxSelections, const CapabilityColumns& columns,
                                               uint16_t anyOfMask, uint16_t requiredMask, const glm::vec2* longLat);
    // The finder's search around the position: candidates, distances, and a
    // capability download for every station without a fresh report.
    void SearchNearbyStations(StationSearch& search, const glm::vec2& position);
    // Whether the search kept for that reference position was made at
    // another place than where the position is now: the callers that share
    // it (the two observation-city sub-sections share the home's) search
    // again before they show it.
    bool StationSearchStale(const glm::vec2* longLat) const;
    // Opens "Nearby observing stations" beside the item just drawn (the
    // button that asks for it).
    void OpenStationFinder();
    // "Redownload": every cached report again, as capability words.
    void RedownloadStationReports(StationSearch& search);
    // Forgets the cached previews of a segment kind (the Flavors section
    // renders them anew).
    void DropSegmentPreviews(int32_t kind);
    void DropAllSegmentPreviews();
    // The previews that show the regional map and its cities, and those
    // that show the radar's view of its map.
    void DropRegionalPreviews();
    void DropRadarPreviews();
    // The prototype's 320x240 preview, rendered first when none is cached.
    Quorin::GLTexture& GetSegmentPreview(const std::shared_ptr<Segment>& prototype);
    void RenderSegmentPreview(const std::shared_ptr<Segment>& prototype);
    // One sorted list of on/off times with its "Add" field (FlavorsConfig.cpp).
    void OnOffTimesEditor(const char* id, const char* label, std::vector<double>& list, float* value,
                          const ImVec2& size, float minimum, float maximum, const ImVec4& background, int decimals,
                          const char* evenPrefix, const char* oddPrefix);
    // The regional and radar map previews (MapPreviews.cpp), made again for
    // the locale as it is.
    void InitRegionalPreview();
    void InitRadarPreview();
    // The regional map as the city finder measures against it (null without
    // a preview), and whether the preview shows an icon for the city.
    GraphicalRegionalSegment* RegionalMapView();
    bool RegionalCityOnMap(const CityRegional& city);
    // Narrows the radar offset limits, each (maximum, minimum), to the
    // offsets that keep the radar preview's view on the radar map.
    void NarrowRadarOffsetLimits(glm::ivec2& xLimits, glm::ivec2& yLimits);
    // State 7 with the regional preview, state 8 with the radar preview.
    void OpenMapOptions();
    void OpenRadarMapCenter();
    // Seconds on the main loop's timer (the map previews' half-second delay).
    double TimerSeconds() const;
    // The path chosen in the dialog that asks where to save the locale after
    // a failed save; empty while none is chosen.
    std::string LocaleSavePathDialog(bool open);

    // ---- path dialog (FileDialog.cpp) ----
    // Draws the path dialog while its popup is open; true in the frame in
    // which a non-empty path is confirmed (it then stands in the path field
    // of pathPair). extensions: lower case, without dot. folderMustExist: a
    // save path whose folder does not exist is refused (for a path written
    // later, at exit, where the failure would come too late to choose again).
    bool FileDialog(const char* title, const FileKind* kind, char* pathPair, const std::set<std::string>& extensions,
                    bool* dialogOpen, bool* browserOpen, bool saveMode, bool folderMustExist = false);

    // ---- members, in construction order ----
    SoundEngine m_sound;                    // 1; also Segment::Audio and Song::Engine
    Quorin::RenderManager m_renderer;       // 2
    ConfigData m_config;                    // 3; Segment::Config
    int32_t m_renderWidth = MinRenderWidth; // 4; the window's framebuffer size
    int32_t m_renderHeight = MinRenderHeight;
    AppState m_state = AppState::IntroLogo; // 5
    std::mt19937 m_random;                  // 6; default seed 5489: playlist choices repeat
    std::vector<CityDBInfo> m_cities;       // 7
    std::vector<ASOSInfo> m_stations;       // 8
    std::vector<const ASOSInfo*> m_stationsById;        // 9
    std::vector<const ASOSInfo*> m_stationsByLatitude;
    std::vector<const ASOSInfo*> m_stationsByLongitude;
    std::vector<const CityDBInfo*> m_citiesByName;      // 10
    std::vector<const CityDBInfo*> m_citiesByZip;
    std::atomic<bool> m_quit{false};        // 11; WebDownload::IsQuitting reads it
    std::thread m_downloadThread;           // 12
    std::shared_ptr<NWSBulletinData> m_bd;  // 13; download thread only
    // The poll has said that no bulletin is active and none has been since:
    // it says so once, not at every look (download thread only).
    bool m_noBulletinsLogged = false;
    // The stored and the top bulletin's priorities last logged: compared at
    // every look, they are said again only when either changes (download
    // thread only).
    std::pair<uint64_t, uint64_t> m_prioritiesLogged{};
    bool m_guiBound = false;                // 14
    bool m_guiAfterFirstFrame = false;      // BindGuiAfterFirstFrame
    bool m_startUpAfterFirstFrame = false;  // FinishStartUpAfterFirstFrame
    // The archive's opening and check, begun by Init; TakeArchive takes it.
    std::future<ArchivePrefetch> m_archivePrefetch;
    // Read on a worker since the archive opened; FinishStartUp takes them.
    std::future<ReferenceTables> m_referenceTables;
    std::shared_ptr<Flavor> m_idleFlavor;   // 15; the lower display line's flavor between simulations
    ProfileData m_profile;                  // 16; Segment::Profile
    // A request waiting for the download thread: its data sets, the flag
    // that becomes true once they are done, and whether its observations ask
    // for capability words.
    struct DownloadRequest
    {
        std::set<DownloadableData*> data;
        std::atomic<bool>* flag = nullptr;
        bool metrics = false;
    };
    std::vector<DownloadRequest> m_requests; // 17 and 19, in the order made; download mutex
    std::mutex m_downloadMutex;             // 18
    std::condition_variable m_downloadCondition;       // 20
    std::string m_exeDirectory;             // 21
    std::string m_exePath;
    std::string m_radarCacheDirectory;
    std::string m_profileDirectory;
    std::map<char*, std::string*> m_bufferToString;                  // 22
    std::map<std::string*, std::pair<char*, size_t>> m_stringToBuffer;
    GuiTextures m_textures;                 // 23
    Quorin::Sprite m_introSprite;           // 24
    Segment* m_mapPreview = nullptr;        // 25; states 7 and 8: one of the two previews below
    std::unique_ptr<Sound> m_narrationPreview; // 26
    Quorin::GLTexture m_frameTarget;        // 27; the picture for a window of another size; made when first needed
    bool m_throughFrameTarget = false;      // the picture goes through the frame target whatever the size (tests)
    std::unique_ptr<RegionalPreview> m_regionalPreview; // 28; the map of the map options window
    bool m_regionalPreviewReady = false; // initialised at least once, so its map operations hold
    std::unique_ptr<RadarPreview> m_radarPreview; // 29; the map of the radar map centre window
    ShapeSets m_shapes;                     // 30; written by the loader until IsDone
    std::thread m_shapeLoader;
    std::atomic<bool> m_running{false};     // 32; a simulation runs with bulletin polling
    std::mutex m_threadExceptionMutex;      // 33
    bool m_threadExceptionStored = false;
    std::string m_threadExceptionMessage;
    std::string m_archiveError;             // 35
    MissingFieldSet m_incomplete;           // 36
    Auth m_auth;                            // 37
    DropHandler m_dropHandler = nullptr;    // 38
    std::vector<std::string> m_droppedFiles; // 39
    PlaylistEntryRef m_currentEntry;        // 40; see PlaylistEntryRef.h
    PlaylistEntryRef m_playNextEntry;       // 41
    std::shared_ptr<Flavor> m_currentFlavor;          // 42
    std::list<std::shared_ptr<Segment>> m_activeSegments; // 43
    std::list<std::shared_ptr<Segment>>::iterator m_currentPosition; // 44
    std::shared_ptr<Segment> m_currentSegment;        // 45
    std::mutex m_storeMutex;                          // 46; also the locale's two bulletin records
    // 47, 48: made on the download thread into the pending slots; the main
    // thread moves them into the active slots. Store mutex.
    std::shared_ptr<VerticalBulletinScroll> m_pendingScroll;
    std::shared_ptr<VerticalBulletinScroll> m_activeScroll;
    std::shared_ptr<WarningCrawl> m_pendingCrawl;
    std::shared_ptr<WarningCrawl> m_activeCrawl;
    // Pending ones that the download thread replaced. They are destroyed on
    // the main thread, as they were made for it: their destructors read the
    // lower display line and the still layers, which it writes every frame.
    std::vector<std::shared_ptr<void>> m_replacedPresentations;
    bool m_warningCut = false;              // 49
    bool m_radarMode = false;
    uint32_t m_layoutIndex = 0;             // 50
    IntroTimeline m_intro;                  // 51, 52: the overlay colour and the intro timer
    std::shared_ptr<Song> m_previewSong;    // 53
    int32_t m_timeZoneIndex = -1;           // 54

    // The locale's fingerprint as last read or written: the configuration
    // window compares it with the present one to find unsaved changes.
    std::array<uint8_t, 32> m_savedLocaleHash{};

    // Configuration window state that outlives a frame and points into this
    // object (the sections' other state lives in their function-local
    // statics). The locale-changed flag starts set, so that the first frame
    // of the configuration window refreshes everything for the locale read
    // at start-up.
    bool m_localeChanged = true;
    std::shared_ptr<CityRegional> m_selectedRegionalCity; // 34
    std::shared_ptr<CityWFD> m_selectedTravelCity;
    // The travel list's coverage marks by row: the position last looked up
    // in the zone shapes and whether no zone held it. A row is looked up
    // again only when its position differs: 24 lookups in every frame took
    // one to five milliseconds.
    struct CoverageMark
    {
        bool known = false;
        glm::vec2 position{0.0f, 0.0f};
        bool outside = false;
    };
    std::vector<CoverageMark> m_travelCoverage;
    // The regional cities' station identifier fields: each keeps its city
    // alive while it exists and is erased with the city.
    std::map<const CityRegional*, std::pair<std::shared_ptr<CityRegional>, std::array<char, 5>>> m_regionalIdBuffers;
    bool m_previewsStale = false;           // 31
    // The Flavors section's previews by prototype (GL thread; dropped by kind).
    std::map<const Segment*, std::unique_ptr<Quorin::GLTexture>> m_segmentPreviews;
    // Previews dropped during a frame: its GUI may already show them, and
    // draws after the drop, so their textures go when the next frame begins.
    std::vector<std::unique_ptr<Quorin::GLTexture>> m_droppedPreviews;
    // The station finder: its searches by reference position, the report of
    // every station it has listed (downloaded by the download thread), and
    // whether the outdated-program notice was shown for the last download.
    std::map<const glm::vec2*, std::unique_ptr<StationSearch>> m_stationSearches;
    std::map<std::string, std::unique_ptr<StationReport>> m_stationReports;
    bool m_outdatedNoticeShown = false;
    // The button that opened the finder (its corners), which the finder
    // stands beside.
    glm::vec2 m_stationFinderButtonMin{0.0f, 0.0f};
    glm::vec2 m_stationFinderButtonMax{0.0f, 0.0f};

    // The intro's picture sheets being decoded (top row last, ready to upload).
    IntroSheetDecoding m_introSheets;
    // Their upload, a band of frames at a time while the logo animation plays.
    IntroSheetUpload m_introSheetUpload;

    // The simulation driver's loader (state 2) and the song of the playing
    // entry, held so that it stops even when its entry is edited away.
    LoadPhase m_loadPhase = LoadPhase::Choose;
    std::atomic<bool> m_localUpdateLoaded{false}; // completion flag of the Local Update's batch
    std::atomic<bool> m_batchLoaded{false};       // completion flag of the whole batch
    bool m_continueAnyway = false;                // an outdated version was accepted
    std::shared_ptr<Segment> m_measuredUpdate;    // the flavor's Local Update being measured
    std::shared_ptr<Song> m_currentSong;

    // The download thread's hand-over beside members 17 to 20: the flags of
    // the batch under way (download mutex; an abandoned start takes its own
    // back, so that they are never set for a later start), whether a request
    // waits (the bulletin poll then gives up its transfer) and whether nobody
    // waits for the batch under way any more (its transfers are given up,
    // and a data set's long processing stops: DownloadableData::BatchGivenUp).
    std::vector<std::atomic<bool>*> m_batchFlags;
    std::atomic<bool> m_requestWaiting{false};
    std::atomic<bool> m_interruptBatch{false};
    // Whether the download thread is inside a batch, whether that batch asks
    // for capability words, and the count of the batches it took (download
    // mutex), and the signal of a batch's end: an abandoned start waits for
    // the batch it gave up, which may still be processing the start's data
    // sets.
    bool m_batchUnderWay = false;
    bool m_batchMetrics = false;
    uint64_t m_batchesTaken = 0;
    std::condition_variable m_batchEnded;

    // Main loop state.
    FixedTickClock m_clock;
    TimerReader m_timerReader;
    uint64_t m_timerFrequency = 0;
    Sleeper m_sleeper;
    FramePacer m_pacer;
    uint64_t m_rateReadAt = 0;              // timer reading of the last refresh-rate query
    bool m_rateRead = false;
    ShownFrame m_shown;                     // the last frame presented
    bool m_redrawRequested = false;         // see RequestRedraw
    std::string m_saveErrorText;            // shown by the save-failure dialogs
    std::string m_editingError;             // the last error of an editing window, until dismissed
    glm::vec2 m_modalDisplaySize{0.0f};     // the GUI's display size when KeepModalsInWindow last looked
    bool m_vscrollSongSwitched = false;     // the linked song plays for a bulletin scroll
    bool m_introClick = false;              // a click in the intro that no tick has taken yet
    SettingsBackup m_settingsBackup;        // settings files that did not load
    // What the start-up has to tell about an unreadable profile.dat (empty
    // when there is nothing to tell), and whether the configuration window
    // has yet to show it.
    std::string m_profileNotice;
    bool m_profileNoticePending = false;
    Quorin::Audio::OutputMode m_soundOutput;
};
