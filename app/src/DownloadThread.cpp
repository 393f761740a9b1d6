// The download thread: takes batches of data sets from the main thread,
// starts their updates, pumps their transfers (at most 16 passes) and marks
// each batch complete. While idle and a simulation runs it polls the warning
// bulletins and leaves a warning crawl or a bulletin scroll in the pending
// store for the main loop.
//
// Locks: the download mutex guards the requests (each with its completion
// flag), the flags of the batch under way and the condition variable; it is
// held while idle, but never while a transfer runs: neither a batch's nor
// the bulletin poll's, so that the main thread hands a request over without
// waiting. A request that arrives during the poll interrupts it, as do a
// quit and the end of the simulation. The store mutex guards the pending and
// active crawl and scroll and the locale's two bulletin records.
#include "app/Simulator.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <string>

#include "BulletinPresentations.h"
#include "feeds/WeatherReport.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"

namespace
{

// The time of the next bulletin poll; the first poll is due at once. The
// poll's times and the idle wait are on the steady clock: a wall clock set
// back an hour would otherwise stop the polls for that hour.
std::chrono::steady_clock::time_point g_nextBulletinPoll{};

} // namespace

void Simulator::RequestDownloads(const std::set<DownloadableData*>& data, std::atomic<bool>* flag, bool metrics)
{
    if (data.empty())
    {
        flag->store(true);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_downloadMutex);
        m_requests.push_back(DownloadRequest{data, flag, metrics});
        // A bulletin poll under way gives up its transfer for this.
        m_requestWaiting.store(true);
    }
    m_downloadCondition.notify_one();
}

bool Simulator::CapabilitiesDownloading()
{
    std::lock_guard<std::mutex> lock(m_downloadMutex);
    return (m_batchUnderWay && m_batchMetrics) ||
           std::any_of(m_requests.begin(), m_requests.end(), [](const DownloadRequest& request) {
               return request.metrics;
           });
}

void Simulator::StartDownloadThread()
{
    m_downloadThread = std::thread(&Simulator::DownloadData, this);
}

void Simulator::DownloadData()
{
    try
    {
        std::unique_lock<std::mutex> lock(m_downloadMutex);
        while (!m_quit.load())
        {
            while (!m_quit.load() && m_requests.empty())
            {
                lock.unlock();
                CheckBulletins();
                lock.lock();
                m_downloadCondition.wait_for(lock, IdleWait,
                                             [this] { return m_quit.load() || !m_requests.empty(); });
            }
            if (m_quit.load())
                return;

            // The first request and those after it that ask for observations
            // the same way: a batch sends its observations as one request,
            // answered either with reports or with the station finder's
            // capability words, and each must be read as it was asked for.
            // The others wait for the next batch.
            const bool metrics = m_requests.front().metrics;
            std::set<DownloadableData*> taken;
            auto end = m_requests.begin();
            for (; end != m_requests.end() && end->metrics == metrics; ++end)
            {
                taken.insert(end->data.begin(), end->data.end());
                m_batchFlags.push_back(end->flag);
            }
            m_requests.erase(m_requests.begin(), end);
            // In address order: the set's order.
            std::vector<DownloadableData*> batch(taken.begin(), taken.end());
            m_requestWaiting.store(false);
            m_interruptBatch.store(false);
            m_batchUnderWay = true;
            m_batchMetrics = metrics;
            ++m_batchesTaken;
            lock.unlock();

            // Set here only, for the batch under way.
            WeatherReport::MetricsMode.store(metrics);
            RunDownloadBatch(batch);

            // Flags taken back by an abandoned start are no longer here.
            lock.lock();
            for (std::atomic<bool>* flag : m_batchFlags)
                flag->store(true);
            m_batchFlags.clear();
            m_batchUnderWay = false;
            m_batchEnded.notify_all();
        }
    }
    catch (const std::exception& error)
    {
        {
            // Nobody waits for a batch the thread has left for good.
            std::lock_guard<std::mutex> lock(m_downloadMutex);
            m_batchUnderWay = false;
        }
        m_batchEnded.notify_all();
        StoreThreadException(error, "Download");
    }
}

int Simulator::RunDownloadBatch(std::vector<DownloadableData*> batch)
{
    const std::vector<DownloadableData*> requested = batch;
    for (DownloadableData* data : batch)
        data->Update();

    int passes = 0;
    while (passes < MaxPumpPasses && !m_quit.load() && !batch.empty())
    {
        ++passes;
        WebDownload::Pump([this] { return m_interruptBatch.load(); });
        if (m_quit.load())
            break;
        if (m_interruptBatch.load())
        {
            // Nobody waits for this batch any more (its start was abandoned):
            // what is under way is given up, so that the next request does
            // not wait for servers that may never answer.
            LogLine("DownloadData: batch abandoned with %u data sets left", static_cast<unsigned>(batch.size()));
            WebDownload::CancelAll();
            break;
        }
        for (DownloadableData* data : batch)
        {
            // Given up meanwhile: the main thread waits for the batch's end,
            // which leaves the rest unprocessed, as a cancelled transfer does.
            if (m_interruptBatch.load())
                break;
            data->ProcessDownload();
        }
        const auto finished = std::stable_partition(batch.begin(), batch.end(), [](const DownloadableData* data) {
            return data->m_downloadState == 1;
        });
        LogLine("Removing %u downloads..", static_cast<unsigned>(batch.end() - finished));
        batch.erase(finished, batch.end());
        LogLine("New download list size: %u", static_cast<unsigned>(batch.size()));

        if (passes == MaxPumpPasses)
        {
            // Whatever is left is abandoned in the state its last pass left
            // it in; the batch completes with what arrived.
            std::cerr << "DownloadData: Excessive download loop detected. Aborting." << std::endl;
            for (const DownloadableData* data : batch)
                std::cerr << data->GetName();
            std::cerr.flush();
        }
    }
    // A batch given up (a quit, an abandoned start) did not fail: what it
    // left unfinished was never waited for.
    if (!m_quit.load() && !m_interruptBatch.load())
        LogFailedDownloads(requested, batch);
    return passes;
}

void Simulator::LogFailedDownloads(const std::vector<DownloadableData*>& requested,
                                   const std::vector<DownloadableData*>& unfinished)
{
    // One line per reason, naming every data set that failed for it: an
    // offline run fails dozens of requests for the same one or two reasons.
    std::map<std::string, std::vector<std::string>> failures;
    for (DownloadableData* data : requested)
    {
        std::string reason;
        if (std::find(unfinished.begin(), unfinished.end(), data) != unfinished.end())
            reason = "not finished after " + std::to_string(MaxPumpPasses) + " passes";
        // A data set whose transfers all arrived and that names no error
        // did not fail (the login keeps its flag while it is in use).
        else if (data->IsBadData() && (data->DownloadFailed() || !data->m_errorText.empty()))
            reason = data->m_errorText.empty() ? "no reason given" : data->m_errorText;
        else
            continue;
        std::vector<std::string>& names = failures[reason];
        const std::string name = data->GetName();
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    for (const auto& [reason, names] : failures)
    {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        LogLine("Download failed: %s (%s)", reason.c_str(), list.c_str());
    }
}

void Simulator::CheckBulletins()
{
    if (!m_running.load())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (g_nextBulletinPoll < now)
    {
        NWSBulletinData::ResetUpdate();
        g_nextBulletinPoll = now + BulletinPollSpacing;
    }
    // A quit, the end of the simulation and a request of the main thread
    // each end the poll's transfer within one pump step.
    const auto interrupted = [this] {
        return m_quit.load() || !m_running.load() || m_requestWaiting.load();
    };
    bool done = NWSBulletinData::IsUpdateDone();
    while (!done && !interrupted())
    {
        NWSBulletinData::Update();
        if (WebDownload::AnyActive())
            WebDownload::Pump(interrupted);
        done = NWSBulletinData::IsUpdateDone();
    }
    if (!done)
    {
        // Given up: the transfer must not hold up the batch or the quit, and
        // the next poll asks again.
        NWSBulletinData::AbortUpdate();
        return;
    }
    if (m_quit.load() || !m_running.load())
        return;

    m_bd = NWSBulletinData::GetTopBulletin();
    if (m_bd == nullptr || !m_bd->IsActive())
    {
        // Looked at every few seconds for the whole broadcast: said once
        // until a bulletin becomes active.
        if (!m_noBulletinsLogged)
            LogLine("No active bulletins, aborting.");
        m_noBulletinsLogged = true;
        return;
    }
    m_noBulletinsLogged = false;

    const bool isWarning = m_bd->m_category == NWSBulletinData::CategoryWarning;
    std::shared_ptr<NWSBulletinData> stored;
    {
        // The main thread records the scroll's bulletin when it takes the
        // scroll into play, under this lock.
        std::lock_guard<std::mutex> storeLock(m_storeMutex);
        stored = isWarning ? m_config.m_lastCrawlBulletin : m_config.m_lastScrollBulletin;
    }
    bool higher = true;
    bool notLower = true;
    if (stored != nullptr)
    {
        higher = *m_bd > *stored;
        notLower = *m_bd >= *stored;
        // Whole: the issue time moved up by the type takes more than 32 bits.
        // Said when either changes: every few seconds, it came between the
        // polls' summaries, and neither was counted as a repeat.
        const std::pair<uint64_t, uint64_t> priorities{stored->m_priority, m_bd->m_priority};
        if (priorities != m_prioritiesLogged)
            LogLine("Stored priority: %llu m_bd priority: %llu", static_cast<unsigned long long>(stored->m_priority),
                    static_cast<unsigned long long>(m_bd->m_priority));
        m_prioritiesLogged = priorities;
        if (!(stored->IsActive() && !(*stored > *m_bd)))
        {
            if (!stored->IsActive())
                LogLine("stored bulletin is not active");
            if (higher)
                LogLine("m_bd has higher priority than stored");
        }
    }

    if (isWarning)
    {
        const std::shared_ptr<NWSBulletinData> candidate = notLower ? m_bd : stored;
        std::lock_guard<std::mutex> storeLock(m_storeMutex);
        const NWSBulletinData* shown = m_activeCrawl ? bulletin_presentations::BulletinOf(*m_activeCrawl) : nullptr;
        if (shown != nullptr && !(*shown < *candidate))
        {
            PendNextWarning(*shown);
            return;
        }
        LogLine("Found active bulletin warning crawl, creating warning crawl store..");
        std::shared_ptr<WarningCrawl> crawl =
            bulletin_presentations::MakeWarningCrawl(candidate, m_sound, m_currentSegment);
        if (crawl == nullptr)
            return;
        PendCrawl(std::move(crawl));
        m_config.m_lastCrawlBulletin = candidate;
    }
    else
    {
        if (!higher)
            return;
        std::lock_guard<std::mutex> storeLock(m_storeMutex);
        // One that waits for a statement that has expired meanwhile (while a
        // crawl showed) may never be taken: the scroll shown before outranks
        // it. It holds the store no longer.
        if (m_pendingScroll != nullptr && bulletin_presentations::BulletinOf(*m_pendingScroll)->IsActive())
            return;
        const NWSBulletinData* shown =
            m_activeScroll ? bulletin_presentations::BulletinOf(*m_activeScroll) : nullptr;
        if (shown != nullptr && !(*shown < *m_bd))
            return;
        LogLine("Found active bulletin, creating vscroll store..");
        std::shared_ptr<VerticalBulletinScroll> scroll = bulletin_presentations::MakeBulletinScroll(m_bd);
        if (scroll == nullptr)
            return;
        // Its bulletin is recorded only when the main loop takes it into
        // play: a pending scroll that a new start drops was never shown, and
        // a record made now would refuse the same statement for good.
        if (m_pendingScroll != nullptr)
            m_replacedPresentations.push_back(std::move(m_pendingScroll));
        m_pendingScroll = std::move(scroll);
    }
}

void Simulator::PendCrawl(std::shared_ptr<WarningCrawl> crawl)
{
    if (m_pendingCrawl != nullptr)
        m_replacedPresentations.push_back(std::move(m_pendingCrawl));
    m_pendingCrawl = std::move(crawl);
}

void Simulator::PendNextWarning(const NWSBulletinData& shown)
{
    // The warning that crawls is the highest in force. The next one waits
    // behind it in the store and is taken the tick it ends, while a scroll
    // it suspended stays suspended; were it made only by the poll after the
    // end, the scroll would come back for the seconds in between.
    const std::shared_ptr<NWSBulletinData> next = NWSBulletinData::GetTopWarningBelow(shown);
    if (next == nullptr)
        return;
    // One that waits already for it, or for a higher one, stays.
    if (m_pendingCrawl != nullptr && !(*bulletin_presentations::BulletinOf(*m_pendingCrawl) < *next))
        return;
    LogLine("Found the next warning in force, creating warning crawl store..");
    std::shared_ptr<WarningCrawl> crawl = bulletin_presentations::MakeWarningCrawl(next, m_sound, m_currentSegment);
    if (crawl != nullptr)
        PendCrawl(std::move(crawl));
}
