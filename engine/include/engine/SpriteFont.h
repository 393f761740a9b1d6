// Bitmap fonts: a glyph atlas picture plus a glyph table, drawn with an
// outline and a shadow under every string; measuring and wrapping of texts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "foundation/Assets.h"
#include "foundation/Color.h"
#include "foundation/Utf8.h"

namespace Quorin
{

class GLTexture;
class RenderManager;
class SpriteBatch;

// Metrics of one character, in pixels. Atlas x/y is the top-left corner of
// its rectangle in the font picture; the offsets are added to the pen to give
// the top-left corner where the rectangle is drawn (y down).
struct FontGlyph
{
    float advance = 0.0f;
    float atlasX = 0.0f;
    float atlasY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
};

class SpriteFont
{
public:
    // Lines of one page, and the pages of a wrapped text.
    using Page = std::vector<std::string>;
    using Pages = std::vector<Page>;

    // Colour of every outline.
    static constexpr RGBAColor OutlineColor{20, 20, 20, 255};

    // Size of one glyph-table record: eight little-endian 16-bit fields.
    static constexpr size_t GlyphRecordSize = 16;

    SpriteFont() = default;
    // Copies glyphs, name and asset bytes; the copy has no textures and line
    // height 0 until it is initialised.
    SpriteFont(const SpriteFont& other);
    SpriteFont& operator=(const SpriteFont& other);
    ~SpriteFont() = default;

    // Loads the picture through the texture cache, renders (or reuses) the
    // outline, shadow and title-shadow variants, and reads the glyph table.
    // Once per font object: a font whose shadow texture is set returns at once.
    void Init(const FontAsset& asset, RenderManager& renderer);

    // Draws the text with its shadow and outline under it.
    void DrawString(SpriteBatch& batch, const std::string& text, const glm::vec2& position,
                    const float& letterSpacing, const RGBAColor& color, bool titleShadow,
                    bool alignTop, const RGBAColor& shadowColor);
    // DrawString with the colour's alpha replaced by alpha x 255 and the
    // shadow in (20, 20, 20, 255).
    void DrawStringAlpha(SpriteBatch& batch, const std::string& text, const glm::vec2& position,
                         const float& letterSpacing, const RGBAColor& color, float alpha,
                         bool titleShadow, bool alignTop);

    // (width, height of the tallest glyph) of the text as drawn.
    glm::vec2 MeasureString(const std::string& text, float letterSpacing) const;
    float GetStringWidth(const std::string& text, float letterSpacing) const;
    // Half the width, rounded to the nearest whole number (halves away from zero).
    float GetHalfStringWidth(const std::string& text, float letterSpacing) const;

    // The character's metrics, or null when the font has none.
    const FontGlyph* GetGlyph(char character) const;

    // A line height of all ones bits: no page limit, every line on one page.
    static constexpr uint64_t NoPageLimit = ~uint64_t(0);

    // Splits the text into lines no wider than maxSize.x and groups them into
    // pages: a page is closed before the next line when lineHeight x its
    // lines exceeds maxSize.y (never with NoPageLimit). Appends the pages.
    // Linear in the length of the text, also for one very long word.
    void WrapText(const std::string& text, const glm::vec2& maxSize, uint64_t lineHeight,
                  Pages& pages, float letterSpacing) const;

    // Drops the four textures; glyphs, name and bytes stay.
    void ReleaseTextures();

    // Writes one line per glyph to standard output.
    void DumpGlyphs() const;

    // Glyphs placed by this font object so far (measuring, wrapping and
    // drawing all place glyphs): what a layout costs, for tests and benchmarks.
    uint64_t GetPlacedGlyphCount() const { return m_placedGlyphs.load(std::memory_order_relaxed); }

    const std::string& GetName() const { return m_name; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int16_t GetMinYOffset() const { return m_minYOffset; }
    const std::map<int32_t, FontGlyph>& GetGlyphs() const { return m_glyphs; }
    const std::shared_ptr<GLTexture>& GetTexture() const { return m_texture; }
    const std::shared_ptr<GLTexture>& GetOutlineTexture() const { return m_outlineTexture; }
    const std::shared_ptr<GLTexture>& GetShadowTexture() const { return m_shadowTexture; }
    const std::shared_ptr<GLTexture>& GetTitleShadowTexture() const { return m_titleShadowTexture; }

    // The part of Init that needs no OpenGL: takes the name and the asset
    // bytes and reads the glyph table, so that the font can measure and wrap.
    void LoadGlyphs(const FontAsset& asset);

    // Places one character at the pen (advanced) and returns where its
    // rectangle goes; source receives its atlas rectangle (x, y, width,
    // height). carry holds the letter spacing still owed.
    glm::vec2 PlaceGlyph(char character, glm::vec2& pen, glm::vec4* source, float& carry,
                         float letterSpacing, bool noTrailingExtra) const;

    // Places the font characters that one character of a text is drawn as
    // (Utf8DrawnAt: one, several, as "..." for an ellipsis, or none), each
    // as PlaceGlyph, and returns where the first one's rectangle goes;
    // noTrailingExtra holds for the last of them. A character the fonts lack
    // is the blank of a missing glyph.
    glm::vec2 PlaceCharacter(const Utf8Drawn& character, glm::vec2& pen, glm::vec4* source, float& carry,
                             float letterSpacing, bool noTrailingExtra) const;

private:
    void TakeAsset(const FontAsset& asset);
    // Reads the glyph table bytes; a trailing partial record is ignored.
    void ParseGlyphTable();
    void AddGlyph(int32_t code, const FontGlyph& glyph);
    // Points every character at its glyph in m_glyphs (or at none).
    void IndexCharacters();
    static uint16_t ReadLittleEndian(const uint8_t* bytes);
    // Places the k-th font character that the character is drawn as.
    glm::vec2 PlaceDrawn(const Utf8Drawn& character, size_t k, glm::vec2& pen, glm::vec4* source, float& carry,
                         float letterSpacing, bool noTrailingExtra) const;
    // Places the glyph (or, null, the blank of a missing one).
    glm::vec2 PlaceFound(const FontGlyph* glyph, glm::vec2& pen, glm::vec4* source, float& carry,
                         float letterSpacing, bool noTrailingExtra) const;
    void WarnMissing(char character) const;
    void ForgetWarnings();

    std::map<int32_t, FontGlyph> m_glyphs;
    // The glyph of each character (code + 128), from m_glyphs: every placed
    // character looks its glyph up, and a text is placed many times over
    // while it is measured and wrapped.
    std::array<const FontGlyph*, 256> m_byCharacter{};
    // Characters this object knows to have been warned about under its name,
    // a bit per code + 128: a text with a missing glyph asks on every
    // placement, and this answers without the lock of the process-wide list.
    mutable std::array<std::atomic<uint64_t>, 4> m_warnedHere{};
    std::shared_ptr<GLTexture> m_texture;
    std::shared_ptr<GLTexture> m_outlineTexture;
    std::shared_ptr<GLTexture> m_shadowTexture;
    std::shared_ptr<GLTexture> m_titleShadowTexture;
    int32_t m_lineHeight = 0;
    std::string m_name;
    SharedBytes m_pictureBytes;
    uint64_t m_pictureSize = 0;
    SharedBytes m_glyphTableBytes;
    uint64_t m_glyphTableSize = 0;
    int16_t m_minYOffset = 0;
    mutable std::atomic<uint64_t> m_placedGlyphs{0};
};

} // namespace Quorin
