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
    BindGuiAfterFirstFrame();
    FinishStartUpAfterFirstFrame();
    m_renderer.MakeShadersLater();
    Init();
    if (m_state == AppState::InitFailure)
    {
        LogLine("Zephra v4 Public Beta");
        // The failure dialog is the GUI's.
        BindGui();
    }
    else
    {
        // The first intro frame goes up before the renderer's shaders, the
        // GUI and its pictures are made and before the rest of the start-up:
        // the logo animation is all it shows (its first frame is blank, so
        // the frame is the window's clear), the GUI draws nothing before the
        // credits and the configuration window, seconds later, and nothing
        // of the rest is used before the configuration window or the
        // download thread. The shaders, the GUI's binding and pictures go
        // first: the reference databases, which the rest of the start-up
        // takes, are still being read.
        LoadIntroSprite();
        if (!RunPass())
            return;
        m_renderer.MakeShaders();
        BindGui();
        LoadGuiPictures();
        FinishStartUp();
        LogLine("Zephra v4 Public Beta");
        PaceFrame();
    }
    MainLoop();
}
