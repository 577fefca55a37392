// The generator's own random numbers: the same stream on every platform, and unbiased ranges.
#include "erpdb/demo/DemoRandom.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace norva::erpdb;

TEST(DemoRandom, StreamMatchesReferenceImplementation)
{
    // Computed with an independent implementation of splitmix64 seeding and xoshiro256**. If
    // these change, every demo database of a given seed changes with them.
    struct Case
    {
        std::uint64_t seed;
        std::uint64_t first[3];
    };
    const Case cases[] = {
        { 0, { 0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull, 0x1a5f849d4933e6e0ull } },
        { 42, { 0x15780b2e0c2ec716ull, 0x6104d9866d113a7eull, 0xae17533239e499a1ull } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        DemoRandom random(c.seed);
        for (std::uint64_t expected : c.first)
            EXPECT_EQ(random.next(), expected);
    }
}

TEST(DemoRandom, RangesStayInBoundsAndReachBothEnds)
{
    DemoRandom random(7);
    std::map<qint64, int> seen;
    for (int i = 0; i < 6000; ++i) {
        const qint64 value = random.between(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LE(value, 3);
        ++seen[value];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto &[value, count] : seen) // about 1000 each
        EXPECT_GT(count, 850) << value;

    EXPECT_EQ(random.between(5, 5), 5);
    // The full 64-bit range must not divide by zero or loop.
    random.between(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}
