// State 3: the running simulation on every tick and frame, and the map
// preview that the map windows show (states 7 and 8).
#include "app/Simulator.h"

#include "FreedMemory.h"
#include "PresentationLink.h"
#include "foundation/Log.h"
#include "presentation/Segment.h"
#include "presentation/WarningCrawl.h"

void Simulator::UpdateSimulation(double dt)
{
    m_renderer.m_camera.Update(dt);
    DropReplacedPresentations();
    TakePendingCrawl();
    bool segmentsMayAdvance = true;
    if (CrawlShowing())
    {
        // Under the crawl the screens look and sound as without a scroll.
        SuspendBulletinScroll();
        CutToWarningFlavorIfDue();
        UpdateActiveCrawl(dt);
    }
    else
    {
        segmentsMayAdvance = UpdateBulletinScroll(dt);
    }
    AdvanceSegments(dt, segmentsMayAdvance);
    // The crawl drawn over a screen that came with this tick has its colours
    // already: the next tick's would leave one frame in the other ones.
    if (CrawlShowing())
        m_activeCrawl->SetRadarMode(m_radarMode);
}

void Simulator::AdvanceSegments(double dt, bool segmentsMayAdvance)
{
    if (m_currentSegment == nullptr)
        return;
    if (!m_currentSegment->IsDone() || !ScrollAllowsAdvance())
    {
        m_currentSegment->Update(dt);
        if (segmentsMayAdvance)
            m_currentSegment->UpdateShared(dt);
        return;
    }

    m_currentSegment->StopNarration();
    if (m_currentPosition != m_activeSegments.end())
    {
        const bool hasNext = std::next(m_currentPosition) != m_activeSegments.end();
        if (!hasNext && m_currentSong != nullptr)
            m_currentSong->Stop();
        // The last segment waits under a running bulletin scroll.
        if (hasNext || segmentsMayAdvance)
        {
            LogLine("incrementing to next segment");
            const double overrun = m_currentSegment->GetOverrun();
            ++m_currentPosition;
            if (hasNext)
            {
                m_currentSegment = *m_currentPosition;
                ReturnFreedMemory();
                m_radarMode = presentation_link::IsRadarSegment(*m_currentSegment);
                m_currentSegment->Update(overrun + dt);
                m_currentSegment->UpdateShared(dt);
            }
        }
    }
    if (m_currentPosition == m_activeSegments.end())
    {
        m_currentSegment.reset();
        if (segmentsMayAdvance)
        {
            EndSimulation();
            if (m_profile.m_loopContinuously != 0)
                StartSimulation();
        }
    }
}

namespace
{

// The passes of a segment into textures, before the frame target's pass.
void PreRenderSegment(Segment* segment, Quorin::RenderManager& renderer, double t)
{
    if (segment == nullptr)
        return;
    segment->PreRender(renderer, t);
    segment->RenderText(renderer);
    segment->EndRenderText(renderer);
    segment->PreRenderStillLayers(renderer);
}

} // namespace

void Simulator::PreRenderSimulation(double t)
{
    PreRenderBulletin(t);
    PreRenderSegment(m_currentSegment.get(), m_renderer, t);
}

void Simulator::DrawSimulation(double t)
{
    if (CrawlShowing())
    {
        if (m_currentSegment != nullptr)
            m_currentSegment->Draw(m_renderer, t);
        DrawBulletin(t);
    }
    else if (ScrollRunning())
    {
        // The scroll draws the running segment itself.
        DrawBulletin(t);
    }
    else if (m_currentSegment != nullptr)
    {
        m_currentSegment->Draw(m_renderer, t);
    }
}

void Simulator::DestroyBulletinPresentations(bool withPending)
{
    // The download thread compares new bulletins with the active ones under
    // this lock, so they are never destroyed while it reads them.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_activeScroll.reset();
    m_activeCrawl.reset();
    m_replacedPresentations.clear();
    if (withPending)
    {
        m_pendingScroll.reset();
        m_pendingCrawl.reset();
    }
}

void Simulator::UpdateMapPreview(double dt)
{
    if (m_mapPreview != nullptr)
        m_mapPreview->Update(dt);
}

void Simulator::PreRenderMapPreview(double t)
{
    PreRenderSegment(m_mapPreview, m_renderer, t);
}

void Simulator::DrawMapPreview(double t)
{
    if (m_mapPreview != nullptr)
        m_mapPreview->Draw(m_renderer, t);
}
