// Construction, Run and shutdown of the Simulator.
#include "app/Simulator.h"

#include "app/FileDialog.h"

#include "PresentationLink.h"
#include "feeds/RadarData.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"
#include "segments/RadarPreview.h"
#include "segments/RegionalPreview.h"

Simulator::Simulator(const std::string& exeDirectory, const std::string& exePath,
                     const std::string& profileDirectory, const std::string& radarCacheDirectory,
                     Quorin::Audio::OutputMode soundOutput)
    : m_sound(soundOutput),
      m_exeDirectory(exeDirectory),
      m_exePath(exePath),
      m_radarCacheDirectory(radarCacheDirectory),
      m_profileDirectory(profileDirectory),
      m_soundOutput(soundOutput)
{
    m_regionalPreview = std::make_unique<RegionalPreview>();
    m_radarPreview = std::make_unique<RadarPreview>();
    m_currentPosition = m_activeSegments.end();
    presentation_link::PointSegmentsAt(m_config, m_profile);
    presentation_link::PreparePrototypes();
    WebDownload::SetQuitFlag(&m_quit);
    DownloadableData::SetGivenUpFlag(&m_interruptBatch);
}

Simulator::~Simulator()
{
    StopWatchingDisplayConnection();
    if (m_guiBound)
        ShutDownGuiBinding();
    m_quit.store(true);
    if (m_downloadThread.joinable())
    {
        m_downloadCondition.notify_one();
        m_downloadThread.join();
    }
    if (m_shapeLoader.joinable())
        m_shapeLoader.join();
    StopDirectoryListing();

    // The GPU resources of other libraries go while the context still lives.
    if (WindowHandle() != nullptr)
    {
        RadarData::ClearMapTiles();
        presentation_link::ReleaseStatics();
    }

    // Nothing process-wide may keep pointing into this object.
    presentation_link::PointSegmentsAt(nullptr, nullptr);
    presentation_link::ForgetFlavor(m_idleFlavor.get());
    // What the last simulation pointed at: its flavor (the line's flavor and
    // the radar's step times) and its song (the narration settings).
    presentation_link::ForgetFlavor(m_currentFlavor.get());
    presentation_link::SetRadarTimings(nullptr);
    presentation_link::SetNarrationSettings(nullptr);
    presentation_link::SetSegmentAudio(nullptr);
    WebDownload::SetQuitFlag(nullptr);
    DownloadableData::SetGivenUpFlag(nullptr);
    if (WeatherReportAuth == &m_auth)
        PublishAuth(nullptr);
    if (Song::Engine == &m_sound)
        Song::Engine = nullptr;
    if (RadarData::DBZ_Hide == &m_profile.m_dbzHide)
        RadarData::DBZ_Hide = nullptr;
    NWSBulletinData::SetLocation(nullptr, nullptr, nullptr, nullptr);
}

void Simulator::Run()
{
    LogLine("Initializing Ulmaris graphics engine (Quorin)...");
    if (!StartToFirstFrame())
        return;
    StartAfterFirstFrame();
    PaceFrame();
    MainLoop();
}

bool Simulator::StartToFirstFrame()
{
    // The first intro frame goes up as soon as the window shows: it is the
    // intro's white (the logo animation's first frame is blank and the
    // overlay clear), so it needs none of the archive, which is still being
    // checked, nor the renderer's shaders, the GUI (which draws nothing
    // before the credits and the configuration window, seconds later) or
    // the rest of the start-up, which nothing uses before the configuration
    // window or the download thread.
    BindGuiAfterFirstFrame();
    FinishStartUpAfterFirstFrame();
    m_renderer.MakeShadersLater();
    Init();
    return RunPass();
}

void Simulator::StartAfterFirstFrame()
{
    // The shaders and the GUI's binding first: the archive's check and the
    // intro's sheets may still be under way on their workers.
    m_renderer.MakeShaders();
    const bool opened = TakeArchive();
    // The failure dialog is the GUI's too.
    BindGui();
    if (opened)
    {
        LoadIntroSprite();
        LoadGuiPictures();
        FinishStartUp();
    }
    LogLine("Zephra v4 Public Beta");
    // The logo animation begins now, at its first frame, however long the
    // start-up took since the first pass.
    m_clock.Rebase(ReadTimer());
}
