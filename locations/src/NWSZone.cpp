/*
 * Builds, stores and searches county shapes. ShapeFileParsing reads a '='-separated table, keeps
 * counties whose reference point lies in a fixed box, collects their outline rings and writes them
 * as a cereal portable binary archive, which LoadShapeArchive reads back. The two indices hold
 * pointers into a loaded shape vector, sorted by reference longitude and by reference latitude.
 * FindShapeContaining uses them to narrow candidates before testing outlines. The indices are only
 * valid while that vector is neither destroyed nor reallocated.
 */
#include "locations/NWSZone.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/vector.hpp>
#include <re2/re2.h>

#include "foundation/Exceptions.h"

namespace {

// The box around the contiguous states that the county database keeps.
const std::vector<glm::vec2>& ContiguousStatesBox()
{
    static const std::vector<glm::vec2> box = {{-65.0f, 50.0f}, {-70.0f, 20.0f}, {-130.0f, 25.0f}, {-130.0f, 50.0f}};
    return box;
}

float ParseCoordinate(const std::string& text, const std::string& shownOnError)
{
    float value = 0.0f;
    if (!StringToFloat(text, value))
        throw std::runtime_error("ShapeFileParsing: bad coordinate: " + shownOnError);
    return value;
}

// The pieces of the text between blanks (spaces and tabs), empty ones left out.
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text)
    {
        if (c == ' ' || c == '\t')
        {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
        }
        else
        {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

} // namespace

OpResult LoadShapeArchive(const std::vector<uint8_t>& bytes, std::vector<NWSZone>& shapes)
{
    membuf buffer(bytes.data(), bytes.data() + bytes.size());
    std::istream stream(&buffer);
    try
    {
        // Only cereal exceptions become a failed result; any other exception propagates to the
        // caller.
        cereal::PortableBinaryInputArchive archive(stream);
        archive_reading::LoadList(archive, shapes);
    }
    catch (const cereal::Exception& error)
    {
        return OpResult::Fail(error.what());
    }
    return OpResult::Ok();
}

std::vector<uint8_t> SaveShapeArchive(const std::vector<NWSZone>& shapes)
{
    std::ostringstream stream(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(shapes);
    }
    const std::string bytes = stream.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

ShapeIndex BuildLongitudeIndex(const std::vector<NWSZone>& shapes)
{
    ShapeIndex index;
    // Reserving and taking addresses of the caller's elements ties the index to that vector's
    // lifetime.
    index.reserve(shapes.size());
    for (const NWSZone& shape : shapes)
        index.push_back(&shape);
    SortByLongitude(index);
    return index;
}

ShapeIndex BuildLatitudeIndex(const std::vector<NWSZone>& shapes)
{
    ShapeIndex index;
    index.reserve(shapes.size());
    for (const NWSZone& shape : shapes)
        index.push_back(&shape);
    SortByLatitude(index);
    return index;
}

void SortByLongitude(ShapeIndex& index)
{
    std::sort(index.begin(), index.end(),
              [](const NWSZone* a, const NWSZone* b) { return a->refPoint.x < b->refPoint.x; });
}

void SortByLatitude(ShapeIndex& index)
{
    std::sort(index.begin(), index.end(),
              [](const NWSZone* a, const NWSZone* b) { return a->refPoint.y < b->refPoint.y; });
}

// Expects byLongitude sorted by refPoint.x and byLatitude by refPoint.y, as the Build functions
// produce; otherwise the binary searches return wrong ranges. Returns null when no candidate's
// outline contains the position.
const NWSZone* FindShapeContaining(const ShapeIndex& byLongitude, const ShapeIndex& byLatitude,
                                   const glm::vec2& position)
{
    // Candidates: reference longitude in [x - 2, x + 2] (float bounds) ...
    const float longitudeLow = position.x - 2.0f;
    const float longitudeHigh = position.x + 2.0f;
    const auto longitudeBegin =
        std::lower_bound(byLongitude.begin(), byLongitude.end(), longitudeLow,
                         [](const NWSZone* shape, float bound) { return shape->refPoint.x < bound; });
    const auto longitudeEnd =
        std::upper_bound(byLongitude.begin(), byLongitude.end(), longitudeHigh,
                         [](float bound, const NWSZone* shape) { return bound < shape->refPoint.x; });
    // ... and reference latitude in [y - 1.5, y + 1.5] (bounds in double,
    // compared as floats).
    const float latitudeLow = static_cast<float>(static_cast<double>(position.y) - 1.5);
    const float latitudeHigh = static_cast<float>(static_cast<double>(position.y) + 1.5);
    const auto latitudeBegin =
        std::lower_bound(byLatitude.begin(), byLatitude.end(), latitudeLow,
                         [](const NWSZone* shape, float bound) { return shape->refPoint.y < bound; });
    const auto latitudeEnd =
        std::upper_bound(byLatitude.begin(), byLatitude.end(), latitudeHigh,
                         [](float bound, const NWSZone* shape) { return bound < shape->refPoint.y; });
    // An empty window on either axis means no shape can qualify.
    if (longitudeEnd <= longitudeBegin || latitudeEnd <= latitudeBegin)
        return nullptr;

    ShapeIndex alongLongitude(longitudeBegin, longitudeEnd);
    ShapeIndex alongLatitude(latitudeBegin, latitudeEnd);
    // set_intersection needs both ranges sorted by the same order, so both are re-sorted by
    // pointer value. A shape is a candidate only if it falls in both windows.
    std::sort(alongLongitude.begin(), alongLongitude.end(), std::less<const NWSZone*>());
    std::sort(alongLatitude.begin(), alongLatitude.end(), std::less<const NWSZone*>());
    ShapeIndex candidates;
    std::set_intersection(alongLongitude.begin(), alongLongitude.end(), alongLatitude.begin(), alongLatitude.end(),
                          std::back_inserter(candidates), std::less<const NWSZone*>());

    // In address order, which is database order.
    for (const NWSZone* candidate : candidates)
    {
        if (candidate->outline.Contains(position))
            return candidate;
    }
    return nullptr;
}

void ShapeFileParsing(const std::string& tablePath, const std::string& outputPath)
{
    std::ifstream table(tablePath, std::ios::binary);
    if (!table)
        throw ZephraException("ShapeFileParsing: cannot read " + tablePath);

    static const RE2 coordinatesPattern("<coordinates>(.+?)</coordinates>");
    std::vector<NWSZone> counties;
    std::string line;
    while (std::getline(table, line))
    {
        // Strips a trailing carriage return so lines ending in CRLF parse the same as LF lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> fields = Split(line, '=');
        // Fields used: 0 state, 1 forecast office, 2 flag (first character), 3 number (text after
        // its first two characters), 4 and 5 reference longitude and latitude, 6 the coordinate
        // rings.
        if (fields.size() < 7)
            throw ZephraException("toks size too small:" + line);

        const glm::vec2 reference(ParseCoordinate(fields[4], fields[4]), ParseCoordinate(fields[5], fields[5]));
        // Rows outside the box are skipped silently rather than treated as errors.
        if (!PointInPolygon(ContiguousStatesBox(), reference))
            continue;

        NWSZone county;
        county.state = fields[0];
        county.forecastOffice = fields[1];
        if (!fields[2].empty())
            county.flag = static_cast<uint8_t>(fields[2][0]);
        if (fields[3].size() > 2)
            county.number = fields[3].substr(2);
        county.refPoint = reference;

        // Rings joined through (0, 0): before the first and after every ring.
        re2::StringPiece input(fields[6]);
        std::string ring;
        bool first = true;
        // Each match consumes one coordinates element and leaves the rest of the field for the
        // next pass.
        while (RE2::FindAndConsume(&input, coordinatesPattern, &ring))
        {
            if (first)
                county.outline.points.emplace_back(0.0f, 0.0f);
            first = false;
            for (const std::string& tuple : SplitAtBlanks(ring))
            {
                const std::vector<std::string> numbers = Split(tuple, ',');
                // Each tuple must be exactly "x,y"; a third value or a missing one stops the whole
                // parse.
                if (numbers.size() != 2)
                    throw std::runtime_error("ShapeFileParsing: bad coordinate: " + tuple);
                county.outline.points.emplace_back(ParseCoordinate(numbers[0], tuple),
                                                   ParseCoordinate(numbers[1], tuple));
            }
            county.outline.points.emplace_back(0.0f, 0.0f);
        }
        counties.push_back(std::move(county));
    }
    // Only a read error throws here; reaching end of file is the normal way out of the loop.
    if (table.bad())
        throw ZephraException("ShapeFileParsing: cannot read " + tablePath);

    const OpResult written = WriteFile(outputPath, SaveShapeArchive(counties));
    if (!written)
        throw ZephraException("ShapeFileParsing: " + written.errorText);
}
