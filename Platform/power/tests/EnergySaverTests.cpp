#include "Platform/power/EnergySaver.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Platform::Power;

class EnergySaverTest : public Platform::Testing::PlatformTest {};

TEST_F(EnergySaverTest, ChangeReachesHandlersOnAnotherThread)
{
    std::thread::id seenOn;
    EnergySaverStatus seen = EnergySaverStatus::Disabled;
    auto token = AddEnergySaverStatusChanged([&] {
        seenOn = std::this_thread::get_id();
        seen = GetEnergySaverStatus();
    });
    SetEnergySaverStatusForTest(EnergySaverStatus::On);
    EXPECT_EQ(seen, EnergySaverStatus::On);
    EXPECT_NE(seenOn, std::this_thread::get_id());
}

TEST_F(EnergySaverTest, ReleasedTokenIsNotCalled)
{
    int calls = 0;
    auto token = AddEnergySaverStatusChanged([&] { ++calls; });
    token.Reset();
    SetEnergySaverStatusForTest(EnergySaverStatus::On);
    EXPECT_EQ(calls, 0);
}

TEST_F(EnergySaverTest, ThrowingHandlerDoesNotEndTheProcess)
{
    int calls = 0;
    auto first = AddEnergySaverStatusChanged([&] { ++calls; });
    auto throwing = AddEnergySaverStatusChanged([] { throw std::runtime_error("page gone"); });
    SetEnergySaverStatusForTest(EnergySaverStatus::Off);
    EXPECT_EQ(calls, 1);
}

} // namespace
