/*
 * Checks that a fixed-size byte queue keeps its order and its counts when it overflows, wraps and
 * is cleared.
 */
#include "ports/byte_queue.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteQueue, FullQueueDropsTheOldest) {
    TByteQueue q(4);
    // Six bytes go into four places, so 1 and 2 are lost and 3 to 6 remain.
    for (uint8_t b = 1; b <= 6; ++b)
        q.Put(b);
    EXPECT_EQ(q.Count(), 4u);
    EXPECT_EQ(q.Free(), 0u);
    for (uint8_t b = 3; b <= 6; ++b)
        EXPECT_EQ(q.Get(), b);
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(q.Get(), 0) << "an empty queue gives 0 and stays empty";
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(q.Free(), 4u);
}

TEST(ByteQueue, WrapsAroundInOrder) {
    TByteQueue q(5);
    uint8_t next = 0, expect = 0;
    for (int round = 0; round < 50; ++round) {
        // Three bytes a round in five places shift the start each time, so the wrap falls at
        // different points.
        for (int i = 0; i < 3; ++i)
            q.Put(next++);
        EXPECT_EQ(q.Count(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(q.Get(), expect++);
    }
    q.Put(1);
    q.Put(2);
    q.Clear();
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(q.Capacity(), 5u);
}

} // namespace
