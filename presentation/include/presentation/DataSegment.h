// The base of the screens that present data as text in the blue box in the
// middle of the screen, under the lower display line. Abstract: name, clone
// and data sets come from the concrete screens, which paint the shared text
// texture over their layers in Draw.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "engine/SpriteFont.h"
#include "presentation/LDLSegment.h"

class DataSegment : public LDLSegment
{
public:
    static constexpr glm::vec2 BlueBoxPosition{52.0f, 90.0f};

    // Adds "datasegment blue box" right before the strip's background.
    DataSegment(const std::string& title1, const std::string& title2);

    // LDLSegment::Init, then the data font and the blue box picture.
    void Init(Quorin::RenderManager& renderer, bool preview) override;

    Quorin::Background m_blueBox;
    // "tarnixa" after Init: the font of all body text.
    Quorin::SpriteFont m_dataFont;
};
