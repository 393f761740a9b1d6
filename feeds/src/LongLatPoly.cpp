#include "feeds/LongLatPoly.h"

bool PointInPolygon(const std::vector<glm::vec2>& points, const glm::vec2& point)
{
    const size_t count = points.size();
    if (count == 0)
        return false;
    bool inside = false;
    size_t j = count - 1;
    for (size_t i = 0; i < count; j = i++)
    {
        const glm::vec2& a = points[i];
        const glm::vec2& b = points[j];
        if ((point.y < a.y) != (point.y < b.y))
        {
            // The crossing is worked out from the edge's lower end, so an
            // edge walked both ways (the joins through (0, 0)) gives the same
            // float both times and the pair cancels exactly; from each walk's
            // own start the two results can differ in the last bit and a
            // position on the join line would flip.
            const glm::vec2& low = a.y < b.y ? a : b;
            const glm::vec2& high = a.y < b.y ? b : a;
            const float crossing = low.x + (high.x - low.x) * (point.y - low.y) / (high.y - low.y);
            if (crossing > point.x)
                inside = !inside;
        }
    }
    return inside;
}
