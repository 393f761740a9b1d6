#include "engine/SpriteFont.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "EngineLog.h"
#include "engine/GLTexture.h"
#include "engine/QuorinException.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/Utf8.h"

namespace Quorin
{

namespace
{

const RGBAColor White(255, 255, 255, 255);

// Offsets at which each variant draws its source, in drawing order.
const glm::vec2 OutlineOffsets[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                    {0, 1},   {1, -1}, {1, 0},  {1, 1}};
const glm::vec2 ShadowOffsets[] = {{2, 2}, {3, 3}};
const glm::vec2 TitleShadowOffsets[] = {{2, 2}, {0, 0}};

int32_t CharacterCode(char character)
{
    return static_cast<int32_t>(static_cast<int8_t>(character));
}

// Whole number nearest to the value, halves away from zero.
float RoundHalfAway(float value)
{
    return std::round(value);
}

// Clears the target and draws the whole source into it once per offset.
template <size_t N>
void RenderVariant(RenderManager& renderer, GLTexture& target, const GLTexture& source,
                   const glm::vec2 (&offsets)[N])
{
    const glm::vec4 rect(0.0f, 0.0f, static_cast<float>(target.m_width),
                         static_cast<float>(target.m_height));
    renderer.BeginFrameBuffer(rect, target, nullptr, RGBAColor(0, 0, 0, 0));
    SpriteBatch& batch = *renderer.m_currentBatch;
    const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(source.m_width),
                          static_cast<float>(source.m_height));
    for (const glm::vec2& offset : offsets)
        batch.DrawTextureRegion(whole, source, White, offset, 0.0f, 1.0f);
    renderer.EndFrameBuffer(nullptr);
}

// Whether each texel of the picture is opaque white or wholly clear. Then
// its outline and shadows, white drawn over clear, are too, and they keep
// one byte a texel (GLTexture::InitMask) for the same pixels drawn.
bool WhiteOrClear(const GLTexture& picture)
{
    const std::vector<uint8_t> pixels = picture.ReadPixels();
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        const bool clear = pixels[i + 3] == 0;
        const bool white = pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255 && pixels[i + 3] == 255;
        if (!clear && !white)
            return false;
    }
    return true;
}

// Characters already warned about, per font name: a text drawn every frame
// warns once, not sixty times a second. A bit per character code (-128 to
// 127, at code + 128), looked up by the font's own name: asking again costs
// no allocation, as a text with missing glyphs asks on every measure.
std::mutex& WarnedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::bitset<256>, std::less<>>& Warned()
{
    static std::map<std::string, std::bitset<256>, std::less<>> warned;
    return warned;
}

// One piece of a text to wrap: its text, the separator that followed it in
// the text, and for a word that may break inside, the first part (with its
// hyphen) and the rest.
struct Fragment
{
    std::string text;
    std::string head;
    std::string tail;
    std::string suffix;
};

// The pieces at which the text is split, from position from on: the
// piece up to the next separator (or the end), and whether one follows.
// Pieces go out one at a time: all of a megabyte of short words at once
// held hundreds of bytes for each byte of the text.
struct Cutter
{
    std::string_view text;
    std::string_view separator;
    size_t from = 0;
    bool done = false;

    // The next piece; false after the last one.
    bool Next(std::string_view& piece, bool& last)
    {
        if (done)
            return false;
        const size_t found = text.find(separator, from);
        if (found == std::string_view::npos)
        {
            piece = text.substr(from);
            last = true;
            done = true;
            return true;
        }
        piece = text.substr(from, found - from);
        last = false;
        from = found + separator.size();
        return true;
    }
};

// Hands each fragment of the text to visit, in text order: the words between
// blanks, their pieces between "...", and their parts between hyphens.
template <typename Visit>
void ForEachFragment(const std::string& text, Visit&& visit)
{
    if (text.empty())
        return;
    Cutter words{text, " "};
    std::string_view word;
    bool lastWord = false;
    while (words.Next(word, lastWord))
    {
        Cutter pieces{word, "..."};
        std::string_view piece;
        bool lastPiece = false;
        bool firstPiece = true;
        while (pieces.Next(piece, lastPiece))
        {
            // An empty piece has no parts.
            Cutter parts{piece, "-", 0, piece.empty()};
            std::string_view part;
            bool lastPart = false;
            bool anyPart = false;
            auto emit = [&](std::string_view partText, bool lastOfPiece) {
                Fragment fragment;
                fragment.text = partText;
                if (!lastOfPiece)
                    fragment.suffix = "-";
                else if (!lastPiece)
                    fragment.suffix = "...";
                else if (!lastWord)
                    fragment.suffix = " ";
                if (partText == "THUNDERSTORMS" || partText == "THUNDERSTORMS.")
                {
                    fragment.head = "THUNDER-";
                    fragment.tail = partText.substr(7);
                }
                visit(std::move(fragment));
            };
            while (parts.Next(part, lastPart))
            {
                anyPart = true;
                emit(part, lastPart);
            }
            // A word that ends in "..." leaves an empty last piece; it still
            // carries the blank before the next word, which would otherwise
            // be lost ("RAIN... HEAVY" must not become "RAIN...HEAVY").
            if (!anyPart && !firstPiece && lastPiece && !lastWord)
                emit(std::string_view(), true);
            firstPiece = false;
        }
    }
}

} // namespace

SpriteFont::SpriteFont(const SpriteFont& other)
    : m_glyphs(other.m_glyphs),
      m_name(other.m_name),
      m_pictureBytes(other.m_pictureBytes),
      m_pictureSize(other.m_pictureSize),
      m_glyphTableBytes(other.m_glyphTableBytes),
      m_glyphTableSize(other.m_glyphTableSize)
{
    IndexCharacters();
}

SpriteFont& SpriteFont::operator=(const SpriteFont& other)
{
    if (this == &other)
        return *this;
    m_glyphs = other.m_glyphs;
    m_name = other.m_name;
    m_pictureBytes = other.m_pictureBytes;
    m_pictureSize = other.m_pictureSize;
    m_glyphTableBytes = other.m_glyphTableBytes;
    m_glyphTableSize = other.m_glyphTableSize;
    IndexCharacters();
    ForgetWarnings();
    ReleaseTextures();
    m_lineHeight = 0;
    return *this;
}

void SpriteFont::TakeAsset(const FontAsset& asset)
{
    m_name = asset.name;
    ForgetWarnings();
    m_pictureBytes = asset.picture;
    m_pictureSize = asset.pictureSize;
    m_glyphTableBytes = asset.glyphTable;
    m_glyphTableSize = asset.glyphTableSize;
}

void SpriteFont::LoadGlyphs(const FontAsset& asset)
{
    TakeAsset(asset);
    ParseGlyphTable();
}

void SpriteFont::Init(const FontAsset& asset, RenderManager& renderer)
{
    if (m_shadowTexture)
        return;

    TakeAsset(asset);

    // Never trust a count beyond the bytes that are really there.
    const uint8_t* picture = m_pictureBytes ? m_pictureBytes->data() : nullptr;
    const size_t pictureCount =
        m_pictureBytes ? static_cast<size_t>(std::min<uint64_t>(m_pictureSize, m_pictureBytes->size()))
                       : 0;
    m_texture.reset();
    OpResult result = TextureCache::GetTexture(m_name, m_texture, picture, pictureCount,
                                               glm::vec2(0.0f), glm::vec2(0.0f));
    if (!result.success)
        FatalError("Could not load spritefont " + m_name + ": " + result.errorText);

    EngineLog("SpriteFont::Init: %s, frame %llu", m_name.c_str(),
              static_cast<unsigned long long>(renderer.m_window.m_frameCount));

    const int width = m_texture->m_width;
    const int height = m_texture->m_height;
    const std::string base = "fonts/" + m_name;

    const bool masks = WhiteOrClear(*m_texture);
    std::shared_ptr<GLTexture> outline;
    if (!TextureCache::GetDynamicTexture(base + "_Outline", outline, width, height, masks))
        RenderVariant(renderer, *outline, *m_texture, OutlineOffsets);
    m_outlineTexture = outline;

    std::shared_ptr<GLTexture> shadow;
    if (!TextureCache::GetDynamicTexture(base + "_Shadow", shadow, width, height, masks))
        RenderVariant(renderer, *shadow, *m_texture, ShadowOffsets);
    m_shadowTexture = shadow;

    std::shared_ptr<GLTexture> titleShadow;
    if (!TextureCache::GetDynamicTexture(base + "_ShadowTitle", titleShadow, width, height, masks))
        RenderVariant(renderer, *titleShadow, *m_shadowTexture, TitleShadowOffsets);
    m_titleShadowTexture = titleShadow;

    EngineLog("END SpriteFont::Init");

    ParseGlyphTable();
}

uint16_t SpriteFont::ReadLittleEndian(const uint8_t* bytes)
{
    uint16_t value = 0;
    std::copy_n(bytes, 2, reinterpret_cast<uint8_t*>(&value));
    if constexpr (std::endian::native == std::endian::big)
        value = static_cast<uint16_t>((value >> 8) | (value << 8));
    return value;
}

void SpriteFont::ParseGlyphTable()
{
    m_minYOffset = 5000;
    if (!m_glyphTableBytes)
        return;
    // Only whole records are read: a table whose length is not a multiple of
    // the record size ends in a fragment that is ignored, and a stated size
    // beyond the buffer is cut to the buffer.
    const uint8_t* bytes = m_glyphTableBytes->data();
    const size_t count =
        static_cast<size_t>(std::min<uint64_t>(m_glyphTableSize, m_glyphTableBytes->size()));
    for (size_t at = 0; count - at >= GlyphRecordSize; at += GlyphRecordSize)
    {
        const uint8_t* record = bytes + at;
        const int16_t code = static_cast<int16_t>(ReadLittleEndian(record + 0));
        FontGlyph glyph;
        glyph.advance = static_cast<float>(ReadLittleEndian(record + 2));
        glyph.atlasX = static_cast<float>(ReadLittleEndian(record + 4));
        glyph.atlasY = static_cast<float>(ReadLittleEndian(record + 6));
        glyph.width = static_cast<float>(ReadLittleEndian(record + 8));
        glyph.height = static_cast<float>(ReadLittleEndian(record + 10));
        const int16_t xOffset = static_cast<int16_t>(ReadLittleEndian(record + 12));
        const int16_t yOffset = static_cast<int16_t>(ReadLittleEndian(record + 14));
        glyph.xOffset = static_cast<float>(xOffset);
        glyph.yOffset = static_cast<float>(yOffset);
        AddGlyph(code, glyph);
        m_minYOffset = std::min(m_minYOffset, yOffset);
    }
    IndexCharacters();
}

void SpriteFont::AddGlyph(int32_t code, const FontGlyph& glyph)
{
    m_glyphs.emplace(code, glyph); // the first record of a code wins
    m_lineHeight = std::max(m_lineHeight, static_cast<int32_t>(glyph.height));
}

void SpriteFont::IndexCharacters()
{
    for (int32_t code = -128; code < 128; ++code)
    {
        const auto it = m_glyphs.find(code);
        m_byCharacter[static_cast<size_t>(code + 128)] = it == m_glyphs.end() ? nullptr : &it->second;
    }
}

const FontGlyph* SpriteFont::GetGlyph(char character) const
{
    return m_byCharacter[static_cast<size_t>(CharacterCode(character) + 128)];
}

void SpriteFont::ForgetWarnings()
{
    for (std::atomic<uint64_t>& word : m_warnedHere)
        word.store(0, std::memory_order_relaxed);
}

void SpriteFont::WarnMissing(char character) const
{
    const int32_t code = CharacterCode(character);
    const size_t bit = static_cast<size_t>(code + 128);
    std::atomic<uint64_t>& word = m_warnedHere[bit / 64];
    const uint64_t mask = uint64_t(1) << (bit % 64);
    if ((word.load(std::memory_order_relaxed) & mask) != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(WarnedMutex());
        auto font = Warned().find(m_name);
        if (font == Warned().end())
            font = Warned().emplace(m_name, std::bitset<256>()).first;
        const bool warned = font->second.test(bit);
        font->second.set(bit);
        word.fetch_or(mask, std::memory_order_relaxed);
        if (warned)
            return;
    }
    std::cerr << "WARNING: Character '" << character << "' (#" << code << ") does not exist in "
              << m_name << std::endl;
}

glm::vec2 SpriteFont::PlaceGlyph(char character, glm::vec2& pen, glm::vec4* source, float& carry,
                                 float letterSpacing, bool noTrailingExtra) const
{
    const FontGlyph* glyph = GetGlyph(character);
    if (glyph == nullptr)
        WarnMissing(character);
    return PlaceFound(glyph, pen, source, carry, letterSpacing, noTrailingExtra);
}

glm::vec2 SpriteFont::PlaceCharacter(const Utf8Drawn& character, glm::vec2& pen, glm::vec4* source, float& carry,
                                     float letterSpacing, bool noTrailingExtra) const
{
    glm::vec2 first = pen;
    for (size_t k = 0; k < character.glyphs.size(); ++k)
    {
        const bool last = k + 1 == character.glyphs.size();
        const glm::vec2 at = PlaceDrawn(character, k, pen, k == 0 ? source : nullptr, carry, letterSpacing,
                                        last && noTrailingExtra);
        if (k == 0)
            first = at;
    }
    return first;
}

glm::vec2 SpriteFont::PlaceDrawn(const Utf8Drawn& character, size_t k, glm::vec2& pen, glm::vec4* source,
                                 float& carry, float letterSpacing, bool noTrailingExtra) const
{
    const char code = character.glyphs[k];
    const FontGlyph* glyph = character.known ? GetGlyph(code) : nullptr;
    if (glyph == nullptr)
        WarnMissing(code);
    return PlaceFound(glyph, pen, source, carry, letterSpacing, noTrailingExtra);
}

glm::vec2 SpriteFont::PlaceFound(const FontGlyph* glyph, glm::vec2& pen, glm::vec4* source, float& carry,
                                 float letterSpacing, bool noTrailingExtra) const
{
    m_placedGlyphs.fetch_add(1, std::memory_order_relaxed);
    if (glyph == nullptr)
    {
        const glm::vec2 at = pen;
        pen.x += 20.0f;
        if (source != nullptr)
            *source = glm::vec4(0.0f);
        return at;
    }

    const glm::vec2 at(pen.x + glyph->xOffset, pen.y + glyph->yOffset);
    if (source != nullptr)
        *source = glm::vec4(glyph->atlasX, glyph->atlasY, glyph->width, glyph->height);

    float extra = RoundHalfAway(carry);
    // A glyph much wider than its advance pushes the next one away; the
    // carry pays the push back over the following characters.
    if (glyph->width - 5.0f > glyph->advance + extra)
        extra = glyph->width - 5.0f - glyph->advance;
    carry = carry - extra + letterSpacing;
    pen.x += glyph->advance + (noTrailingExtra ? 0.0f : extra);
    return at;
}

void SpriteFont::DrawString(SpriteBatch& batch, const std::string& text, const glm::vec2& position,
                            const float& letterSpacing, const RGBAColor& color, bool titleShadow,
                            bool alignTop, const RGBAColor& shadowColor)
{
    if (text.empty())
        return;
    // A font that was never initialised (or was released) has nothing to draw with.
    if (!m_texture || !m_outlineTexture || !m_shadowTexture || !m_titleShadowTexture)
        return;

    const float topAdjust = alignTop ? static_cast<float>(m_minYOffset) : 0.0f;
    const glm::vec2 start(position.x, position.y - topAdjust);
    const GLTexture& shadow = titleShadow ? *m_titleShadowTexture : *m_shadowTexture;

    // Shadows and outlines of every character lie under all glyphs. A
    // shadow in the outline's colour: where a character's shadow and its
    // neighbour's outline meet, either one gives the same pixels, so all the
    // shadows go first and then all the outlines. Two texture changes for the
    // text instead of two for each of its characters (neighbours' outlines
    // and shadows overlap), each of which the software renderer keeps for the
    // whole frame. A shadow of another colour goes under each outline.
    const bool layered = shadowColor == OutlineColor;
    glm::vec2 pen = start;
    float carry = letterSpacing;
    for (int layer = 0; layer < (layered ? 2 : 1); ++layer)
    {
        pen = start;
        carry = letterSpacing;
        for (size_t i = 0; i < text.size();)
        {
            const Utf8Drawn character = Utf8DrawnAt(text, i);
            i += character.length;
            for (size_t k = 0; k < character.glyphs.size(); ++k)
            {
                glm::vec4 source;
                const glm::vec2 at = PlaceDrawn(character, k, pen, &source, carry, letterSpacing, false);
                source.z += 1.0f;
                source.w += 1.0f;
                if (!layered || layer == 0)
                    batch.DrawTextureRegion(source, shadow, shadowColor, at, 0.0f, 1.0f);
                if (!layered || layer == 1)
                    batch.DrawTextureRegion(source, *m_outlineTexture, OutlineColor, at, 0.0f, 1.0f);
            }
        }
    }

    pen = start;
    carry = letterSpacing;
    for (size_t i = 0; i < text.size();)
    {
        const Utf8Drawn character = Utf8DrawnAt(text, i);
        i += character.length;
        for (size_t k = 0; k < character.glyphs.size(); ++k)
        {
            glm::vec4 source;
            const glm::vec2 at = PlaceDrawn(character, k, pen, &source, carry, letterSpacing, false);
            batch.DrawTextureRegion(source, *m_texture, color, at, 0.0f, 1.0f);
        }
    }
}

void SpriteFont::DrawStringAlpha(SpriteBatch& batch, const std::string& text,
                                 const glm::vec2& position, const float& letterSpacing,
                                 const RGBAColor& color, float alpha, bool titleShadow,
                                 bool alignTop)
{
    RGBAColor faded = color;
    faded.a = static_cast<uint8_t>(static_cast<int>(alpha * 255.0f));
    DrawString(batch, text, position, letterSpacing, faded, titleShadow, alignTop,
               RGBAColor(20, 20, 20, 255));
}

glm::vec2 SpriteFont::MeasureString(const std::string& text, float letterSpacing) const
{
    glm::vec2 pen(0.0f);
    float carry = letterSpacing;
    int32_t height = 0;
    for (size_t i = 0; i < text.size();)
    {
        const Utf8Drawn character = Utf8DrawnAt(text, i);
        i += character.length;
        PlaceCharacter(character, pen, nullptr, carry, letterSpacing, i == text.size());
        for (const char code : character.glyphs)
        {
            const FontGlyph* glyph = character.known ? GetGlyph(code) : nullptr;
            if (glyph != nullptr)
                height = std::max(height, static_cast<int32_t>(glyph->height));
        }
    }
    return {pen.x, static_cast<float>(height)};
}

float SpriteFont::GetStringWidth(const std::string& text, float letterSpacing) const
{
    return MeasureString(text, letterSpacing).x;
}

float SpriteFont::GetHalfStringWidth(const std::string& text, float letterSpacing) const
{
    return RoundHalfAway(GetStringWidth(text, letterSpacing) * 0.5f);
}

void SpriteFont::WrapText(const std::string& text, const glm::vec2& maxSize, uint64_t lineHeight,
                          Pages& pages, float letterSpacing) const
{
    const float maxWidth = maxSize.x;
    auto width = [&](const std::string& s) { return MeasureString(s, letterSpacing).x; };

    Page page;
    auto addLine = [&](const std::string& line) {
        // In floating point, so that a large line height cannot wrap around
        // and close pages at random.
        const bool full = lineHeight != NoPageLimit &&
                          static_cast<double>(lineHeight) * static_cast<double>(page.size()) >
                              static_cast<double>(maxSize.y);
        if (full)
        {
            pages.push_back(std::move(page));
            page = Page();
        }
        page.push_back(line);
    };

    // The bytes of the longest prefix of s from position from that is no
    // wider than the line, and never less than one character, so that
    // cutting always moves on; a character of several bytes is never cut.
    // Prefix widths only grow, so the scan stops at the first one that
    // does not fit: cutting a word of n characters costs n placements, not n
    // squared.
    auto longestFittingPrefix = [&](const std::string& s, size_t from) {
        size_t best = Utf8DrawnAt(s, from).length;
        glm::vec2 pen(0.0f);
        float carry = letterSpacing;
        for (size_t end = from; end < s.size();)
        {
            const Utf8Drawn character = Utf8DrawnAt(s, end);
            end += character.length;
            if (!character.glyphs.empty())
            {
                // Width up to this character: the pen before it plus that
                // one without its trailing extra.
                glm::vec2 probe = pen;
                float probeCarry = carry;
                PlaceCharacter(character, probe, nullptr, probeCarry, letterSpacing, true);
                if (probe.x > maxWidth)
                    break;
                PlaceCharacter(character, pen, nullptr, carry, letterSpacing, false);
            }
            best = std::max(best, end - from);
        }
        return best;
    };

    // The open line is measured as it grows: the pen and carry after its
    // characters (each placed as one that others follow) are kept, so the
    // width of the line with a fragment after it costs the fragment's
    // characters only. Measuring the whole line again for every fragment
    // made a long line of short words cost its length squared.
    std::string line;
    glm::vec2 linePen(0.0f);
    float lineCarry = letterSpacing;
    auto placeOnLine = [&](const std::string& s) {
        for (size_t i = 0; i < s.size();)
        {
            const Utf8Drawn character = Utf8DrawnAt(s, i);
            i += character.length;
            PlaceCharacter(character, linePen, nullptr, lineCarry, letterSpacing, false);
        }
    };
    auto setLine = [&](std::string start) {
        line = std::move(start);
        linePen = glm::vec2(0.0f);
        lineCarry = letterSpacing;
        placeOnLine(line);
    };
    auto appendToLine = [&](const std::string& s) {
        line += s;
        placeOnLine(s);
    };
    // MeasureString(line + s).x.
    auto widthWith = [&](const std::string& s) {
        if (s.empty())
            return width(line);
        glm::vec2 pen = linePen;
        float carry = lineCarry;
        for (size_t i = 0; i < s.size();)
        {
            const Utf8Drawn character = Utf8DrawnAt(s, i);
            i += character.length;
            PlaceCharacter(character, pen, nullptr, carry, letterSpacing, i == s.size());
        }
        return pen.x;
    };

    ForEachFragment(text, [&](Fragment fragment) {
        // A word broken after its head goes round once more as its tail.
        for (bool again = true; again;)
        {
            again = false;
            const std::string whole = fragment.text + fragment.suffix;
            if (widthWith(whole) <= maxWidth)
            {
                appendToLine(whole);
                break;
            }
            if (fragment.suffix == " " && widthWith(fragment.text) < maxWidth)
            {
                appendToLine(fragment.text); // the space is dropped, the line stays open
                break;
            }
            if (!fragment.head.empty() && MeasureString(line + fragment.head, 0.0f).x < maxWidth)
            {
                appendToLine(fragment.head);
                fragment = Fragment{fragment.tail, "", "", fragment.suffix};
                again = true;
                continue;
            }

            std::vector<std::string> pieces;
            if (width(whole) <= maxWidth)
            {
                pieces.push_back(whole);
            }
            else
            {
                for (size_t at = 0; at < whole.size();)
                {
                    const size_t n = longestFittingPrefix(whole, at);
                    pieces.push_back(whole.substr(at, n));
                    at += n;
                }
            }
            if (!line.empty())
                addLine(line);
            for (size_t k = 0; k + 1 < pieces.size(); ++k)
                addLine(pieces[k]);
            setLine(pieces.empty() ? std::string() : pieces.back());
        }
    });
    addLine(line);
    pages.push_back(std::move(page));
}

void SpriteFont::ReleaseTextures()
{
    m_texture.reset();
    m_outlineTexture.reset();
    m_shadowTexture.reset();
    m_titleShadowTexture.reset();
}

void SpriteFont::DumpGlyphs() const
{
    for (const auto& [code, glyph] : m_glyphs)
    {
        std::cout << "'" << static_cast<char>(code) << "': offset " << glyph.xOffset << ", "
                  << glyph.yOffset << ". xywh " << glyph.atlasX << ", " << glyph.atlasY << ", "
                  << glyph.width << ", " << glyph.height << ". width " << glyph.advance << "\n";
    }
}

} // namespace Quorin
