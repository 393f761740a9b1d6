/*
 * Builds the reply bodies that the loopback data server sends for observation, forecast and
 * bulletin requests, and the routes that answer them. Each reply function writes fields in a fixed
 * order with a ByteWriter and returns its bytes, which a test wraps with Ok. Each route sets the
 * token kind byte and payload rule the server checks, then wraps the test's handler so it receives
 * the request's parameters already parsed.
 */
#include "FeedReplies.h"

#include <ctime>

#include "foundation/Text.h"

namespace testsupport {

namespace {

// Returns an empty text when the key is absent, so callers need no check; with repeated keys the
// multimap decides which value is found.
std::string Param(const DataRequest& request, const std::string& key)
{
    const auto found = request.params.find(key);
    return found == request.params.end() ? std::string() : found->second;
}

} // namespace

DataReply Ok(std::vector<uint8_t> body)
{
    DataReply reply;
    reply.body = std::move(body);
    return reply;
}

// ---- Observations -----------------------------------------------------------

void WriteReport(ByteWriter& writer, const ReportRecord& report)
{
    // The report's class version goes before its base's, ahead of any field; the program's reader
    // expects exactly this order.
    writer.ClassVersion("WeatherReport", 1);
    writer.ClassVersion("DownloadableData", 1);
    writer.I64(report.intervalSeconds).TimePoint(report.downloadAt).TimePoint(report.expiresAt);
    writer.Text(report.rawData).Bool(report.badData);
    writer.Text(report.ldlConditions)
        .Text(report.conditions)
        .Text(report.icon)
        .Text(report.tableConditions)
        .Text(report.pressure)
        .Text(report.extraText1)
        .Text(report.pressureTendency)
        .Text(report.extraText2);
    writer.I32(report.ceiling);
    writer.F64(report.dewpoint)
        .F64(report.windDirection)
        .F64(report.temperature)
        .F64(report.windSpeed)
        .F64(report.windGust)
        .F64(report.visibility);
    writer.TimePoint(report.observedAt);
}

std::vector<uint8_t> ObservationReply(const std::vector<ReportRecord>& reports)
{
    ByteWriter writer;
    // Marker, then a 64-bit count taken from the vector, then the records; an empty vector gives
    // the marker and a zero count.
    writer.ArchiveStart().U64(reports.size());
    for (const ReportRecord& report : reports)
        WriteReport(writer, report);
    return writer.Data();
}

std::vector<uint8_t> MetricsReply(const std::vector<uint16_t>& words)
{
    ByteWriter writer;
    writer.ArchiveStart().U64(words.size());
    for (uint16_t word : words)
        writer.U16(word);
    return writer.Data();
}

DataRoute ObservationRoute(ObservationHandler handler)
{
    DataRoute route;
    // Tokens whose kind byte differs from 0x22 are not answered by this handler.
    route.kind = 0x22;
    route.payload = PayloadMarkerAndBody;
    route.handler = [handler](const DataRequest& request) {
        ObservationQuery query;
        query.stations = Split(Param(request, "metarList"), ',');
        // This is a substring test on the raw query, so it matches only when the parameter follows
        // another one; "?metarMetrics=1" or "metarMetrics=true" leaves metrics false.
        query.metrics = request.query.find("&metarMetrics=1") != std::string::npos;
        return handler(query, request);
    };
    return route;
}

// ---- Point forecasts -----------------------------------------------------------

void WriteForecastInfo(ByteWriter& writer, const ForecastPeriod& period)
{
    writer.ClassVersion("ForecastInfo", 0);
    writer.Text(period.high)
        .Text(period.low)
        .Text(period.image)
        .Text(period.forecast)
        .Text(period.abrevForecast)
        .Text(period.day)
        .Text(period.early90sImage)
        .U16(period.code16);
}

std::vector<uint8_t> ForecastReply(bool error, bool highFirst, const std::vector<ForecastPeriod>& nodes)
{
    ByteWriter writer;
    // The packet header fields go before the node count, in the order the program reads them.
    writer.ArchiveStart().ClassVersion("ForecastPacket", 0).Bool(error).Bool(highFirst).U64(nodes.size());
    for (const ForecastPeriod& node : nodes)
    {
        writer.ClassVersion("ForecastInfoNode", 0);
        WriteForecastInfo(writer, node);
        // These two fields follow each period inside a node only; WriteForecastInfo alone writes
        // the saved period without them.
        writer.Bool(node.badData).TimePoint(node.expiresAt);
    }
    return writer.Data();
}

DataRoute ForecastRoute(ForecastHandler handler)
{
    DataRoute route;
    route.kind = 0x21;
    route.payload = PayloadQueryBeforeVtok;
    route.handler = [handler](const DataRequest& request) {
        ForecastQuery query;
        // Positions are separated by '@' because each position already contains a comma.
        query.positions = Split(Param(request, "listLatLon"), '@');
        // Only the exact text "1" counts; "true" or an absent parameter gives false.
        query.extended = Param(request, "ef") == "1";
        return handler(query, request);
    };
    return route;
}

// ---- Warning bulletins -----------------------------------------------------------

std::string Timestamp14(int64_t secondsSinceEpoch)
{
    const std::time_t seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm fields{};
    // gmtime_r gives UTC fields, so 0 becomes "19700101000000"; the 32-byte buffer holds the 14
    // digits and the terminator.
    gmtime_r(&seconds, &fields);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &fields);
    return text;
}

std::string BulletinPiece(const std::string& code, int64_t issued, int64_t expires, const std::string& text)
{
    // For example, ("X", 0, 60, "t") gives "X,19700101000000,19700101000100", byte 0x01, then "t".
    return code + "," + Timestamp14(issued) + "," + Timestamp14(expires) + "\x01" + text;
}

std::vector<uint8_t> BulletinReply(const std::string& after, const std::vector<std::string>& pieces)
{
    // The stamp comes first and each piece is preceded by 0x03, so an empty list yields the stamp
    // alone.
    std::string text = after;
    for (const std::string& piece : pieces)
        text += "\x03" + piece;
    return std::vector<uint8_t>(text.begin(), text.end());
}

DataRoute BulletinRoute(BulletinHandler handler)
{
    DataRoute route;
    route.kind = 0x25;
    route.payload = PayloadQueryBeforeVtok;
    // The handler is used as is: it gets the DataRequest with no parsed query.
    route.handler = handler;
    return route;
}

} // namespace testsupport
