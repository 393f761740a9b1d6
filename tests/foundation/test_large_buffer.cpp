// Large buffers: sized and zeroed like any vector, and from 4 MiB on advised
// for huge pages so that their first writes fault 2 MiB at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/LargeBuffer.h"
#include "support/HugePageAdvice.h"

namespace
{

constexpr size_t MiB = size_t(1) << 20;

TEST(LargeBuffer, IsSizedAndZeroedAndAdvisedFromFourMebibytes)
{
    const bool kernelTakesAdvice = testsupport::HugePagesOnAdvice();
    struct Case
    {
        size_t size;
        bool advised;
    };
    for (const Case& c : {Case{0, false}, Case{100, false}, Case{4 * MiB - 1, false}, Case{4 * MiB, true},
                          Case{12 * MiB + 5, true}})
    {
        std::vector<uint8_t> buffer;
        SizeLargeBuffer(buffer, c.size);
        ASSERT_EQ(buffer.size(), c.size);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; })) << c.size;
        if (c.advised && kernelTakesAdvice)
        {
            // The middle of the buffer always lies between 2 MiB boundaries.
            EXPECT_TRUE(testsupport::AdvisedForHugePages(buffer.data() + c.size / 2)) << c.size;
        }
    }
}

TEST(LargeBuffer, AFilledBufferOnlyChangesSize)
{
    std::vector<uint8_t> buffer(8 * MiB, 7);
    SizeLargeBuffer(buffer, 9 * MiB);
    ASSERT_EQ(buffer.size(), 9 * MiB);
    EXPECT_EQ(buffer[8 * MiB - 1], 7);
    EXPECT_EQ(buffer[8 * MiB], 0);
}

} // namespace
