// The warning crawl and the bulletin scroll on the main thread: taking them
// from the download thread's pending store, running them on the tick and
// drawing them over the running segment. The main thread only tries the
// store mutex during a tick, so a frame never waits while the download
// thread builds a crawl or a scroll.
#include "app/Simulator.h"

#include <iterator>

#include "PresentationLink.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/VerticalBulletinScroll.h"
#include "presentation/WarningCrawl.h"

namespace
{

// The warning cut happens while the first or the second segment plays.
constexpr long LastCutPosition = 1;

} // namespace

void Simulator::DropReplacedPresentations()
{
    std::vector<std::shared_ptr<void>> replaced;
    {
        std::unique_lock<std::mutex> lock(m_storeMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        replaced.swap(m_replacedPresentations);
    }
    // They go as this returns, on the main thread, the store already free.
}

void Simulator::TakePendingCrawl()
{
    std::unique_lock<std::mutex> lock(m_storeMutex, std::try_to_lock);
    if (!lock.owns_lock() || m_pendingCrawl == nullptr)
        return;
    if (m_activeCrawl != nullptr && !(m_activeCrawl->GetBulletin() < m_pendingCrawl->GetBulletin()))
        return;
    LogLine("Obtained lock on warn crawl store, moving to render and initializing...");
    // What the old crawl's beep lowered must not stay lowered under the new one.
    if (m_activeCrawl != nullptr)
        m_activeCrawl->RestoreVolumes();
    m_activeCrawl = std::move(m_pendingCrawl);
    // Shown now: the next warning in force waited behind the one before it
    // and was not recorded when it was made.
    m_config.m_lastCrawlBulletin = m_activeCrawl->m_bulletin;
    m_activeCrawl->m_currentSong = [this] { return m_currentSong; };
    m_activeCrawl->Init(m_renderer, false);
    m_radarMode = m_currentSegment != nullptr && presentation_link::IsRadarSegment(*m_currentSegment);
}

bool Simulator::CrawlShowing() const
{
    // A warning of nothing but blanks crawls nothing: it neither takes the
    // screen from a statement's scroll nor cuts the flavor short. Its line
    // feeds are spaces in the crawl's line.
    return m_activeCrawl != nullptr && m_activeCrawl->IsActive() &&
           !IsBlank(m_activeCrawl->GetText());
}

void Simulator::CutToWarningFlavorIfDue()
{
    if (m_warningCut || m_currentFlavor == nullptr || m_currentPosition == m_activeSegments.end())
        return;
    if (!m_currentFlavor->IsWarningFlavorEnabled(static_cast<int>(m_layoutIndex)))
        return;
    if (std::distance(m_activeSegments.begin(), m_currentPosition) > LastCutPosition)
        return;
    LogLine("Cutting to warning flavor...");
    CutToWarningFlavor();
    m_warningCut = true;
}

void Simulator::UpdateActiveCrawl(double dt)
{
    m_activeCrawl->SetRadarMode(m_radarMode);
    m_activeCrawl->Update(dt);
}

bool Simulator::UpdateBulletinScroll(double dt)
{
    // The crawl's bulletin is over: whatever its last beep lowered comes back.
    if (m_activeCrawl != nullptr)
        m_activeCrawl->RestoreVolumes();

    TakePendingScroll();
    if (m_activeScroll == nullptr)
        return true;
    // A scroll that a crawl interrupted comes back where its text was.
    if (m_activeScroll->IsSuspended())
        m_activeScroll->Resume(m_currentSegment.get());
    if (!m_activeScroll->IsFinished())
    {
        m_activeScroll->Update(dt);
        m_activeScroll->UpdateShared(dt);
        const Song* song = m_currentSong.get();
        m_vscrollSongSwitched = song != nullptr && song->m_linked != nullptr && song->m_linked->IsPlaying();
        return false;
    }
    SwitchBackFromLinkedSong();
    return true;
}

void Simulator::SwitchBackFromLinkedSong()
{
    // The scroll switched to the linked song but never switches back itself.
    if (!m_vscrollSongSwitched)
        return;
    m_vscrollSongSwitched = false;
    if (m_currentSong != nullptr)
        m_currentSong->SwitchToLinked(false);
}

void Simulator::SuspendBulletinScroll()
{
    if (!ScrollRunning())
        return;
    m_activeScroll->Suspend();
    // The crawl's beep lowers the music that plays without a scroll.
    SwitchBackFromLinkedSong();
}

void Simulator::TakePendingScroll()
{
    std::unique_lock<std::mutex> lock(m_storeMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // A suspended scroll has already put the screen back: a newer one takes
    // over as if none were running, with its own intro.
    const bool running = ScrollRunning();
    if (m_pendingScroll == nullptr ||
        (m_activeScroll != nullptr && !m_activeScroll->BulletinLess(*m_pendingScroll)))
        return;
    LogLine("Obtained lock on vscrollstore, moving to render and initializing...");
    // The replacement puts back what was there before the first scroll began.
    if (running)
        m_pendingScroll->CopySavedState(*m_activeScroll);
    m_activeScroll = std::move(m_pendingScroll);
    // Shown now: later polls compare new statements with this one.
    m_config.m_lastScrollBulletin = m_activeScroll->m_bulletin;
    m_activeScroll->Begin(m_renderer, m_currentSong, m_currentSegment);
    if (running)
        m_activeScroll->StartScrolling();
}

bool Simulator::ScrollAllowsAdvance() const
{
    // A scroll that finished before it began to scroll (an empty bulletin,
    // one ended early) must not hold the segments forever; nor may one whose
    // intro a warning crawl interrupted: it is not updated while the crawl
    // shows, so it would never reach its scrolling state.
    return m_activeScroll == nullptr || m_activeScroll->m_scrolling || m_activeScroll->IsFinished() ||
           m_activeScroll->IsSuspended() || CrawlShowing();
}

bool Simulator::ScrollRunning() const
{
    return m_activeScroll != nullptr && !m_activeScroll->IsFinished() && !m_activeScroll->IsSuspended();
}

void Simulator::PreRenderBulletin(double t)
{
    if (CrawlShowing())
        m_activeCrawl->PreRender(m_renderer, t);
    else if (ScrollRunning())
        m_activeScroll->PreRender(m_renderer, t);
}

void Simulator::DrawBulletin(double t)
{
    if (CrawlShowing())
        m_activeCrawl->Draw(m_renderer, t);
    else if (ScrollRunning())
        m_activeScroll->Draw(m_renderer, t);
}

void Simulator::EndBulletinScroll()
{
    // Under the store mutex: the download thread reads the active scroll.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    if (m_activeScroll != nullptr)
        m_activeScroll->EndIt();
    m_activeScroll.reset();
    SwitchBackFromLinkedSong();
}

void Simulator::StopCrawlBeep()
{
    if (m_activeCrawl != nullptr)
        m_activeCrawl->StopBeep();
}
