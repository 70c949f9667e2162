/*
 * Runs the registered Google Test cases, with the shortened test timeouts set first.
 */
#include <gtest/gtest.h>

#include "ShortTimeouts.h"

int main(int argc, char** argv)
{
    UseTestTimeouts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
