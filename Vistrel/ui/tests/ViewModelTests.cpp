#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/ui/viewmodels/Volume_VM.h"
#include "Vistrel/ui/viewmodels/WmiBrightness_VM.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

struct Volume : IMasterVolume, IEndpointVolume {
    bool SetMasterVolume(std::int32_t level) override { return (volume = level) >= 0; }
    std::int32_t GetMasterVolume() override { return volume; }
    bool SetMute(bool value) override { return (mute = value), true; }
    std::int32_t GetMute() override { return mute ? 1 : 0; }
    bool GetEndpoints(std::map<std::string, std::string>& out) override { return (out = endpoints), true; }
    bool GetMasterEndpoint(std::string& id) override { return (id = master), true; }
    bool SelectMasterEndpoint(const std::string& id) override { return endpoints.count(id) != 0 && (master = id, true); }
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
    Volume_VM model(&volume, &volume);
    std::string out;
    ASSERT_TRUE(model.GetData("volume", out));
    EXPECT_EQ(out, R"({"name":"volume.volume","value":"30"})");
    EXPECT_TRUE(model.SetData("mute", "1"));
    model.GetData("mute", out);
    EXPECT_EQ(out, R"({"name":"volume.mute","value":"1"})");
    EXPECT_FALSE(model.SetData("volume", "loud"));
    EXPECT_EQ(volume.volume, 30);
    EXPECT_FALSE(model.GetData("Volume", out));
}

TEST(VolumeViewModelTest, AnEmptyDeviceMapIsAnEmptyTextAndNamesAreEscaped)
{
    Volume volume;
    Volume_VM model(&volume, &volume);
    std::string out = "old";
    EXPECT_TRUE(model.GetData("deviceMap", out));
    EXPECT_EQ(out, "");
    volume.endpoints = {{"{a}", "Speakers \"front\""}};
    model.GetData("deviceMap", out);
    EXPECT_EQ(out, R"({"name":"volume.deviceMap","{a}":"Speakers \"front\""})");
    EXPECT_TRUE(model.SetData("test_set_ep_vol", ""));
    EXPECT_EQ(volume.set.size(), 2u);
}

TEST(VolumeViewModelTest, WithoutThePlugInEveryKeyAnswersFalse)
{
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
