// The simulation driver: one presentation of one flavor. A start picks the
// season of today, a playlist entry of it (the one marked to play next, or a
// weighted choice), the entry's flavor and the layout that the Local
// Update's page count calls for; clones the layout's segments into the
// active list, hands the data they need to the download thread with the
// data-server login, waits for it, checks the server's data version,
// initialises the segments and begins. Main thread only: the loader runs
// one phase per frame in state 2 and polls the download thread's completion
// flags on later frames.
#include "app/Simulator.h"

#include <iterator>

#include "FreedMemory.h"
#include "PresentationLink.h"
#include "app/PlaylistChoice.h"
#include "app/WarningCut.h"
#include "feeds/RadarData.h"
#include "feeds/Version.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/LocaleClock.h"
#include "presentation/Segment.h"
#include "presentation/WarningCrawl.h"
#include "segments/LocalUpdate.h"
#include "segments/RadarSegment.h"
#include "segments/RegionalPreview.h"

namespace
{

// What a layout without playable segments shows instead.
constexpr double FallbackSeconds = 12.0;

// A clone of the flavor's segment, with its duration and narration: every
// run starts from the constructor's state.
std::shared_ptr<Segment> CloneForShowing(Segment& segment)
{
    std::shared_ptr<Segment> clone = segment.CreateNewDerived();
    *clone = segment;
    return clone;
}

LocalUpdate* AsLocalUpdate(const std::shared_ptr<Segment>& segment)
{
    return dynamic_cast<LocalUpdate*>(segment.get());
}

} // namespace

void Simulator::StartSimulation()
{
    m_activeSegments.clear();
    m_currentPosition = m_activeSegments.end();
    for (const std::shared_ptr<RadarData>& radar : {m_config.m_currentRadar, m_config.m_localRadar})
        if (radar != nullptr)
        {
            radar->ReleaseFrameTextures();
            radar->ReleaseTileCache();
        }
    // What only the configuration windows show is made again when they
    // show it: the broadcast does not carry it along.
    m_regionalPreview->ReleaseTileCache();
    // The map centre window's whole tiles: the broadcast's radar loads only
    // the parts its view shows.
    RadarData::ClearMapTiles();
    DropAllSegmentPreviews();
    m_state = AppState::LoadingSimulation;
    for (const std::shared_ptr<CityRegional>& city : m_config.m_regionalCities)
    {
        if (city == nullptr)
            continue;
        LogLine("%s", city->GetName().c_str());
        city->m_report.PrintDebug();
        city->m_forecast.PrintDebug();
    }
    // What the window played must not sound over the broadcast.
    EndPreviews();
    LoadSimulationStep(true);
}

void Simulator::EndPreviews()
{
    if (m_previewSong != nullptr)
    {
        m_previewSong->Stop();
        m_previewSong.reset();
    }
    m_narrationPreview.reset();
}

void Simulator::LoadSimulationStep(bool reset)
{
    if (reset)
    {
        m_loadPhase = LoadPhase::Choose;
        m_localUpdateLoaded.store(false);
        m_batchLoaded.store(false);
        m_continueAnyway = false;
        m_measuredUpdate.reset();
        // The line reads its flavor by plain pointer: it keeps one that
        // cannot go away while the next flavor is chosen.
        presentation_link::UseIdleFlavor(m_idleFlavor);
        m_currentFlavor.reset();
        m_currentSegment.reset();
        {
            // The download thread may be placing a new crawl or scroll now.
            std::lock_guard<std::mutex> lock(m_storeMutex);
            m_activeScroll.reset();
            m_pendingScroll.reset();
            m_pendingCrawl.reset();
            m_replacedPresentations.clear();
            m_warningCut = false;
            m_radarMode = false;
        }
        m_layoutIndex = 0;
    }

    switch (m_loadPhase)
    {
    case LoadPhase::Choose:
        if (TakePlaylistEntry())
            MeasureLocalUpdate();
        break;
    case LoadPhase::NoEntry:
        NoPlaylistEntryDialog();
        break;
    case LoadPhase::NoFlavor:
        NoFlavorDialog();
        break;
    case LoadPhase::OutdatedProgram:
        OutdatedProgramDialog();
        break;
    case LoadPhase::WaitLocalUpdate:
        if (m_localUpdateLoaded.load() && m_measuredUpdate != nullptr)
        {
            m_measuredUpdate->Init(m_renderer, false);
            m_layoutIndex = AsLocalUpdate(m_measuredUpdate)->m_pageCount;
            m_loadPhase = LoadPhase::BuildAndRequest;
        }
        break;
    case LoadPhase::BuildAndRequest:
        BuildActiveSegments();
        RequestSimulationData();
        m_loadPhase = LoadPhase::WaitDownloads;
        break;
    case LoadPhase::WaitDownloads:
        if (m_batchLoaded.load())
        {
            LogLine("Loading done!");
            if (WindowHandle() != nullptr)
                m_renderer.SwitchToMainContext();
            presentation_link::SetSegmentAudio(&m_sound);
            if (m_auth.IsVersionSupported(GetVersion()))
                BeginSimulation(true);
            else if (m_continueAnyway)
                BeginSimulation(false);
            else
                m_loadPhase = LoadPhase::OutdatedProgram;
        }
        break;
    }
}

bool Simulator::TakePlaylistEntry()
{
    if (m_playNextEntry)
    {
        // Played once, without touching any play counter.
        m_currentEntry = m_playNextEntry;
        m_playNextEntry.Reset();
    }
    else
    {
        m_currentEntry.Reset();
        // The season of the date the clock on screen shows, which the
        // machine's own zone may have passed or not reached yet.
        const DateTime today = LocaleNow();
        Season* season = m_profile.GetCurrentSeason(today.month, today.day);
        std::shared_ptr<Season> owner;
        for (const std::shared_ptr<Season>& candidate : m_profile.m_seasons)
            if (candidate.get() == season)
                owner = candidate;
        if (owner == nullptr || owner->m_playlist.empty())
        {
            m_loadPhase = LoadPhase::NoEntry;
            return false;
        }
        m_currentEntry = PlaylistEntryRef(owner, ChoosePlaylistEntry(owner->m_playlist, m_random));
    }
    Season::PlaylistEntry* entry = m_currentEntry.Get();
    LogLine("Got a playlist entry %p", static_cast<void*>(entry));
    LogLine("Attempting to get flavor ptr");
    if (entry == nullptr)
    {
        m_loadPhase = LoadPhase::NoEntry;
        return false;
    }
    if (entry->flavor == nullptr)
    {
        LogLine("There is no flavor assigned to the playlist entry!");
        m_loadPhase = LoadPhase::NoFlavor;
        return false;
    }
    LogLine("there's an assigned flavor");
    m_currentFlavor = entry->flavor;
    LogLine("Got flavor ptr");
    return true;
}

void Simulator::MeasureLocalUpdate()
{
    LogLine("Attempting to find the local update in the segments list");
    m_loadPhase = LoadPhase::BuildAndRequest;
    for (const std::shared_ptr<Segment>& segment : m_currentFlavor->m_layouts[0])
    {
        if (AsLocalUpdate(segment) == nullptr)
            continue;
        LogLine("Theres a local update in the segments list");
        m_measuredUpdate = segment;
        DataSetCollection data;
        segment->CollectData(data);
        // Only those that are due: the nowcast is due at nearly every start
        // (a zone without one answers 404), and the line's data sets that
        // come with it keep their own intervals.
        DataSetCollection due;
        for (DownloadableData* set : data)
            if (set != nullptr && set->NeedsUpdate())
                due.insert(set);
        if (!due.empty())
        {
            RequestDownloads(due, &m_localUpdateLoaded);
            m_loadPhase = LoadPhase::WaitLocalUpdate;
            return;
        }
        segment->Init(m_renderer, false);
        m_layoutIndex = AsLocalUpdate(segment)->m_pageCount;
        return;
    }
}

void Simulator::BuildActiveSegments()
{
    // A page count past the last layout plays the last one.
    if (m_layoutIndex >= Flavor::LayoutCount)
        m_layoutIndex = Flavor::LayoutCount - 1;
    const int layout = static_cast<int>(m_layoutIndex);
    presentation_link::PlayFlavorLayout(layout, m_currentFlavor.get());
    for (const std::shared_ptr<Segment>& segment : m_currentFlavor->m_layouts[m_layoutIndex])
    {
        // Layout 0's Local Update only measures the nowcast.
        if (segment == nullptr || (m_layoutIndex == 0 && AsLocalUpdate(segment) != nullptr))
            continue;
        m_activeSegments.push_back(CloneForShowing(*segment));
    }
    if (m_activeSegments.empty())
    {
        std::shared_ptr<Segment> fallback = presentation_link::NewCurrentConditions();
        fallback->m_duration = FallbackSeconds;
        m_activeSegments.push_back(fallback);
    }
    presentation_link::SetRadarTimings(&m_currentFlavor->m_radarTimes[m_layoutIndex]);
    PointRadarMapsAtHome();
}

void Simulator::RequestSimulationData()
{
    LogLine("constructing the download list...");
    DataSetCollection requests;
    requests.insert(&m_auth); // every start logs in again
    for (const std::shared_ptr<Segment>& segment : m_activeSegments)
    {
        DataSetCollection data;
        segment->CollectData(data);
        for (DownloadableData* set : data)
            if (set != nullptr && set->NeedsUpdate())
                requests.insert(set);
    }
    RequestDownloads(requests, &m_batchLoaded);
}

void Simulator::BeginSimulation(bool running)
{
    if (m_activeSegments.empty())
    {
        m_state = AppState::Configuration;
        return;
    }
    const Season::PlaylistEntry* entry = m_currentEntry.Get();
    m_currentSong = entry != nullptr ? entry->song : nullptr;
    presentation_link::SetNarrationSettings(m_currentSong.get());

    LogLine("Initializing segments...");
    for (const std::shared_ptr<Segment>& segment : m_activeSegments)
    {
        LogLine("initialize %s", segment->GetName().c_str());
        segment->Init(m_renderer, false);
    }
    m_currentPosition = m_activeSegments.begin();
    m_state = AppState::SimulationRunning;
    m_currentSegment = *m_currentPosition;
    if (m_currentSong != nullptr)
        m_currentSong->Play();
    m_radarMode = presentation_link::IsRadarSegment(*m_currentSegment);
    // A crawl that outlasted the last run is drawn in this pass, before the
    // first tick gives it the colours of the screen under it.
    if (m_activeCrawl != nullptr)
        m_activeCrawl->SetRadarMode(m_radarMode);
    if (m_currentFlavor != nullptr)
        m_renderer.m_window.SetTitleSuffix(std::string("- ") + m_currentFlavor->m_name + " flavor");
    m_running.store(running);
    ReturnFreedMemory();
    LogLine("** BEGIN SIMULATION **");
}

void Simulator::EndSimulation()
{
    LogLine("** END SIMULATION **");
    m_running.store(false);
    EndBulletinScroll();
    StopCrawlBeep();
    if (m_currentSegment != nullptr)
        m_currentSegment->StopNarration();
    m_state = AppState::Configuration;
    if (m_currentSong != nullptr)
    {
        // Its file and decoder go too, as those of every song at rest: the
        // next start that plays it opens it again.
        m_currentSong->Stop();
        m_currentSong->UnloadSounds();
    }
    m_renderer.m_window.ResetTitle();
}

void Simulator::AbandonStart()
{
    LogLine("** START ABANDONED **");
    {
        std::unique_lock<std::mutex> lock(m_downloadMutex);
        const auto ours = [this](const std::atomic<bool>* flag) {
            return flag == &m_localUpdateLoaded || flag == &m_batchLoaded;
        };
        // Taken back, so that a batch finishing late never marks the next
        // start's batch complete. Only the start's own requests go: those of
        // the station finder still wait for their batch.
        std::erase_if(m_requests, [&](const DownloadRequest& request) { return ours(request.flag); });
        std::erase_if(m_batchFlags, ours);
        if (m_requests.empty())
            m_requestWaiting.store(false);
        if (m_batchFlags.empty())
        {
            m_interruptBatch.store(true);
            // The batch given up may be inside a data set of this start, which
            // the configuration window and the next start read and change:
            // none is touched before the batch has ended. That is soon: its
            // transfers are cancelled and its other data sets left alone.
            const uint64_t abandoned = m_batchesTaken;
            m_batchEnded.wait(lock, [&] { return !m_batchUnderWay || m_batchesTaken != abandoned; });
        }
    }
    m_loadPhase = LoadPhase::Choose;
    m_measuredUpdate.reset();
    m_activeSegments.clear();
    m_currentPosition = m_activeSegments.end();
    m_state = AppState::Configuration;
}

void Simulator::CutToWarningFlavor()
{
    const size_t current =
        m_currentPosition == m_activeSegments.end()
            ? m_activeSegments.size()
            : static_cast<size_t>(std::distance(m_activeSegments.begin(), m_currentPosition));
    const std::optional<size_t> index = CutToWarningLayout(m_activeSegments, current);
    if (!index)
        return;
    m_currentPosition = std::next(m_activeSegments.begin(), static_cast<std::ptrdiff_t>(*index));
    m_currentSegment = *m_currentPosition;
}

void Simulator::PointRadarMapsAtHome()
{
    for (const std::shared_ptr<RadarData>& radar : {m_config.m_currentRadar, m_config.m_localRadar})
    {
        if (radar == nullptr)
            continue;
        radar->m_loc = &m_config.m_home.m_longLat;
        radar->m_offset = &m_config.m_radarMapOffset;
    }
}
