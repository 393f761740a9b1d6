// Test helpers of the presentation tests: the smallest concrete segment, and
// sounds of a chosen length made in memory for a sound engine that never
// touches a device.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/RenderManager.h"
#include "engine/Sound.h"
#include "engine/SpriteBatch.h"
#include "presentation/DataSegment.h"
#include "presentation/LDLSegment.h"
#include "presentation/NWS_Segment.h"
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

// The smallest concrete screens of each base.
class TestLDLSegment : public LDLSegment
{
public:
    TestLDLSegment() : LDLSegment("Test", "LDL") {}
    std::string GetName() override { return "Test LDL Segment"; }
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<TestLDLSegment>(); }
};

class TestDataSegment : public DataSegment
{
public:
    TestDataSegment() : DataSegment("Test", "Data") {}
    std::string GetName() override { return "Test Data Segment"; }
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<TestDataSegment>(); }
    // Paints the text texture over the layers, as the data screens do.
    void Draw(Quorin::RenderManager& renderer, const double& t) override
    {
        LDLSegment::Draw(renderer, t);
        if (TextTexture.m_id != 0)
            DrawTextTexture(*renderer.m_currentBatch);
    }
};

class TestNWSSegment : public NWS_Segment
{
public:
    TestNWSSegment() : NWS_Segment("Local Forecast") {}
    std::string GetName() override { return "Test NWS Segment"; }
    std::shared_ptr<Segment> CreateNewDerived() override
    {
        auto clone = std::make_shared<TestNWSSegment>();
        clone->CopyPageDurations(*this);
        return clone;
    }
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
