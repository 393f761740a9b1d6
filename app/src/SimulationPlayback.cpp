// State 3: the running simulation on every tick and frame, and the map
// preview of the map windows.
#include "app/Simulator.h"

#include "foundation/Log.h"

void Simulator::UpdateSimulation(double dt)
{
    m_renderer.m_camera.Update(dt);
}

void Simulator::PreRenderSimulation(double /*t*/)
{
}

void Simulator::DrawSimulation(double /*t*/)
{
}

void Simulator::StartSimulation()
{
    LogLine("Simulator::StartSimulation: this build has no simulation driver");
}

void Simulator::LoadSimulationStep()
{
    m_state = AppState::Configuration;
}

void Simulator::EndSimulation()
{
    LogLine("** END SIMULATION **");
    m_running.store(false);
    {
        // The crawl stays (its beep stops); the scroll ends with the simulation.
        std::lock_guard<std::mutex> lock(m_storeMutex);
        m_activeScroll.reset();
    }
    m_state = AppState::Configuration;
    if (m_currentEntry != nullptr && m_currentEntry->song != nullptr)
        m_currentEntry->song->Stop();
    m_renderer.m_window.ResetTitle();
}

void Simulator::DestroyBulletinPresentations(bool withPending)
{
    // The download thread compares new bulletins with the active ones under
    // this lock, so they are never destroyed while it reads them.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_activeScroll.reset();
    m_activeCrawl.reset();
    if (withPending)
    {
        m_pendingScroll.reset();
        m_pendingCrawl.reset();
    }
}

void Simulator::UpdateMapPreview(double /*dt*/)
{
}

void Simulator::PreRenderMapPreview(double /*t*/)
{
}

void Simulator::DrawMapPreview(double /*t*/)
{
}
