#pragma once

#include "FakeHidNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// A fake HID bus for each test, with a short read time-out.
class FakeBusTest : public testing::Test {
protected:
    static constexpr int TimeoutMs = 200;

    void SetUp() override { setTimeout(TimeoutMs); }
    void TearDown() override { ::unsetenv("CORDLET_READ_TIMEOUT_MS"); }

    // Takes effect at the next open.
    static void setTimeout(int ms) { ::setenv("CORDLET_READ_TIMEOUT_MS", std::to_string(ms).c_str(), 1); }

    static spirosim::FakeHidConfig device(std::uint16_t vendorId, std::uint16_t productId,
                                          const std::string& product = "Test Spirometer")
    {
        spirosim::FakeHidConfig config;
        config.vendorId = vendorId;
        config.productId = productId;
        config.product = product;
        return config;
    }

    spirosim::FakeHidBus bus;
};
