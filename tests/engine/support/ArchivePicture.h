// Test helper: a picture of the open Data.000, decoded, top row first, to
// hold beside a frame that draws it.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "foundation/DataManager.h"
#include "support/Shot.h"

namespace EngineTest
{

inline Shot ArchivePicture(const std::string& name)
{
    const SharedBytes bytes = DataManager::GetData(name);
    Shot picture;
    unsigned width = 0;
    unsigned height = 0;
    EXPECT_EQ(lodepng::decode(picture.pixels, width, height, *bytes), 0u) << name;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return picture;
}

} // namespace EngineTest
