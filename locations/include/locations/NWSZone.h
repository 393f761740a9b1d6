// The NWS public forecast zones and counties: the shape record, the reader of
// the two shape databases of the asset archive ("DB/zones2" and "DB/fips2"),
// the point lookup over a set and its two sorted indices, and the builder
// that produced the county database from the county table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/LongLatPoly.h"
#include "feeds/VecArchive.h"
#include "foundation/Text.h"

// One forecast zone or one county.
struct NWSZone
{
    std::string state;          // two-letter state code
    std::string forecastOffice; // three-letter code of the forecast office (CWA)
    std::string number;         // three-digit zone number, or the FIPS county code without its state digits
    uint8_t flag = 0;           // carried through; nothing reads it
    glm::vec2 refPoint{0.0f};   // a representative position (x longitude, y latitude), for pre-selection
    LongLatPoly outline;

    // Saved form: the three texts, the byte, the reference point and the
    // outline. Loading trusts no stored length further than the bytes there.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(state, forecastOffice, number, flag, refPoint, outline);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive_reading::LoadText(archive, state);
        archive_reading::LoadText(archive, forecastOffice);
        archive_reading::LoadText(archive, number);
        archive(flag, refPoint, outline);
    }
};

CEREAL_CLASS_VERSION(NWSZone, 0);

// Pointers into a set of shapes, sorted by one reference coordinate.
using ShapeIndex = std::vector<const NWSZone*>;

// Reads a whole shape database (a portable binary archive of a list of
// NWSZone) from memory into the list. A truncated or damaged database gives
// false with the archive's error text; the list then holds the records read
// before the damage.
OpResult LoadShapeArchive(const std::vector<uint8_t>& bytes, std::vector<NWSZone>& shapes);

// Writes a list of shapes in the database form.
std::vector<uint8_t> SaveShapeArchive(const std::vector<NWSZone>& shapes);

// The two indices of a set: every record, ascending by reference longitude,
// and again ascending by reference latitude.
ShapeIndex BuildLongitudeIndex(const std::vector<NWSZone>& shapes);
ShapeIndex BuildLatitudeIndex(const std::vector<NWSZone>& shapes);
void SortByLongitude(ShapeIndex& index);
void SortByLatitude(ShapeIndex& index);

// The first shape, in set order, whose outline contains the position
// (x longitude, y latitude), among those whose reference point lies within
// 2 degrees of longitude and 1.5 degrees of latitude of it; null when none.
const NWSZone* FindShapeContaining(const ShapeIndex& byLongitude, const ShapeIndex& byLatitude,
                                   const glm::vec2& position);

// How the county database was built: reads the county table (lines of at
// least seven fields separated by "="), keeps the counties whose reference
// point lies in the box around the contiguous states, and writes them to the
// output file in the database form. Throws ZephraException "toks size too
// small:" for a short line, std::runtime_error "ShapeFileParsing: bad
// coordinate: " for a coordinate that is not two numbers, and
// ZephraException when a file cannot be read or written.
void ShapeFileParsing(const std::string& tablePath, const std::string& outputPath);
