// Test helper for tests without a GL context: a GLTexture that claims a GL
// name and size but never had GPU storage, and forgets the name before it
// is destroyed.
#pragma once

#include <cstdint>

#include "engine/GLTexture.h"

namespace EngineTest
{

struct FakeTexture : Quorin::GLTexture
{
    FakeTexture(uint32_t id, int width, int height)
    {
        m_id = id;
        m_width = width;
        m_height = height;
    }
    ~FakeTexture() { m_id = 0; }
};

} // namespace EngineTest
