/*
 * Passes unconditionally, so the HostSmoke suite always has one test.
 */
#include <gtest/gtest.h>

TEST (HostSmoke, Placeholder)
{
    SUCCEED();
}
