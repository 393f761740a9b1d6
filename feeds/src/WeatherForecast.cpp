/*
 * Fetches weather forecasts for a position, either alone (extended), with its own download and
 * key, or batched with other forecast data sets into one shared request. InternalUpdate builds and
 * signs the query; for a batch it appends this position to the shared static query and records its
 * place as m_batchIndex. ProcessDownload, called after the transfer ends, takes the reply through
 * SignedReply with the matching key. It then decodes the reply once through the cached ReadPacket
 * and copies out either every node (extended) or the node at m_batchIndex.
 */
#include "feeds/WeatherForecast.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <istream>
#include <memory>
#include <stdexcept>
#include <utility>

#include <cereal/archives/portable_binary.hpp>

#include "feeds/Auth.h"
#include "feeds/Endpoints.h"
#include "feeds/ReplyTexts.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace {

// A batch query grows as "listLatLon=A,B", then "listLatLon=A,B@C,D" when a second position joins.
const char* const QueryStart = "listLatLon=";
// Sent only with the single-position extended query, and signed as part of it.
const char* const ExtendedMarker = "&ef=1";

// Guarded by the download thread: one batch at a time.
std::string s_batchQuery;
// The index the next position joining the batch receives, which is its node's place in the reply.
uint64_t s_batchCounter = 0;

std::string PrintFloat(float value)
{
    char printed[512];
    // The widest float printed by %f, about 46 characters for the largest float, fits the buffer.
    std::snprintf(printed, sizeof(printed), "%f", static_cast<double>(value));
    return printed;
}

// A reply as read by the first data set that takes a period from it. Every
// position of a batch takes its own period from the one reply, so the reply
// is read once: read for each of them, a batch cost its position count times
// the reply. Guarded by the download thread.
struct ReadReply
{
    // The reply read, by its owner: a later reply is never taken for it.
    std::weak_ptr<std::vector<uint8_t>> reply;
    // False when the archive threw; the packet then holds whatever was read before the failure.
    bool decoded = false;
    WeatherForecast::ForecastPacket packet;
};

// The packet read from the reply, its texts cut to their bounds: read now
// unless it is the reply read last.
const ReadReply& ReadPacket(const std::shared_ptr<std::vector<uint8_t>>& reply)
{
    // One cache shared by every forecast; the weak_ptr does not keep an old reply alive.
    static ReadReply read;
    if (IsReplyRead(read.reply, reply))
        return read;
    // Reset first, so a failed read leaves no fields of the previously cached packet.
    read = ReadReply{};
    read.decoded = true;
    try
    {
        // The trailing Auth::DigestSize bytes are not part of the packet and are kept out of the
        // archive.
        membuf buffer(reply->data(), reply->data() + (reply->size() - Auth::DigestSize));
        std::istream stream(&buffer);
        cereal::PortableBinaryInputArchive archive(stream);
        archive(read.packet);
    }
    catch (const std::exception& error)
    {
        LogLine("WeatherForecast::ProcessDownload: %s", error.what());
        read.decoded = false;
    }
    // Texts are bounded even after a failed decode, on whatever nodes were read.
    for (WeatherForecast::ForecastInfoNode& node : read.packet.Nodes)
        node.Info.BoundTexts();
    read.reply = reply;
    return read;
}

} // namespace

// ---------------------------------------------------------------------------
// Periods

void WeatherForecast::ForecastInfo::Print() const
{
    std::cout << "High: " << High << '\n'
              << "Low: " << Low << '\n'
              << "Image: " << Image << '\n'
              << "Forecast: " << Forecast << '\n'
              << "AbrevForecast: " << AbrevForecast << '\n'
              << "Day: " << Day << '\n'
              << "Early90sImage: " << Early90sImage << std::endl;
}

void WeatherForecast::ForecastInfo::BoundTexts()
{
    static const char* const where = "WeatherForecast::ProcessDownload";
    // Each field is paired with its name for the log line written when it is cut.
    const std::pair<std::string*, const char*> fields[] = {
        {&High, "High"},   {&Low, "Low"}, {&Image, "Image"},
        {&Forecast, "Forecast"}, {&AbrevForecast, "AbrevForecast"}, {&Day, "Day"},
        {&Early90sImage, "Early90sImage"},
    };
    for (const auto& [text, field] : fields)
        reply_texts::Bound(*text, where, field);
}

void WeatherForecast::PrintDays() const
{
    for (const ForecastInfo& day : m_days)
        day.Print();
}

// ---------------------------------------------------------------------------
// Shared state

std::string WeatherForecast::BaseAddress()
{
    return DataServerQueryBase();
}

// ---------------------------------------------------------------------------
// Construction

WeatherForecast::WeatherForecast(const glm::vec2* lonLat, bool extended)
    : BatchedCityData(nullptr, lonLat, nullptr, nullptr), m_extended(extended), m_keyBlock(Auth::KeySize)
{
    m_updateInterval = UpdateInterval;
    PrepareBatchTransfer();
}

std::string WeatherForecast::GetName() const
{
    return "Weather forecast";
}

bool WeatherForecast::PositionText(std::string& latitude, std::string& longitude) const
{
    // Without a position, InternalUpdate refuses the request and sets the error text.
    if (m_lonLat == nullptr)
        return false;
    longitude = PrintFloat(m_lonLat->x);
    latitude = PrintFloat(m_lonLat->y);
    NormalizeLatLon(longitude, latitude);
    return true;
}

// ---------------------------------------------------------------------------
// Requests

void WeatherForecast::InternalUpdate()
{
    std::string latitude;
    std::string longitude;
    const bool havePosition = PositionText(latitude, longitude);

    Auth* auth = WeatherForecastAuth;
    if (auth == nullptr)
        throw std::runtime_error("WeatherForecast::InternalUpdate: Authentication ptr was uninitialized!");

    // Cleared before any return, so a refused or failed update shows no stale days.
    m_days.clear();
    if (!havePosition)
    {
        // NotInBatch tells ProcessDownload that this data set has no entry in the reply.
        m_batchIndex = NotInBatch;
        m_errorText = "No position for the forecast";
        return;
    }
    LogLine("WeatherForecast: ext: %u, Lat Lon is %s, %s", static_cast<unsigned>(m_extended), latitude.c_str(),
            longitude.c_str());

    const std::string base = BaseAddress();
    if (m_extended)
    {
        // Index 0 only keeps the node check in ProcessDownload passing; every node becomes a day.
        m_batchIndex = 0;
        const std::string query = QueryStart + latitude + "," + longitude + ExtendedMarker;
        const std::string token = auth->MakeToken(Auth::KindForecasts, query, m_keyBlock);
        std::shared_ptr<WebDownload> download = std::make_shared<WebDownload>();
        download->Download(base + query + "&vtok=" + token, WebDownload::ModeBinary, Auth::DataReplyLimit);
        m_downloads.push_back(download);
        return;
    }

    WebDownload& transfer = BatchTransfer();
    std::string separator = "@";
    const std::string url = BatchURL();
    // Starts a fresh batch: the counter resets and no "@" goes before the first position.
    if (url == base || url.empty() || !BatchUnderWay())
    {
        s_batchQuery = QueryStart;
        s_batchCounter = 0;
        separator.clear();
    }
    LogLine("WeatherForecast: count = %u, url = '%s'", static_cast<unsigned>(s_batchCounter),
            AddressForLog(url).c_str());
    // The third position joining a batch gets index 2.
    m_batchIndex = s_batchCounter;
    ++s_batchCounter;

    s_batchQuery += separator + latitude + "," + longitude;
    // The whole query so far is signed again for each position added, and the URL is replaced. The
    // transfer's URL therefore always carries every position and a token over all of them.
    const std::string token = auth->MakeToken(Auth::KindForecasts, s_batchQuery, BatchKey());
    transfer.SetURL(base + s_batchQuery + "&vtok=" + token);
    transfer.Start(WebDownload::ModeBinary, Auth::DataReplyLimit);
}

void WeatherForecast::ProcessDownload()
{
    // Ends the batch before any early return below.
    EndBatch();
    if (WeatherForecastAuth == nullptr)
        throw std::runtime_error("WeatherForecast::ProcessDownload: Authentication ptr was uninitialized!");
    if (m_extended && m_downloads.empty())
        return;

    downloadAt = Clock::now();
    if (!m_extended && m_batchIndex == NotInBatch)
        return; // no position: refused before the request, its error text stands

    WebDownload& transfer = m_extended ? *m_downloads.back() : BatchTransfer();
    // The key must be the one the request's token was made with.
    const CryptoPP::SecByteBlock& key = m_extended ? m_keyBlock : BatchKey();

    const std::shared_ptr<std::vector<uint8_t>> reply = SignedReply(transfer, key);
    if (!reply)
        return;

    // Every data set of a batch shares the same reply, so only the first of them decodes it.
    const ReadReply& read = ReadPacket(reply);
    const ForecastPacket& packet = read.packet;
    if (!read.decoded || packet.Error)
    {
        m_errorText = "Server unable to get valid data";
        return;
    }
    // An index past the node list means the reply does not cover this position.
    if (packet.Nodes.empty() || m_batchIndex >= packet.Nodes.size())
    {
        m_errorText = "bad forecastinfonode list from server";
        return;
    }

    if (m_extended)
    {
        // An extended forecast takes its expiry from the first node.
        m_expiresAt = packet.Nodes.front().ExpiresAt;
        for (const ForecastInfoNode& node : packet.Nodes)
            m_days.push_back(node.Info);
        m_badData = false;
        return;
    }
    const ForecastInfoNode& node = packet.Nodes[static_cast<size_t>(m_batchIndex)];
    m_expiresAt = node.ExpiresAt;
    m_days.push_back(node.Info);
    m_highFirst = packet.HighFirst;
    m_badData = node.BadData;
}
