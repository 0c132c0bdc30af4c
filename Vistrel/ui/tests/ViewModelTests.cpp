/*
 * Tests the volume and brightness view models against small fakes that keep values in plain
 * fields. Requests go through GetData and SetData; the tests then look at both the answer and the
 * fake, since a refused value must also leave the fake untouched.
 */
#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/ui/viewmodels/Volume_VM.h"
#include "Vistrel/ui/viewmodels/WmiBrightness_VM.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

struct Volume : IMasterVolume, IEndpointVolume {
    // The level is stored before it is judged, so a negative one that got this far would be
    // visible in the field.
    bool SetMasterVolume(std::int32_t level) override { return (volume = level) >= 0; }
    std::int32_t GetMasterVolume() override { return volume; }
    bool SetMute(bool value) override { return (mute = value), true; }
    std::int32_t GetMute() override { return mute ? 1 : 0; }
    bool GetEndpoints(std::map<std::string, std::string>& out) override { return (out = endpoints), true; }
    bool GetMasterEndpoint(std::string& id) override { return (id = master), true; }
    // An unknown id leaves the master as it is; the comma expression assigns and then yields true.
    bool SelectMasterEndpoint(const std::string& id) override { return endpoints.count(id) != 0 && (master = id, true); }
    // Logs each request as "id=level" and reports failure.
    bool SetEndpointVolume(const std::string& id, std::int32_t level) override
    {
        set.push_back(id + "=" + std::to_string(level));
        return false;
    }
    bool SetEndpointMute(const std::string&, bool) override { return false; }
    std::int32_t GetEndpointVolume(const std::string&) override { return 0; }
    std::int32_t GetEndpointMute(const std::string&) override { return 0; }

    std::int32_t volume = 30;
    bool mute = false;
    std::string master;
    std::map<std::string, std::string> endpoints;
    std::vector<std::string> set;
};

TEST(VolumeViewModelTest, AnswersItsKeysAsNamedValues)
{
    Volume volume;
    // One object serves as both interfaces, so master and endpoint calls land in the same state.
    Volume_VM model(&volume, &volume);
    std::string out;
    ASSERT_TRUE(model.GetData("volume", out));
    EXPECT_EQ(out, R"({"name":"volume.volume","value":"30"})");
    EXPECT_TRUE(model.SetData("mute", "1"));
    model.GetData("mute", out);
    EXPECT_EQ(out, R"({"name":"volume.mute","value":"1"})");
    EXPECT_FALSE(model.SetData("volume", "loud"));
    EXPECT_EQ(volume.volume, 30);
    // Keys are matched with their case.
    EXPECT_FALSE(model.GetData("Volume", out));
}

TEST(VolumeViewModelTest, AnEmptyDeviceMapIsAnEmptyTextAndNamesAreEscaped)
{
    Volume volume;
    Volume_VM model(&volume, &volume);
    // Starts non-empty so that the empty result must have been written.
    std::string out = "old";
    EXPECT_TRUE(model.GetData("deviceMap", out));
    EXPECT_EQ(out, "");
    volume.endpoints = {{"{a}", "Speakers \"front\""}};
    model.GetData("deviceMap", out);
    EXPECT_EQ(out, R"({"name":"volume.deviceMap","{a}":"Speakers \"front\""})");
    // Two endpoint calls are logged, and although the fake answers false to each, SetData answers
    // true.
    EXPECT_TRUE(model.SetData("test_set_ep_vol", ""));
    EXPECT_EQ(volume.set.size(), 2u);
}

struct Panel : IWmiBrightness {
    bool SetBrightness(std::int32_t value) override { return (level = value), true; }
    std::int32_t GetBrightness() override { return level; }
    bool IsSupported() override { return true; }
    std::int32_t GetLevels(std::vector<std::int32_t>&) override { return 0; }
    std::string GetInstanceName() override { return {}; }
    // Level and percent are the same here, so the stored level can be compared with the percent
    // sent in.
    std::int32_t LevelToPercent(std::int32_t value) override { return value; }
    std::int32_t PercentToLevel(std::int32_t value) override { return value; }
    std::int32_t level = 80;
};

TEST(VolumeViewModelTest, APercentOutsideItsRangeIsRefusedAndReachesNoPlugIn)
{
    Panel panel;
    WmiBrightness_VM brightness(&panel);
    Volume volume;
    Volume_VM model(&volume, &volume);
    struct Case {
        const char* value;
        bool taken;
    };
    // Both ends, 0 and 100, are taken. After "100" the refused 101 and 150 are expected to leave
    // 100, which a clamp would do too; there the false answer makes the difference. For -1 a clamp
    // would give 0.
    for (const Case& c : {Case{"0", true}, Case{"100", true}, Case{"101", false}, Case{"-1", false},
                          Case{"150", false}, Case{"40", true}}) {
        const std::int32_t before = panel.level;
        EXPECT_EQ(brightness.SetData("brightness", c.value), c.taken) << c.value;
        EXPECT_EQ(panel.level, c.taken ? std::stoi(c.value) : before) << c.value;
        const std::int32_t volumeBefore = volume.volume;
        EXPECT_EQ(model.SetData("volume", c.value), c.taken) << c.value;
        EXPECT_EQ(volume.volume, c.taken ? std::stoi(c.value) : volumeBefore) << c.value;
    }
}

TEST(VolumeViewModelTest, WithoutThePlugInEveryKeyAnswersFalse)
{
    // Null interfaces must be accepted at construction; the refusal comes later, with each
    // request.
    Volume_VM model(nullptr, nullptr);
    std::string out;
    for (const char* key : {"volume", "mute", "masterDevice", "deviceMap"}) {
        EXPECT_FALSE(model.GetData(key, out)) << key;
    }
    WmiBrightness_VM brightness(nullptr);
    EXPECT_FALSE(brightness.GetData("support", out));
    EXPECT_FALSE(brightness.SetData("brightness", "50"));
}

} // namespace
} // namespace Lumira
