// zephra-dbconvert's conversions: the reviewable text sources of the
// reference databases (assets/db/) into the archive entries that the program
// reads, written with the program's own save code.
#pragma once

#include <string>
#include <vector>

#include "foundation/MoonData.h"
#include "foundation/Text.h"
#include "locations/ASOSInfo.h"
#include "locations/CityDBInfo.h"
#include "locations/NWSZone.h"

namespace DbConvert
{

// Reads assets/db/moon_phases.csv: a "time,phase" header, then one line per
// phase, "YYYY-MM-DD HH:MM:SS" in UTC and the phase 0 (New) to 3 (Last
// quarter). The phases must follow each other in time and in order
// (0, 1, 2, 3, 0, ...). Fails with the line number and the reason.
OpResult ReadMoonPhases(const std::string& csvPath, MoonData& out);

// The same from text already in memory; `sourceName` names it in errors.
OpResult ParseMoonPhases(const std::string& text, const std::string& sourceName, MoonData& out);

// moon_phases.csv -> "DB/moon" (SaveMoonData's portable binary form).
OpResult ConvertMoon(const std::string& csvPath, const std::string& outputPath);

// Writes bytes to a file, replacing it only once it is complete.
OpResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// Reads comma-separated text with a header line (RFC 4180: a field in double
// quotes may hold commas, line ends and doubled quotes; lines may end in
// CR LF). Every row but the header, with the line number it starts on; blank
// lines are skipped. Fails when the header is not `header`, a row has
// another number of fields, or a quoted field is left open.
struct CsvRow
{
    size_t lineNumber = 0;
    std::vector<std::string> fields;
};
OpResult ParseCsv(const std::string& text, const std::string& sourceName, const std::string& header,
                  std::vector<CsvRow>& rows);

// Reads assets/db/cities.csv: "name,country,state,zip,longitude,latitude",
// then one city per line; longitude (negative west, -180 to 180) and
// latitude (-90 to 90) in decimal degrees. The name, country and state must
// not be empty. Fails with the line number and the reason.
OpResult ParseCities(const std::string& text, const std::string& sourceName, std::vector<CityDBInfo>& out);

// cities.csv -> "DB/Cities" (the program's city database form).
OpResult ConvertCities(const std::string& citiesCsv, const std::string& outputPath);

// Reads assets/db/stations.csv: "id,state,type,lon_deg,lon_min,lat_deg,
// lat_min,name", then one station per line. The identifier and the state
// must not be empty, the type is W or empty (0), and every degree and
// minute text must convert (ASOSInfo::SetLongitude / SetLatitude). Fails
// with the line number and the reason.
OpResult ParseStations(const std::string& text, const std::string& sourceName, std::vector<ASOSInfo>& out);

// stations.csv -> "DB/Stations" (the program's station database form).
OpResult ConvertStations(const std::string& stationsCsv, const std::string& outputPath);

// Reads assets/db/counties.txt or zones.txt: lines starting with "#" are
// comments, blank lines are skipped, and every other line is one record,
//   state TAB office TAB number TAB flag TAB ref_lon TAB ref_lat TAB points
// state two capital letters, office three, number three digits, flag one
// character (kept as its character code), the reference point in decimal
// degrees, and the points "lon,lat" separated by blanks: rings joined
// through 0,0, which stands before the first ring and after every ring,
// each ring closed (its last point repeats its first). Every point must lie
// within 2 degrees of longitude and 1.5 degrees of latitude of the
// reference point, since the program's lookup only tests the shapes whose
// reference point is that near. Fails with the line number and the reason.
OpResult ParseShapes(const std::string& text, const std::string& sourceName, std::vector<NWSZone>& out);

// counties.txt -> "DB/fips2", zones.txt -> "DB/zones2" (the program's shape
// database form, SaveShapeArchive).
OpResult ConvertShapes(const std::string& shapesTxt, const std::string& outputPath);

} // namespace DbConvert
