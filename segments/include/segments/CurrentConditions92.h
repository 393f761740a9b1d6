// The current-conditions screen of the 9/92 look: its layout table (fonts,
// places and letter spacings of every text, with the dewpoint, ceiling and
// visibility lines) and its table of 27 icon pictures. Offered by the segment
// factory under key 1 and stored as "CurrentConditions92".
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/SpriteFont.h"
#include "segments/CurrentConditions.h"

class CurrentConditions92 : public GraphicalCurrentConditions
{
public:
    // The fonts of the layout, by their archive names.
    enum Font : size_t
    {
        FontA,         // "tarnixa"
        FontP,         // "tarnixp"
        FontLargeE,    // "tarnixlargee"
        FontExtendedE, // "tarnixextendede"
        FontNumbersA,  // "tarnixnumbersa"
        FontCount
    };

    // Title lines at (167,23) and (167,50), spacing 1.83.
    CurrentConditions92();

    std::string GetName() override { return "Current Conditions 9/92"; }
    std::shared_ptr<Segment> CreateNewDerived() override;

    // Loads the fonts the first time there is something to show, wraps the
    // condition text and lays every text out.
    void SetLayout(Quorin::RenderManager& renderer) override;
    void BuildIconTable() override;

    std::array<std::shared_ptr<Quorin::SpriteFont>, FontCount> m_fonts;
};
