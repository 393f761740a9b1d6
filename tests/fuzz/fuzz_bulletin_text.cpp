// Fuzz target: a bulletin's text as the two bulletin presentations make it
// ready, with the font "tarnixa" they use: the crawl's one line, cut into
// the crawl's chunks and moved across the screen with the ring of chunk
// textures turning (no window: the textures get no storage), and the
// scroll's lines. Both stay within the text's bound; the crawl line keeps
// no line feed and no run of spaces; the chunks put the crawl line back
// together; the ring keeps its slot for the first chunk on screen.
//
// Input: one byte for the seconds each crawl step moves on (times 1/8),
// then the bulletin text.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/SpriteFont.h"
#include "presentation/BulletinText.h"
#include "presentation/CrawlScroller.h"
#include "presentation/Segment.h"
#include "presentation/WarningCrawl.h"

namespace
{

Quorin::SpriteFont& Font()
{
    static Quorin::SpriteFont font;
    return font;
}

// The crawl's steps per input: enough to pass a few chunks of a short text.
constexpr int CrawlSteps = 64;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    std::ifstream file(ZEPHRA_SOURCE_DIR "/assets/fonts/tarnixa-bin.bin", std::ios::binary);
    auto table = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(file),
                                                        std::istreambuf_iterator<char>());
    if (table->empty())
        fuzzing::Broken("the glyph table of tarnixa cannot be read");
    FontAsset asset;
    asset.name = "tarnixa";
    asset.glyphTableSize = table->size();
    asset.glyphTable = table;
    Font().LoadGlyphs(asset);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const double step = input.Byte() / 8.0;
    const std::string text = input.RestText();

    const std::string line = bulletin_text::CrawlLine(text);
    if (line.size() > bulletin_text::MaxLength)
        fuzzing::Broken("the crawl line is longer than the bound");
    if (line.find('\n') != std::string::npos || line.find("  ") != std::string::npos)
        fuzzing::Broken("the crawl line keeps a line feed or a run of spaces");

    CrawlScroller crawl;
    crawl.Init(line, Font(), WarningCrawl::Velocity, WarningCrawl::LetterSpacing, WarningCrawl::TextColor,
               WarningCrawl::TextOrigin);
    std::string joined;
    for (const std::string& chunk : crawl.m_chunks)
    {
        if (chunk.empty() || chunk.size() > CrawlScroller::ChunkLength)
            fuzzing::Broken("a crawl chunk is empty or longer than a chunk");
        joined += chunk;
    }
    if (joined != line || crawl.m_offsets.size() != crawl.m_chunks.size())
        fuzzing::Broken("the chunks do not make the crawl line");
    // The ring slot of chunk 0 in the current pass: a recycled chunk moves
    // the ring on by one, only a restart may change it.
    auto slotOfFirst = [&crawl] {
        return (crawl.m_ringIndex + CrawlScroller::RingSize - crawl.m_firstChunk % CrawlScroller::RingSize) %
               CrawlScroller::RingSize;
    };
    uint32_t base = slotOfFirst();
    for (int i = 0; i < CrawlSteps && crawl.HasChunks(); ++i)
    {
        const uint32_t before = crawl.m_firstChunk;
        crawl.Update(step);
        crawl.Recycle(0.0);
        if (crawl.m_firstChunk > crawl.GetChunkCount() || crawl.m_ringIndex >= CrawlScroller::RingSize)
            fuzzing::Broken("the crawl's ring points past its chunks");
        if (crawl.m_firstChunk > before + 1)
            fuzzing::Broken("the crawl skipped a chunk");
        if (crawl.m_firstChunk > before && slotOfFirst() != base)
            fuzzing::Broken("the ring slot of a chunk moved away from it");
        base = slotOfFirst();
    }

    const std::vector<std::string> lines = bulletin_text::ScrollLines(text, Font(), Segment::BulletinTextSpacing);
    size_t total = 0;
    for (const std::string& scrollLine : lines)
        total += scrollLine.size();
    if (total > 2 * bulletin_text::MaxLength)
        fuzzing::Broken("the scroll's lines hold far more than the bounded text");
    return 0;
}
