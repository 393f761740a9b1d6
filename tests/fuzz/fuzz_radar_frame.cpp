// Fuzz target: a radar mosaic after the GIF reader, as a radar frame is made
// from it without a window: the mosaic's bytes taken into the frame cache
// and found there again, the view's crop cut out of the picture, scaled and
// recoloured by the echo floor, and the tiles that the frame's composition
// draws under and over the echoes. The decoded crop has four bytes a pixel
// of its size, and its share of the view lies within the view.
//
// Input: one byte for the echo floor, two for the map position (longitude,
// latitude), two for the view's offset (signed), one for the frame's time,
// then the GIF.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "FuzzSupport.h"
#include "engine/GifReader.h"
#include "feeds/RadarData.h"
#include "foundation/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t floors[] = {0, 5, 10, 15, 20};
    fuzzing::InputReader input(data, size);
    static uint8_t floor = 0;
    floor = floors[input.Byte() % 5];
    RadarData::DBZ_Hide = &floor;
    // From the far west of the map to past its east, from the south to past the north.
    const glm::vec2 position(-130.0f + input.Byte() * 0.3f, 20.0f + input.Byte() * 0.15f);
    const glm::ivec2 offset(static_cast<int8_t>(input.Byte()) * 8, static_cast<int8_t>(input.Byte()) * 8);
    const RadarData::TimePoint time = RadarData::TimePoint{} + std::chrono::hours(input.Byte());
    auto bytes = std::make_shared<std::vector<uint8_t>>(input.RestBytes());

    // Each input starts from an empty cache, as after a first start.
    RadarData::Cache.clear();
    RadarData::Cache[time] = bytes;
    const std::shared_ptr<std::vector<uint8_t>> cached = RadarData::GetCachedFrame(time);
    if (cached != bytes)
        fuzzing::Broken("the frame cache does not give back the bytes it took");

    RadarData radar(false, &position);
    radar.m_offset = &offset;
    (void)radar.GetVisibleTilePlacements(RadarData::BackgroundPrefix);
    (void)radar.GetVisibleTilePlacements(RadarData::OverlayPrefix);

    RadarData::Frame frame;
    frame.time = time;
    try
    {
        radar.DecodeFrame(frame, *cached);
    }
    catch (const GifException&)
    {
        // The reader refused the bytes: the frame is fetched again.
        RadarData::Cache.erase(time);
        return 0;
    }
    const double pixels = static_cast<double>(frame.cropWidth) * frame.cropHeight;
    if (frame.cropWidth < 1.0f || frame.cropHeight < 1.0f || frame.cropWidth != std::floor(frame.cropWidth) ||
        frame.cropHeight != std::floor(frame.cropHeight) || frame.pixels.size() != pixels * 4)
        fuzzing::Broken("the decoded crop has not four bytes a pixel of its size");
    if (!(frame.scaleX > 0.0f && frame.scaleX <= 1.0f && frame.scaleY > 0.0f && frame.scaleY <= 1.0f))
        fuzzing::Broken("the crop's share of the view is outside the view");
    if (!(frame.origin.x >= 0.0f && frame.origin.y >= 0.0f && frame.origin.x + frame.scaleX <= 1.0001f &&
          frame.origin.y + frame.scaleY <= 1.0001f))
        fuzzing::Broken("the crop's place in the view reaches past the view");
    RadarData::Cache.clear();
    return 0;
}
