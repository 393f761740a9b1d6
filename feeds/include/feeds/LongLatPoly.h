// A named polygon of positions (x longitude, y latitude, degrees): the areas
// of the monthly outlooks and the outlines of the NWS zone and county shapes.
//
// A point list may hold several closed rings, one after another (an
// outlook area's outer boundary and its holes, or its parts) or joined
// through the point (0, 0) (the county database writes (0, 0) before the
// first ring and after every ring). The containment test closes each ring on
// its own start; the edges to and from (0, 0) come in pairs that cancel out,
// since (0, 0) lies outside every shape and every ring is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/VecArchive.h"

// Even-odd rule in float arithmetic, ring by ring: a ring runs from its first
// point to where that point comes back (the last ring to the end of the
// list) and closes on its own start. For every edge of a ring, when the
// point's latitude is below exactly one of the two ends and the edge crosses
// that latitude east of the point, the point changes between outside and
// inside. Fewer than two points never contain anything.
bool PointInPolygon(const std::vector<glm::vec2>& points, const glm::vec2& point);

struct LongLatPoly
{
    std::string name;                // empty in the shape databases
    std::vector<glm::vec2> points;   // x longitude, y latitude

    bool Contains(const glm::vec2& point) const { return PointInPolygon(points, point); }

    // Saved form: the name, a 64-bit point count and the points. Loading
    // trusts no stored length further than the bytes that are there.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(name, points);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive_reading::LoadText(archive, name);
        archive_reading::LoadList(archive, points);
    }
};

CEREAL_CLASS_VERSION(LongLatPoly, 1);

// Reads a list of polygons in the saved form (64-bit count, then each one).
template <class Archive>
void LoadPolygonList(Archive& archive, std::vector<LongLatPoly>& polygons)
{
    archive_reading::LoadList(archive, polygons);
}
