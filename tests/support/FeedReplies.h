// The data server's observation, forecast and bulletin replies, written field
// by field with the server's own byte writer from the reply layouts (not with
// the program's serialisation, so that a layout fault in the program shows),
// and the routes that answer those requests on the loopback data server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ByteWriter.h"
#include "DataServer.h"

namespace testsupport {

// ---- Observations ("metarList=" POST, kind 0x22) ---------------------------

// One report as the server sends it (and as the program saves it). Times are
// whole seconds since 1970-01-01 00:00:00 UTC.
struct ReportRecord
{
    int64_t intervalSeconds = 600;
    int64_t downloadAt = 0;
    int64_t expiresAt = 0;
    std::string rawData;
    bool badData = false;
    std::string ldlConditions;
    std::string conditions;
    std::string icon;
    std::string tableConditions;
    std::string pressure;
    std::string extraText1;
    std::string pressureTendency;
    std::string extraText2;
    int32_t ceiling = -100;
    double dewpoint = -100;
    double windDirection = -1;
    double temperature = -100;
    double windSpeed = -1;
    double windGust = 0;
    double visibility = -1;
    int64_t observedAt = 0;
};

// One report in its saved form; the class versions of the report, the data
// set base, the time point and the date-time go before their first use in
// the writer.
void WriteReport(ByteWriter& writer, const ReportRecord& report);
// Full reply body: byte order marker, count, reports.
std::vector<uint8_t> ObservationReply(const std::vector<ReportRecord>& reports);
// Metrics reply body: byte order marker, count, 16-bit flag words.
std::vector<uint8_t> MetricsReply(const std::vector<uint16_t>& words);

// An observation request as the route sees it.
struct ObservationQuery
{
    std::vector<std::string> stations; // in request order
    bool metrics = false;              // "&metarMetrics=1" was sent
};
using ObservationHandler = std::function<DataReply(const ObservationQuery&, const DataRequest&)>;
// Route for the key "metarList".
DataRoute ObservationRoute(ObservationHandler handler);

// ---- Point forecasts ("listLatLon=" GET, kind 0x21) -------------------------

struct ForecastPeriod
{
    std::string high;
    std::string low;
    std::string image;
    std::string forecast;
    std::string abrevForecast;
    std::string day;
    std::string early90sImage;
    uint16_t code16 = 0;
    bool badData = false;   // only in replies
    int64_t expiresAt = 0;  // only in replies
};

// One period in its saved form (class version 0 before the first).
void WriteForecastInfo(ByteWriter& writer, const ForecastPeriod& period);
// Reply body: marker, packet version, error, high-first, count, nodes.
std::vector<uint8_t> ForecastReply(bool error, bool highFirst, const std::vector<ForecastPeriod>& nodes);

struct ForecastQuery
{
    std::vector<std::string> positions; // "latitude,longitude" texts, in request order
    bool extended = false;              // "&ef=1" was sent
};
using ForecastHandler = std::function<DataReply(const ForecastQuery&, const DataRequest&)>;
// Route for the key "listLatLon".
DataRoute ForecastRoute(ForecastHandler handler);

// ---- Warning bulletins ("cwa=" GET, kind 0x25) -------------------------------

// 14 digits of the UTC date and time, from the C library's own calendar.
std::string Timestamp14(int64_t secondsSinceEpoch);
// One bulletin piece: "CODE,ISSUED,EXPIRES", byte 0x01, the text.
std::string BulletinPiece(const std::string& code, int64_t issued, int64_t expires, const std::string& text);
// Reply body: the after stamp, then byte 0x03 and a piece for each bulletin.
std::vector<uint8_t> BulletinReply(const std::string& after, const std::vector<std::string>& pieces);

using BulletinHandler = std::function<DataReply(const DataRequest&)>;
// Route for the key "cwa".
DataRoute BulletinRoute(BulletinHandler handler);

// A reply of the given body with status 200.
DataReply Ok(std::vector<uint8_t> body);

} // namespace testsupport
