// The latest-observations screen: the seven observation cities of the locale,
// one row each (city, temperature in degrees Fahrenheit, a short weather word
// and the wind) under a small column header, in the blue box under the lower
// display line's title area. The rows are a snapshot taken in Init. Offered by
// the segment factory under key 4 and stored as "LatestObs92".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/SpriteFont.h"
#include "presentation/DataSegment.h"
#include "segments/ScreenText.h"

class LatestObs92 : public DataSegment
{
public:
    static constexpr glm::vec2 HeaderPosition{70.0f, 91.0f};
    static constexpr glm::vec2 FirstRowPosition{70.0f, 108.0f};
    static constexpr float RowStep = 40.0f;

    // Title "Latest Observations" at (157,37), 11 s, the "CC" narrations.
    LatestObs92();

    // The small font, the seven rows, then DataSegment's Init.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Titles, then the header and the rows.
    void RenderText(Quorin::RenderManager& renderer) override;
    // Layers, line and clock, then the shared text texture.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    // The current-conditions cities' data, then each observation city's report.
    void CollectData(DataSetCollection& data) override;

    std::string GetName() override { return "Latest Observations"; }
    std::shared_ptr<Segment> CreateNewDerived() override;

    // "tarnixsmalla", for the header.
    Quorin::SpriteFont m_smallFont;
    std::vector<glm::vec2> m_rowPositions;
    std::vector<std::string> m_rows;
    // The header and the rows as drawn.
    std::vector<ScreenText> m_table;
};
