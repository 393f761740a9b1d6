#include "feeds/WeatherReport.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <cereal/archives/portable_binary.hpp>

#include "feeds/Auth.h"
#include "feeds/Endpoints.h"
#include "feeds/LocationCodes.h"
#include "feeds/ReplyTexts.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

std::atomic<bool> WeatherReport::MetricsMode{false};

namespace {

const char* const MetricsMarker = "&metarMetrics=1";
const char* const BodyStart = "metarList=";

// Guarded by the download thread: one batch at a time.
uint64_t s_batchCounter = 0;
// Whether the current batch asked for flag words (the marker it was signed with).
bool s_batchMetrics = false;

int32_t RoundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

double ToFahrenheit(double celsius)
{
    return 9.0 * celsius / 5.0 + 32.0;
}

// Reads the list that a reply body holds: false, with the error text set,
// when it cannot be read.
template <class Element>
bool ReadReplyList(const uint8_t* begin, const uint8_t* end, std::vector<Element>& list, std::string& errorText)
{
    try
    {
        membuf buffer(begin, end);
        std::istream stream(&buffer);
        cereal::PortableBinaryInputArchive archive(stream);
        archive_reading::LoadList(archive, list);
    }
    catch (const std::exception& error)
    {
        errorText = std::string("Could not deserialize bytes from server: ") + error.what();
        return false;
    }
    return true;
}

// A batch's reply as read by the first of its data sets. Every data set of
// the batch takes its own entry from the one reply, so the reply is read
// once: read for each of them, a batch cost its station count times the
// reply, seconds for a few hundred stations and a reply of megabytes.
// Guarded by the download thread.
struct ReadBatch
{
    // The reply read, by its owner: a later reply is never taken for it.
    std::weak_ptr<std::vector<uint8_t>> reply;
    bool metrics = false;
    bool read = false;
    std::string errorText;
    std::vector<uint16_t> words;
    std::vector<WeatherReport> reports;
};

ReadBatch& LastBatch()
{
    static ReadBatch batch;
    return batch;
}

// The batch read from the reply: read now unless it is the reply read last.
const ReadBatch& ReadBatchReply(const std::shared_ptr<std::vector<uint8_t>>& reply, bool metrics)
{
    ReadBatch& batch = LastBatch();
    const bool same = IsReplyRead(batch.reply, reply);
    if (same && batch.metrics == metrics)
        return batch;
    batch = ReadBatch{};
    const uint8_t* begin = reply->data();
    const uint8_t* end = begin + (reply->size() - Auth::DigestSize);
    batch.read = metrics ? ReadReplyList(begin, end, batch.words, batch.errorText)
                         : ReadReplyList(begin, end, batch.reports, batch.errorText);
    batch.reply = reply;
    batch.metrics = metrics;
    return batch;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared state

std::string WeatherReport::BaseAddress()
{
    return DataServerTokenBase();
}

// ---------------------------------------------------------------------------
// Construction

WeatherReport::WeatherReport()
{
    InitialValues();
}

WeatherReport::WeatherReport(const std::string* stationId)
    : BatchedCityData(stationId, nullptr, nullptr, nullptr)
{
    InitialValues();
}

void WeatherReport::InitialValues()
{
    m_updateInterval = UpdateInterval;
    PrepareBatchTransfer();
}

std::string WeatherReport::GetName() const
{
    return "METAR for " + (m_stationId != nullptr ? *m_stationId : std::string());
}

// ---------------------------------------------------------------------------
// The batch request

void WeatherReport::InternalUpdate()
{
    Auth* auth = WeatherReportAuth;
    if (auth == nullptr)
        throw std::runtime_error("WeatherReport::InternalUpdate: Authentication ptr is null!");

    m_stationFlags = 0;
    m_noData = 0;
    // The identifier goes into the request body: refuse anything that is not
    // a station identifier, and stay out of the batch.
    if (m_stationId == nullptr || !location_codes::IsStationId(*m_stationId))
    {
        m_batchIndex = NotInBatch;
        m_errorText = "Invalid station identifier";
        LogLine("WeatherReport::InternalUpdate: invalid station identifier, not requested");
        return;
    }

    WebDownload& transfer = BatchTransfer();
    const std::string base = BaseAddress();
    std::string url = BatchURL();
    if (url.empty())
    {
        transfer.SetURL(base);
        url = base;
    }
    if (EndsWith(url, "=") || !BatchUnderWay())
    {
        s_batchCounter = 0;
        transfer.SetPostData(BodyStart);
    }

    std::string body = transfer.GetPostData();
    if (!EndsWith(body, "="))
        body += ",";
    body += *m_stationId;
    transfer.SetPostData(body);

    s_batchMetrics = MetricsMode.load();
    const std::string marker = s_batchMetrics ? MetricsMarker : "";
    const std::string token = auth->MakeToken(Auth::KindObservations, marker + body, BatchKey());
    transfer.SetURL(base + token + marker);

    m_batchIndex = s_batchCounter;
    ++s_batchCounter;

    LogLine("WeatherReport::InternalUpdate: Init url to %s", AddressForLog(BatchURL()).c_str());
    transfer.Start(WebDownload::ModeBinary, Auth::DataReplyLimit);
}

void WeatherReport::ProcessDownload()
{
    EndBatch();
    LogLine("WeatherReport::ProcessDownload");
    downloadAt = Clock::now();

    if (m_batchIndex == NotInBatch)
        return; // refused before the request; its error text stands

    const std::shared_ptr<std::vector<uint8_t>> reply = SignedReply(BatchTransfer(), BatchKey());
    if (!reply)
        return;

    const ReadBatch& batch = ReadBatchReply(reply, s_batchMetrics);
    if (!batch.read)
    {
        m_errorText = batch.errorText;
        return;
    }

    if (s_batchMetrics)
    {
        const std::vector<uint16_t>& words = batch.words;
        if (words.empty() || m_batchIndex >= words.size())
        {
            m_errorText = "Bad metrics list from server";
            return;
        }
        m_stationFlags = words[static_cast<size_t>(m_batchIndex)];
        if ((m_stationFlags & FlagNoData) != 0)
        {
            m_noData = 1;
            m_errorText = "Unable to get data for this station";
            return;
        }
        m_noData = 0;
        m_expiresAt = Clock::now() + UpdateInterval;
        m_badData = false;
        return;
    }

    const std::vector<WeatherReport>& reports = batch.reports;
    if (reports.empty() || m_batchIndex >= reports.size())
    {
        m_errorText = "Bad wr list from server";
        return;
    }

    const std::string* stationId = m_stationId;
    const glm::vec2* lonLat = m_lonLat;
    const std::string* state = m_state;
    const std::string* zone = m_zone;
    *this = reports[static_cast<size_t>(m_batchIndex)];
    m_stationId = stationId;
    m_lonLat = lonLat;
    m_state = state;
    m_zone = zone;
    BoundTexts();

    LogLine("Report time: %s", DateTime(m_observedAt).ToString().c_str());
    LogLine("Expires at: %s", DateTime(m_expiresAt).ToString().c_str());
    downloadAt = Clock::now();
    m_badData = false;
}

void WeatherReport::BoundTexts()
{
    static const char* const where = "WeatherReport::ProcessDownload";
    const std::pair<std::string*, const char*> fields[] = {
        {&m_ldlConditions, "line conditions"},  {&m_conditions, "conditions"},
        {&m_icon, "icon name"},                 {&m_tableConditions, "table conditions"},
        {&m_pressure, "pressure"},              {&m_extraText1, "extra text 1"},
        {&m_pressureTendency, "pressure trend"}, {&m_extraText2, "extra text 2"},
    };
    for (const auto& [text, field] : fields)
        reply_texts::Bound(*text, where, field);
}

// ---------------------------------------------------------------------------
// Values for the screens

double WeatherReport::GetVisibility() const
{
    return m_visibility;
}

int32_t WeatherReport::GetWindSpeed() const
{
    return RoundToInt(m_windSpeed);
}

int32_t WeatherReport::GetWindGust() const
{
    return RoundToInt(m_windGust);
}

bool WeatherReport::IsCalm() const
{
    return m_windDirection > 399.0 || (m_windSpeed > MissingWind && GetWindSpeed() == 0 && m_windDirection == 0.0);
}

int32_t WeatherReport::GetWindChill() const
{
    const double t = ToFahrenheit(m_temperature);
    const int32_t speed = GetWindSpeed();
    if (m_windDirection > 399.0 || speed <= 1)
        return RoundToInt(t);
    const double v = std::pow(static_cast<double>(speed), 0.16);
    return RoundToInt(35.74 + 0.6215 * t - 35.75 * v + 0.4275 * t * v);
}

double WeatherReport::ComputeRelativeHumidity() const
{
    const double td = m_dewpoint;
    const double t = m_temperature;
    const double dewVapour = 6.112 * std::pow(10.0, 7.5 * td / (td + 237.7));
    const double vapour = 6.112 * std::pow(10.0, 7.5 * t / (t + 237.7));
    return 100.0 * dewVapour / vapour;
}

int32_t WeatherReport::GetRelativeHumidity() const
{
    return RoundToInt(ComputeRelativeHumidity());
}

int32_t WeatherReport::GetHeatIndex() const
{
    const double t = ToFahrenheit(m_temperature);
    const double r = ComputeRelativeHumidity();
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double r2 = r * r;
    const double r3 = r2 * r;
    const double index = 16.923 + 0.185212 * t + 5.37941 * r - 0.100254 * t * r + 9.41695e-3 * t2 +
                         7.28898e-3 * r2 + 3.45372e-4 * t2 * r - 8.14971e-4 * t * r2 + 1.02102e-5 * t2 * r2 -
                         3.8646e-5 * t3 + 2.91583e-5 * r3 + 1.42721e-6 * t3 * r + 1.97483e-7 * t * r3 -
                         2.18429e-8 * t3 * r2 + 8.43296e-10 * t2 * r3 - 4.81975e-11 * t3 * r3;
    return RoundToInt(index);
}

bool WeatherReport::ShowHeatIndex() const
{
    // A value that is not a number is as missing as one at the mark: the
    // index of a dewpoint without one would show as 0.
    if (!(m_dewpoint > MissingTemperature) || !(m_temperature > MissingTemperature))
        return false;
    const double t = ToFahrenheit(m_temperature);
    if (t > 79.0)
        return true;
    if (t <= 76.0)
        return false;
    const int32_t index = GetHeatIndex();
    return index > 77 && index > t;
}

bool WeatherReport::HasCurrentData() const
{
    if (IsExpired() || IsBadData() || m_observedAt <= TimePoint{})
        return false;
    return !m_pressure.empty() || m_ceiling != MissingCeiling || !m_icon.empty() ||
           m_dewpoint > MissingTemperature || m_temperature > MissingTemperature ||
           m_visibility > MissingVisibility || m_windSpeed > MissingWind;
}

bool WeatherReport::HasBasicData() const
{
    if (IsExpired() || IsBadData() || m_observedAt <= TimePoint{})
        return false;
    return !m_icon.empty() || m_temperature > MissingTemperature || m_windSpeed > MissingWind;
}

std::string WeatherReport::GetWindDirectionText() const
{
    const double d = m_windDirection;
    if (d == VariableWind)
        return "VRB";
    if ((d >= 348.75 && d <= 360.0) || (d >= 0.0 && d <= 11.25))
        return "N";
    struct Sector
    {
        double from;
        double to;
        const char* text;
    };
    static const Sector sectors[] = {
        {11.25, 33.75, "NNE"},   {33.75, 56.25, "NE"},    {56.25, 78.75, "ENE"},   {78.75, 101.25, "E"},
        {101.25, 123.75, "ESE"}, {123.75, 146.25, "SE"},  {146.25, 168.75, "SSE"}, {168.75, 191.25, "S"},
        {191.25, 213.75, "SSW"}, {213.75, 236.25, "SW"},  {236.25, 258.75, "WSW"}, {258.75, 281.25, "W"},
        {281.25, 303.75, "WNW"}, {303.75, 326.25, "NW"},  {326.25, 348.75, "NNW"},
    };
    for (const Sector& sector : sectors)
    {
        if (d >= sector.from && d <= sector.to)
            return sector.text;
    }
    return std::string();
}

std::string WeatherReport::GetWindDirectionText8() const
{
    const std::string text = GetWindDirectionText();
    if (text == "NNE" || text == "ENE")
        return "NE";
    if (text == "ESE" || text == "SSE")
        return "SE";
    if (text == "SSW" || text == "WSW")
        return "SW";
    if (text == "WNW" || text == "NNW")
        return "NW";
    return text;
}

std::string WeatherReport::GetVisibilityText(int32_t decimals) const
{
    char printed[512];
    if (decimals > 0)
    {
        // A longer precision would only add digits that are cut off below.
        const int shown = decimals < 100 ? decimals : 100;
        // Rounded at the shown decimal with halves away from zero, as every
        // other value of the screens (printf alone gives 0.25 as "0.2").
        double value = m_visibility;
        if (shown <= 15 && std::isfinite(value))
        {
            const double scale = std::pow(10.0, shown);
            const double scaled = value * scale;
            if (std::fabs(scaled) < 1e15)
                value = std::round(scaled) / scale;
        }
        std::snprintf(printed, sizeof(printed), "%.*f", shown, value);
        std::string text(printed);
        if (text.size() > 6)
            text.resize(6);
        return text;
    }
    // Truncated towards zero. A missing (negative) or out-of-range value is
    // printed as the signed whole number it truncates to, never converted to
    // an unsigned number it cannot be.
    double whole = std::trunc(m_visibility);
    if (std::isnan(whole))
        whole = 0.0;
    whole = std::fmax(whole, static_cast<double>(std::numeric_limits<int64_t>::min()));
    whole = std::fmin(whole, 9.2e18);
    std::snprintf(printed, sizeof(printed), "%lld", static_cast<long long>(whole));
    return printed;
}
