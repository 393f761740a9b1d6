/*
 * Draws three kinds of screen objects through a SpriteBatch: tiled backgrounds, solid boxes and
 * animated sprites. All three share a base that holds position, colour, visibility and an optional
 * texture. Each Draw adds the caller's offset to the position and returns at once when there is
 * nothing to show. A sprite keeps its animation state in m_anim, which only Update advances; Draw
 * steps a copy by the time it is given, draws that frame without changing the stored state, and
 * reports to FrameChange when the frame shown will next change. IsStill tells whether an object's
 * look can change on its own: false in the base, true for backgrounds and boxes.
 */
#include "engine/Drawable.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/FrameChange.h"

namespace Quorin
{

// ---------------------------------------------------------------------------
// Drawable

Drawable::Drawable(const glm::vec2& position, const RGBAColor& color, bool visible)
    : m_position(position), m_color(color), m_visible(visible)
{
}

// Plain drawables have nothing to animate; Sprite defines its own Update.
void Drawable::Update(const double& /*dt*/)
{
}

glm::vec2 Drawable::GetSize()
{
    // Without a texture the size is zero in both axes; Box and Sprite report their own sizes
    // instead.
    if (!m_texture)
        return glm::vec2(0.0f);
    return glm::vec2(static_cast<float>(m_texture->m_width), static_cast<float>(m_texture->m_height));
}

void Drawable::SetPosition(const glm::vec2& position)
{
    m_position = position;
}

bool Drawable::IsStill() const
{
    // The base assumes its look may change between frames, so a drawable that does not say
    // otherwise is never treated as still.
    return false;
}

// ---------------------------------------------------------------------------
// Background

Background::Background(const glm::vec2& position)
    : Drawable(position, RGBAColor(255, 255, 255, 255), true), m_columns(0), m_rows(0)
{
}

// Takes a share of the texture; tiles.x is the number of columns and tiles.y the number of rows.
void Background::SetTexture(const std::shared_ptr<GLTexture>& texture, const glm::ivec2& tiles)
{
    m_texture = texture;
    m_columns = tiles.x;
    m_rows = tiles.y;
}

void Background::Init(const std::shared_ptr<GLTexture>& texture, const glm::vec2& position,
                      const glm::ivec2& tiles)
{
    m_position = position;
    SetTexture(texture, tiles);
}

void Background::Draw(SpriteBatch& batch, const double& /*dt*/, const glm::vec2& offset)
{
    // Hidden or textureless backgrounds draw nothing, and with zero columns or rows, as the
    // constructor leaves them, the loops draw nothing either.
    if (!m_visible || !m_texture)
        return;
    const float w = static_cast<float>(m_texture->m_width);
    const float h = static_cast<float>(m_texture->m_height);
    for (int i = 0; i < m_columns; ++i)
    {
        for (int j = 0; j < m_rows; ++j)
        {
            // Tiles sit edge to edge at the texture's own size: a 64x32 texture with 3 columns and
            // 2 rows covers 192x64, the tile at (i, j) starting (64i, 32j) from the position.
            const glm::vec2 at(m_position.x + offset.x + static_cast<float>(i) * w,
                               m_position.y + offset.y + static_cast<float>(j) * h);
            batch.DrawTexture(*m_texture, m_color, at, m_depth, 1.0f);
        }
    }
}

bool Background::IsStill() const
{
    // Its pictures are loaded or composed before a screen shows, and keep
    // their pixels while it does.
    return true;
}

// ---------------------------------------------------------------------------
// Box

Box::Box(const glm::vec2& position, const glm::ivec2& size, const RGBAColor& color)
    : Drawable(position, color, true), m_size(size)
{
}

void Box::Draw(SpriteBatch& batch, const double& /*dt*/, const glm::vec2& offset)
{
    if (!m_visible)
        return;
    // A filled rectangle of m_size at the drawable's depth; no texture is involved.
    batch.DrawRect(glm::vec4(m_position.x + offset.x, m_position.y + offset.y,
                             static_cast<float>(m_size.x), static_cast<float>(m_size.y)),
                   m_color, m_depth);
}

glm::vec2 Box::GetSize()
{
    return glm::vec2(static_cast<float>(m_size.x), static_cast<float>(m_size.y));
}

bool Box::IsStill() const
{
    return true;
}

// ---------------------------------------------------------------------------
// Sprite

namespace
{

uint8_t AlphaFromOpacity(float opacity)
{
    // Opacity 1 gives 255 and 0.5 gives 127, the fraction being truncated.
    return static_cast<uint8_t>(255.0f * opacity);
}

} // namespace

void Sprite::InitSheets(bool playOnce, const std::vector<std::shared_ptr<GLTexture>>& sheets,
                        unsigned rows, unsigned columns, uint8_t frameCount, float speed,
                        const glm::vec2& drawOffset, const glm::vec2& position,
                        const RGBAColor& color, const std::vector<float>* frameRates)
{
    // Frames of a sheet are counted in 8 bits, and both counts divide.
    if (frameCount == 0)
        throw std::invalid_argument("Sprite::InitSheets: frameCount cannot be zero");
    // The product is taken in 64 bits so two large counts cannot wrap around to a small one and
    // pass the 1 to 255 check.
    const uint64_t perSheet = static_cast<uint64_t>(rows) * columns;
    if (perSheet < 1 || perSheet > 255)
        throw std::invalid_argument("Sprite::InitSheets: columns x rows must be between 1 and 255, is " +
                                    std::to_string(columns) + " x " + std::to_string(rows));

    m_playOnce = playOnce;
    m_playing = true;
    m_sheets = sheets;
    m_speed = speed;
    m_color = color;
    // The alpha that came with the colour is replaced by the sprite's opacity.
    m_color.a = AlphaFromOpacity(m_opacity);
    m_frameCount = frameCount;
    m_columns = columns;
    m_rows = rows;
    // Without frameRates the rates already held are kept.
    if (frameRates != nullptr)
        m_frameRates = *frameRates;
    m_drawOffset = drawOffset;
    m_position = position;
    if (!m_sheets.empty() && m_sheets.front())
    {
        // Every sheet is cut by the first one's size with integer division: a 100-pixel-wide sheet
        // of 3 columns gives 33-pixel frames. Only the source corner is reset here; frame, sheet
        // and accumulator keep their values.
        m_anim.frameWidth = static_cast<float>(m_sheets.front()->m_width / static_cast<int>(columns));
        m_anim.frameHeight = static_cast<float>(m_sheets.front()->m_height / static_cast<int>(rows));
        m_anim.sourceX = 0.0f;
        m_anim.sourceY = 0.0f;
    }
}

void Sprite::InitStrip(bool animated, const std::shared_ptr<GLTexture>& texture, uint8_t frameCount,
                       const RGBAColor& color, float speed, const glm::vec2& drawOffset,
                       const glm::vec2& position)
{
    if (animated && frameCount == 0)
        throw std::invalid_argument("Sprite::InitStrip: frameCount cannot be zero");

    // Not animated means one frame in one column, whatever frameCount says, and no playing.
    m_playing = animated;
    m_columns = animated ? frameCount : 1;
    m_frameCount = animated ? frameCount : 1;
    m_speed = speed;
    m_color = color;
    m_color.a = AlphaFromOpacity(m_opacity);
    m_drawOffset = drawOffset;
    m_position = position;
    // With no texture nothing is added to the sheets and the frame size is left as it was.
    if (!texture)
        return;
    // The strip is one row of frames side by side, each width / frameCount pixels wide.
    m_anim.frameWidth = static_cast<float>(texture->m_width / static_cast<int>(m_frameCount));
    m_anim.frameHeight = static_cast<float>(texture->m_height);
    m_anim.sourceX = 0.0f;
    m_anim.sourceY = 0.0f;
    // Appended, not replacing: sheets already held stay in front of it.
    m_sheets.push_back(texture);
}

// Advances state by dt times speed times the current frame's rate, counted in frames, with the
// fraction carried in the accumulator. Example: speed 10, rate 1, dt 0.25 and accumulator 0.5 give
// 3.0, so the frame moves three on and the accumulator returns to 0. Every frame crossed in one
// step uses the rate of the frame the step started on.
void Sprite::Step(SpriteAnimState& state, double dt) const
{
    const uint32_t perSheet = m_columns * m_rows;
    // Keeps the divisions below away from zero and skips counts InitSheets would refuse.
    if (m_frameCount == 0 || perSheet == 0 || perSheet > 255)
        return;
    const unsigned last = m_frameCount - 1u;
    // A play-once sprite on its last frame stops there, accumulator included.
    if (m_playOnce && state.frame == last)
        return;

    const double rate = state.frame < m_frameRates.size() ? m_frameRates[state.frame] : 1.0;
    const float a = static_cast<float>(rate * dt * static_cast<double>(m_speed) +
                                       static_cast<double>(state.accumulator));
    state.accumulator = a;
    const float whole = std::trunc(a);

    // Counted wide, so a long step cannot wrap a play-once sprite back to an
    // early frame.
    uint64_t next = state.frame;
    if (whole > 0.0f)
        next += static_cast<uint64_t>(whole);
    // A play-once sprite stops on the last frame instead of wrapping.
    if (m_playOnce && next >= last)
        next = last;
    // Looping sprites wrap: with 12 frames, frame 10 stepped 4 on becomes 2.
    state.frame = static_cast<uint8_t>(next % m_frameCount);

    // Frames fill each sheet row by row before the next sheet: with 4 columns, 2 rows and frame
    // 10, the sheet is 1 and the frame sits in column 2 of row 0.
    const uint32_t within = state.frame % perSheet;
    state.sheet = state.frame / perSheet;
    state.sourceX = static_cast<float>(within % m_columns) * state.frameWidth;
    state.sourceY = static_cast<float>(within / m_columns) * state.frameHeight;

    // Below one whole frame the accumulator keeps the full sum for the next step.
    if (a >= 1.0f)
        state.accumulator = a - whole;
}

void Sprite::Update(const double& dt)
{
    // Steps only while playing and while the current sheet index names a held sheet.
    if (m_playing && m_anim.sheet < m_sheets.size())
        Step(m_anim, dt);
}

// Returns how long after m_anim's moment, in the units of t, the frame drawn next changes, given
// that t has passed since then. Example: 10 frames a second, accumulator 0.3 and t 0.05 give 0
// frames passed, so the change comes at (0 + 1 - 0.3) / 10 = 0.07.
double Sprite::NextFrameChange(double t) const
{
    constexpr double Never = std::numeric_limits<double>::infinity();
    // The same early outs as Step: such a sprite never leaves its frame.
    const uint32_t perSheet = m_columns * m_rows;
    // A single frame never changes, though Step itself does not return early for it.
    if (m_frameCount <= 1 || perSheet == 0 || perSheet > 255)
        return Never;
    const unsigned last = m_frameCount - 1u;
    if (m_playOnce && m_anim.frame == last)
        return Never;
    const double rate = m_anim.frame < m_frameRates.size() ? m_frameRates[m_anim.frame] : 1.0;
    const double framesPerSecond = rate * static_cast<double>(m_speed);
    // Zero, negative or not-a-number rates never reach a new frame.
    if (!(framesPerSecond > 0.0))
        return Never;
    // Step counts whole frames of rate * t * speed + accumulator.
    const double accumulator = static_cast<double>(m_anim.accumulator);
    const double passed = std::floor(framesPerSecond * std::max(t, 0.0) + accumulator);
    // Once the last frame is reached within t, a play-once sprite stays there.
    if (m_playOnce && static_cast<double>(m_anim.frame) + passed >= static_cast<double>(last))
        return Never;
    return (passed + 1.0 - accumulator) / framesPerSecond;
}

void Sprite::Draw(SpriteBatch& batch, const double& dt, const glm::vec2& offset)
{
    // A copy, so drawing never moves the stored animation on; only Update does.
    SpriteAnimState shown = m_anim;
    Step(shown, dt);
    // Nothing is drawn when the sheet reached has no entry in the list.
    if (shown.sheet >= m_sheets.size())
        return;
    // Lets FrameChange know the earliest moment this sprite's picture will differ.
    FrameChange::StillUntil(NextFrameChange(dt));
    batch.DrawTextureRegion(glm::vec4(shown.sourceX, shown.sourceY, shown.frameWidth, shown.frameHeight),
                            m_sheets[shown.sheet], m_color, m_position + m_drawOffset + offset, 0.0f,
                            m_drawScale);
}

glm::vec2 Sprite::GetSize()
{
    // The size of one frame, not of the whole sheet.
    return glm::vec2(m_anim.frameWidth, m_anim.frameHeight);
}

} // namespace Quorin
