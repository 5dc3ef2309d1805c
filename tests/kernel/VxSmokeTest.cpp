/*
 * Checks hashName against fixed values, including that "abc" and "ABC" hash alike, and that the
 * second argument changes the result.
 */
#include "engine/storage/VxString.h"

#include <gtest/gtest.h>

TEST(VxStringHash, WorkedValues)
{
    EXPECT_EQ(hashName("abc", 0), 26499u);
    EXPECT_EQ(hashName("ABC", 0), 26499u);
    EXPECT_EQ(hashName("abc", 1), 97u);
    EXPECT_EQ(hashName("\xE4", 0), 0x0FFFFF14u);
    EXPECT_EQ(hashName("\x01\xF0", 0), 1u);
}
