// The containment test of polygons whose rings are joined through (0, 0),
// at the float precision that the program uses.
#include <vector>

#include <gtest/gtest.h>

#include "feeds/LongLatPoly.h"

namespace {

// A position that lies, to float precision, on the line from (0, 0) to the
// first corner of a ring: the join there is walked out and back, and both
// walks must cancel. The ring and the position are Clay County, Minnesota and
// the town of Georgetown in it (ZIP 56546), where the two walks once gave
// different crossings and the town fell outside every county.
TEST(LongLatPoly, JoinWalkedBothWaysCancels)
{
    const glm::vec2 first(-96.8305f, 47.1503f);
    const std::vector<glm::vec2> joined = {
        {0.0f, 0.0f}, first, {-96.1952f, 47.1511f}, {-96.1952f, 46.9776f}, {-96.8233f, 46.969f}, first, {0.0f, 0.0f},
    };
    const glm::vec2 georgetown(-96.7270f, 47.0999f);
    EXPECT_TRUE(PointInPolygon(joined, georgetown));

    // The same ring without the joins agrees, and so does every other ring
    // start: the answer does not depend on where the ring begins.
    const std::vector<glm::vec2> ring(joined.begin() + 1, joined.end() - 1);
    EXPECT_TRUE(PointInPolygon(ring, georgetown));
    for (size_t start = 0; start + 1 < ring.size(); ++start)
    {
        std::vector<glm::vec2> rotated = {{0.0f, 0.0f}};
        for (size_t k = 0; k + 1 < ring.size(); ++k)
            rotated.push_back(ring[(start + k) % (ring.size() - 1)]);
        rotated.push_back(rotated[1]);
        rotated.emplace_back(0.0f, 0.0f);
        EXPECT_TRUE(PointInPolygon(rotated, georgetown)) << start;
    }

    // Positions along the join line, in float steps, inside and outside the
    // ring: the joins never decide the answer.
    for (int step = -40; step <= 40; ++step)
    {
        const float t = 0.99f + static_cast<float>(step) * 0.001f; // of the way from (0, 0) to the first corner
        const glm::vec2 onJoin(first.x * t, first.y * t);
        EXPECT_EQ(PointInPolygon(joined, onJoin), PointInPolygon(ring, onJoin)) << t;
    }
}

} // namespace
