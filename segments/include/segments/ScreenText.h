// The texts of a screen as a table: each row a text with its place, font,
// letter spacing, colour and alignment. A screen fills its table when its
// showing begins and draws it with one loop in its text pass, so the code
// reads like the screen's layout and a test can hold the table beside the
// frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Color.h"
#include "foundation/Text.h"

class Segment;

namespace Quorin
{
class RenderManager;
class SpriteFont;
}

enum class TextAlign : uint8_t
{
    Left,   // x is where the text begins
    Right,  // x is its right edge
    Centre, // x is its centre
};

struct ScreenText
{
    std::string text;
    glm::vec2 position{0.0f, 0.0f}; // x by the alignment; y is the top
    Quorin::SpriteFont* font = nullptr; // owned by the screen
    float spacing = 0.0f;
    RGBAColor color = DefaultTextColor;
    TextAlign align = TextAlign::Left;
};

// Where the text begins: a right-aligned text at its right edge minus its
// measured width, a centred one at its centre minus half its width.
glm::vec2 TextOrigin(const ScreenText& item);

// The longest beginning of text that measures at most width in the font with
// that letter spacing (possibly empty). Server texts are cut with it to what
// their box on the screen can show; linear in the part that fits.
std::string FitToWidth(const Quorin::SpriteFont& font, const std::string& text, float spacing, float width);
// FitToWidth that ends a cut text after its last whole word where it has one
// (for titles: "For Wednesday", not "For Wednesday Ni").
std::string FitWordsToWidth(const Quorin::SpriteFont& font, const std::string& text, float spacing, float width);

// Every row with a text and a font, in table order, into the shared text
// texture (Segment::DrawText, plain shadow).
void DrawScreenTexts(Segment& segment, Quorin::RenderManager& renderer, const std::vector<ScreenText>& table);
