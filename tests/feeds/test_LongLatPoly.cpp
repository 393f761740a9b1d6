// The containment test of polygons whose rings are joined through (0, 0) or
// follow one another, at the float precision that the program uses.
#include <initializer_list>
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

// Closed rings one after another, as an outlook's placemark gives an outer
// boundary with its holes, or several areas: each ring closes on its own
// start, and the steps from one ring's end to the next ring's start are no
// edges of the shape. With three rings those steps and the step back to the
// first point made a triangle of the rings' starts that turned every
// position inside it round.
TEST(LongLatPoly, RingsOneAfterAnotherCloseOnTheirOwnStarts)
{
    const auto square = [](float x, float y, float side) {
        return std::vector<glm::vec2>{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    };
    const auto concatenate = [](std::initializer_list<std::vector<glm::vec2>> rings) {
        std::vector<glm::vec2> points;
        for (const std::vector<glm::vec2>& ring : rings)
            points.insert(points.end(), ring.begin(), ring.end());
        return points;
    };
    // An outer boundary starting at (-100, 30) with two holes starting at
    // (-95, 33) and (-85, 36); three areas starting at (-100, 30), (-90, 40)
    // and (-80, 30).
    const std::vector<glm::vec2> withHoles =
        concatenate({square(-100.0f, 30.0f, 20.0f), square(-95.0f, 33.0f, 2.0f), square(-85.0f, 36.0f, 2.0f)});
    const std::vector<glm::vec2> threeAreas =
        concatenate({square(-100.0f, 30.0f, 2.0f), square(-90.0f, 40.0f, 2.0f), square(-80.0f, 30.0f, 2.0f)});

    struct Case
    {
        const std::vector<glm::vec2>* points;
        glm::vec2 position;
        bool inside;
    };
    const Case cases[] = {
        // Between the holes, within the triangle of the three starts, and
        // away from both.
        {&withHoles, {-92.0f, 33.5f}, true},
        {&withHoles, {-88.0f, 35.0f}, true},
        {&withHoles, {-97.0f, 38.0f}, true},
        {&withHoles, {-94.0f, 34.0f}, false}, // in the first hole
        {&withHoles, {-84.0f, 37.0f}, false}, // in the second hole
        {&withHoles, {-70.0f, 35.0f}, false},
        // Within the triangle of the starts, outside every area.
        {&threeAreas, {-90.0f, 33.0f}, false},
        {&threeAreas, {-92.0f, 35.0f}, false},
        {&threeAreas, {-99.0f, 31.0f}, true},
        {&threeAreas, {-89.0f, 41.0f}, true},
        {&threeAreas, {-79.0f, 31.0f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(*c.points, c.position), c.inside)
            << (c.points == &withHoles ? "with holes " : "three areas ") << c.position.x << ", " << c.position.y;
}

} // namespace
