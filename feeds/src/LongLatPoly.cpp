#include "feeds/LongLatPoly.h"

bool PointInPolygon(const std::vector<glm::vec2>& points, const glm::vec2& point)
{
    const size_t count = points.size();
    bool inside = false;
    // Ring by ring: a ring ends where its first point comes back (the last
    // ring, unclosed, at the end of the list) and closes on its own start.
    // The step from one ring's end to the next ring's start is no edge: an
    // outlook area's outer boundary and holes, or its several parts, follow
    // one another, and with three rings or more those steps do not cancel.
    for (size_t start = 0; start < count;)
    {
        size_t end = start + 1;
        while (end < count && points[end] != points[start])
            ++end;
        const size_t last = end < count ? end : count - 1;
        size_t j = last;
        for (size_t i = start; i <= last; j = i++)
        {
            const glm::vec2& a = points[i];
            const glm::vec2& b = points[j];
            if ((point.y < a.y) != (point.y < b.y))
            {
                // The crossing is worked out from the edge's lower end, so an
                // edge walked both ways (the joins through (0, 0)) gives the
                // same float both times and the pair cancels exactly; from
                // each walk's own start the two results can differ in the last
                // bit and a position on the join line would flip.
                const glm::vec2& low = a.y < b.y ? a : b;
                const glm::vec2& high = a.y < b.y ? b : a;
                const float crossing = low.x + (high.x - low.x) * (point.y - low.y) / (high.y - low.y);
                if (crossing > point.x)
                    inside = !inside;
            }
        }
        start = last + 1;
    }
    return inside;
}
