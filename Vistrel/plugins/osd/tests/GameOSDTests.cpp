/*
 * Checks which on-screen-display keys a GameOSD takes for itself in game mode and passes to the
 * monitor as writes of code 0xE1. A KeyDdc registered as the DDC plug-in records those writes, and
 * its two switches let a test hide the code or refuse the write. HandleKey's result tells whether
 * the key was consumed; false leaves it to the menu.
 */
#include "Vistrel/plugins/osd/GameOSD.h"

#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <tuple>

namespace Lumira {
namespace {

class KeyDdc : public Lumira::Testing::DdcStub {
public:
    using DdcStub::DdcStub;
    bool GetSupportedValues(std::uint32_t, std::int32_t code, std::vector<std::int32_t>*) override
    {
        // The value list stays untouched, so support shows in the result alone.
        return code == 0xE1 && listsKeys;
    }
    bool SetVCP(std::uint32_t, std::int32_t code, std::int32_t value, Token*) override
    {
        // Recorded before the answer, so a refused write appears in the list as well.
        writes.emplace_back(static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(value));
        return takesWrites;
    }

    bool listsKeys = true;
    bool takesWrites = true;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> writes;
};

class GameOSDTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ddc_ = new KeyDdc(&product_);
        product_.Register(PluginIds::Ddc, Lumira::Testing::MakePluginFactory([this](IProduct*) -> IPlugin* { return ddc_; }));
    }

    Lumira::Testing::PluginTestProduct product_;
    KeyDdc* ddc_ = nullptr;
};

TEST_F(GameOSDTest, InGameModeTheFourMenuKeysGoToTheMonitor)
{
    GameOSD game(&product_);
    game.SetMode(GameOSD::GameMode);
    // The monitor gets the key without its middle byte: 0xE00078 becomes 0xE078.
    for (const auto& [key, value] : {std::pair{0xE00078u, 0xE078}, {0xE00079u, 0xE079}, {0xE0007Bu, 0xE07B},
                                     {0xE0007Fu, 0xE07F}}) {
        ddc_->writes.clear();
        EXPECT_TRUE(game.HandleKey(key, 1)) << std::hex << key;
        EXPECT_EQ(ddc_->writes, (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0xE1, value}}));
    }
    ddc_->writes.clear();
    EXPECT_FALSE(game.HandleKey(0xE00062, 1));
    EXPECT_TRUE(ddc_->writes.empty());
}

TEST_F(GameOSDTest, AKeyWhoseWriteWasRefusedIsLeftToTheMenu)
{
    GameOSD game(&product_);
    game.SetMode(GameOSD::GameMode);
    ddc_->takesWrites = false;
    EXPECT_FALSE(game.HandleKey(0xE0007B, 1));
}

TEST_F(GameOSDTest, OffOrWithoutTheKeyCodeNothingIsForwarded)
{
    GameOSD game(&product_);
    EXPECT_FALSE(game.HandleKey(0xE0007B, 1));
    game.ResetKeys();

    // Here the mode is on but the monitor does not list 0xE1, so neither the key nor the reset may
    // write.
    game.SetMode(GameOSD::GameMode);
    ddc_->listsKeys = false;
    EXPECT_FALSE(game.HandleKey(0xE0007B, 1));
    game.ResetKeys();
    EXPECT_TRUE(ddc_->writes.empty());

    ddc_->listsKeys = true;
    // With the mode on and the code listed, a reset writes 0 even though no key was forwarded
    // before it.
    game.ResetKeys();
    EXPECT_EQ(ddc_->writes, (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{0xE1, 0}}));
}

} // namespace
} // namespace Lumira
