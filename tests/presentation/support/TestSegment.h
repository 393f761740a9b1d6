// Test helpers of the presentation tests: the smallest concrete segment, and
// sounds of a chosen length made in memory for a sound engine that never
// touches a device.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Sound.h"
#include "presentation/Segment.h"

namespace PresentationTest
{

class TestSegment : public Segment
{
public:
    TestSegment(const std::string& title1 = "Title One", const std::string& title2 = "Title Two")
        : Segment(title1, title2)
    {
    }
    std::string GetName() override { return "Test Segment"; }
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<TestSegment>(); }
    void CollectData(DataSetCollection& /*data*/) override {}
};

// A mono 16-bit WAV file of silence lasting the given milliseconds.
inline AudioAsset SilentWav(unsigned milliseconds, unsigned rate = 8000)
{
    const uint32_t frames = rate * milliseconds / 1000;
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> bytes;
    auto put = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    auto put32 = [&](uint32_t v) { put(&v, 4); };
    auto put16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    put32(36 + dataBytes);
    put("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    put("data", 4);
    put32(dataBytes);
    bytes.resize(bytes.size() + dataBytes, 0);

    AudioAsset asset;
    asset.size = bytes.size();
    asset.bytes = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    return asset;
}

} // namespace PresentationTest
