// Everything a screen draws as a layer: pictures, tiled backgrounds, filled
// boxes and animated sprites. Positions are logical pixels from the top left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Color.h"
#include "engine/GLTexture.h"
#include "engine/SpriteBatch.h"

namespace Quorin
{

// No virtual destructor: drawables are members of their owners or held by
// shared pointers made for the concrete type.
class Drawable
{
public:
    Drawable() = default;
    Drawable(const glm::vec2& position, const RGBAColor& color, bool visible);

    virtual void Update(const double& dt);
    virtual void Draw(SpriteBatch& batch, const double& dt, const glm::vec2& offset) = 0;
    virtual glm::vec2 GetSize();
    virtual void SetPosition(const glm::vec2& position);
    // True when Draw's quads depend on the drawable's own fields only (not
    // on the time, nor on textures drawn into while it shows): two frames
    // with the same quads then show the same pixels.
    virtual bool IsStill() const;

    std::string m_name;
    glm::vec2 m_position{0.0f, 0.0f};
    float m_depth = 0.0f;
    RGBAColor m_color{255, 255, 255, 255};
    std::shared_ptr<GLTexture> m_texture;
    bool m_visible = true;

protected:
    ~Drawable() = default;
    Drawable(const Drawable&) = default;
    Drawable& operator=(const Drawable&) = default;
};

// One texture repeated over columns x rows.
class Background : public Drawable
{
public:
    Background() = default;
    explicit Background(const glm::vec2& position);
    Background(const Background&) = default;
    Background& operator=(const Background&) = default;
    ~Background() = default;

    void SetTexture(const std::shared_ptr<GLTexture>& texture, const glm::ivec2& tiles);
    void Init(const std::shared_ptr<GLTexture>& texture, const glm::vec2& position,
              const glm::ivec2& tiles);
    void Draw(SpriteBatch& batch, const double& dt, const glm::vec2& offset) override;
    bool IsStill() const override;

    int m_columns = 1;
    int m_rows = 1;
};

// A filled rectangle of one colour.
class Box : public Drawable
{
public:
    Box() = default;
    Box(const glm::vec2& position, const glm::ivec2& size, const RGBAColor& color);
    Box(const Box&) = default;
    Box& operator=(const Box&) = default;
    ~Box() = default;

    void Draw(SpriteBatch& batch, const double& dt, const glm::vec2& offset) override;
    glm::vec2 GetSize() override;
    bool IsStill() const override;

    glm::ivec2 m_size{1, 1};
};

// Animation state: current frame and sheet, fractional frames accumulated,
// and the source rectangle of the frame on its sheet in pixels.
struct SpriteAnimState
{
    uint8_t frame = 0;
    uint32_t sheet = 0;
    float accumulator = 0.0f;
    float sourceX = 0.0f;
    float sourceY = 0.0f;
    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
};

// An animation whose frames lie on one or more sheets, each a grid of
// columns x rows equally sized frames, run across each row, then down, then
// on to the next sheet.
class Sprite : public Drawable
{
public:
    Sprite() = default;
    Sprite(const Sprite&) = default;
    Sprite& operator=(const Sprite&) = default;
    ~Sprite() = default;

    // frameCount must be at least 1 and columns x rows between 1 and 255,
    // else std::invalid_argument.
    void InitSheets(bool playOnce, const std::vector<std::shared_ptr<GLTexture>>& sheets,
                    unsigned rows, unsigned columns, uint8_t frameCount, float speed,
                    const glm::vec2& drawOffset, const glm::vec2& position, const RGBAColor& color,
                    const std::vector<float>* frameRates);
    // One texture with frameCount frames side by side (1 when not animated).
    // An animated strip of 0 frames: std::invalid_argument.
    void InitStrip(bool animated, const std::shared_ptr<GLTexture>& texture, uint8_t frameCount,
                   const RGBAColor& color, float speed, const glm::vec2& drawOffset,
                   const glm::vec2& position);

    void Update(const double& dt) override;
    void Draw(SpriteBatch& batch, const double& dt, const glm::vec2& offset) override;
    glm::vec2 GetSize() override;

    // Steps an animation state by dt seconds with this sprite's settings.
    void Step(SpriteAnimState& state, double dt) const;
    // The first moment after t (seconds past the sprite's own state) at
    // which Draw shows another frame; infinity when the frame stays.
    double NextFrameChange(double t) const;

    glm::vec2 m_drawOffset{0.0f, 0.0f};
    std::vector<std::shared_ptr<GLTexture>> m_sheets;
    std::vector<float> m_frameRates;
    uint32_t m_columns = 1;
    uint32_t m_rows = 1;
    uint8_t m_frameCount = 1;
    bool m_playing = false;
    bool m_playOnce = false;
    float m_opacity = 1.0f;
    float m_speed = 1.0f;
    float m_drawScale = 1.0f;
    SpriteAnimState m_anim;
};

} // namespace Quorin
