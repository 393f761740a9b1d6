/*
 * Decides when a piece of downloaded data is due to be fetched again and reports on the transfers
 * that fetch it. The due test weighs the last download time, an expiry time, a bad-data flag and
 * an update interval. Expire and Update reset those fields, and Update then hands over to
 * InternalUpdate. Failure, byte counts, speed and activity are read across every transfer held in
 * m_downloads. A process-wide flag, registered by pointer, lets a whole batch be given up at once.
 */
#include "feeds/DownloadableData.h"

#include "foundation/Log.h"
#include "foundation/SaturatingTime.h"

namespace {

// Expired or bad data is retried no sooner than two minutes after its last download.
constexpr std::chrono::seconds RetryDelay{120};

std::atomic<const std::atomic<bool>*> s_givenUpFlag{nullptr};

} // namespace

// Quitting counts as giving up; with no flag registered, quitting is the only case that does.
bool DownloadableData::BatchGivenUp()
{
    if (WebDownload::IsQuitting())
        return true;
    const std::atomic<bool>* flag = s_givenUpFlag.load();
    return flag != nullptr && flag->load();
}

void DownloadableData::SetGivenUpFlag(const std::atomic<bool>* flag)
{
    s_givenUpFlag.store(flag);
}

bool DownloadableData::IsBadData() const
{
    return m_badData;
}

bool DownloadableData::IsExpired() const
{
    return m_expiresAt < Clock::now();
}

bool DownloadableData::NeedsUpdate() const
{
    return NeedsUpdateAt(Clock::now());
}

bool DownloadableData::NeedsUpdateAt(TimePoint now) const
{
    // A download time in the future, as after the clock was set back, always makes the data due.
    if (downloadAt > now)
        return true;
    // downloadAt may come from a file and lie centuries back: saturate.
    const auto sinceDownload = SaturatingDifference(now, downloadAt);
    if (IsExpired() && !IsBadData() && sinceDownload > RetryDelay)
        return true;
    if (IsBadData() && sinceDownload > RetryDelay)
        return true;
    // Otherwise the data is due once the interval has passed: with a 600 s interval, a download
    // 601 s ago is due.
    return downloadAt < SaturatingSubtract(now, m_updateInterval);
}

bool DownloadableData::DownloadFailed() const
{
    // Having no transfers at all counts as a failure.
    if (m_downloads.empty())
        return true;
    for (const std::shared_ptr<WebDownload>& download : m_downloads)
    {
        if (!download->Succeeded())
            return true;
    }
    return false;
}

const void* DownloadableData::GetDownloadObject() const
{
    return this;
}

bool DownloadableData::GetBytesDownloaded(uint64_t& out) const
{
    out = 0;
    for (const std::shared_ptr<WebDownload>& download : m_downloads)
    {
        uint64_t bytes = 0;
        if (!download->GetBytesReceived(bytes))
            return false;
        out += bytes;
    }
    return true;
}

bool DownloadableData::GetDownloadSpeed(double& out) const
{
    out = 0.0;
    for (const std::shared_ptr<WebDownload>& download : m_downloads)
    {
        double speed = 0.0;
        if (!download->GetSpeed(speed))
            return false;
        // Each speed is divided by 1024, and the sum is averaged over the transfers: speeds of
        // 2048 and 4096 give (2 + 4) / 2 = 3.
        out += speed / 1024.0;
    }
    if (!m_downloads.empty())
        out /= static_cast<double>(m_downloads.size());
    return true;
}

bool DownloadableData::IsDownloading() const
{
    for (const std::shared_ptr<WebDownload>& download : m_downloads)
    {
        if (download->m_receiving)
            return true;
    }
    return false;
}

void DownloadableData::Expire()
{
    const TimePoint now = Clock::now();
    m_expiresAt = now;
    // Backdating the download time by one interval makes the last test in NeedsUpdateAt succeed at
    // any later moment.
    downloadAt = SaturatingSubtract(now, m_updateInterval);
    m_badData = true;
}

void DownloadableData::Update()
{
    // The expiry moves to the clock's epoch and the data is marked bad before InternalUpdate runs,
    // and the old transfers are released.
    m_expiresAt = TimePoint{};
    m_downloadState = 0;
    m_badData = true;
    m_downloads.clear();
    InternalUpdate();
}

void DownloadableData::PrintDebug() const
{
    LogLine("m_badData: %u downloadAt: %s", static_cast<unsigned>(m_badData),
            DateTime(downloadAt).ToString().c_str());
    LogLine("m_expiresAt: %s", DateTime(m_expiresAt).ToString().c_str());
}
