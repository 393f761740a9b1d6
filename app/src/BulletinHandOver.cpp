// The warning crawl and the bulletin scroll on the main thread: taking them
// from the download thread's pending store, running them on the tick and
// drawing them over the running segment. The main thread only tries the
// store mutex during a tick, so a frame never waits while the download
// thread builds a crawl or a scroll.
//
// The two presentations are not part of this build yet: nothing is ever
// pending, so nothing shows and the segments always may advance.
#include "app/Simulator.h"

void Simulator::TakePendingCrawl()
{
}

bool Simulator::CrawlShowing() const
{
    return false;
}

void Simulator::CutToWarningFlavorIfDue()
{
}

void Simulator::UpdateActiveCrawl(double /*dt*/)
{
}

bool Simulator::UpdateBulletinScroll(double /*dt*/)
{
    return true;
}

bool Simulator::ScrollAllowsAdvance() const
{
    return true;
}

bool Simulator::ScrollRunning() const
{
    return false;
}

void Simulator::PreRenderBulletin(double /*t*/)
{
}

void Simulator::DrawBulletin(double /*t*/)
{
}

void Simulator::EndBulletinScroll()
{
    // Under the store mutex: the download thread reads the active scroll.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    m_activeScroll.reset();
}

void Simulator::StopCrawlBeep()
{
}
