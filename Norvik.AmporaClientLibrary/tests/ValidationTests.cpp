/*
 * Runs the power validation under simulated firmware, SMBIOS and service conditions and checks the
 * status number it returns, where 0 means passed. The same number is stored in
 * CommonViewModel::IsValidationFailure, which several tests preset so that a missing write would
 * show. Most tests prepare the firmware or server first, open the in-process road, and then
 * validate; without that road the validation returns 0 and sends nothing. The first check that
 * fails decides the number.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/ValidationAccesser.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Simulators/service/ServiceRpcServer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using KRELAccess::ValidationAccesser;

// Fails the n-th BIOS command with a service status; every other call reaches the simulated service.
class FailNthBiosCommand final : public Platform::Rpc::RpcServer {
public:
    FailNthBiosCommand(std::shared_ptr<Simulators::Service::ServiceCore> core, int failing, std::int32_t status)
        : inner_(std::move(core)), failing_(failing), status_(status)
    {
    }
    Platform::Rpc::OpenReply Open(const std::string& endpoint, const std::string& clientId) override
    {
        return inner_.Open(endpoint, clientId);
    }
    Platform::Rpc::CommandReply Execute(const Platform::Rpc::CommandCall& call,
                                        const Platform::Rpc::ProgressSink& progress) override
    {
        // The order of the conditions keeps the count right, because seen_ grows only for command
        // 2 of WMIService. With failing_ at 2, the first such command passes, the second returns
        // status_, and the third passes again because the count is then 3.
        if (call.module == "WMIService" && call.command == 2 && ++seen_ == failing_) {
            return Platform::Rpc::CommandReply{status_, ""};
        }
        return inner_.Execute(call, progress);
    }
    void Close(const std::string& endpoint, const std::string& clientId) override { inner_.Close(endpoint, clientId); }

private:
    // Built on the core handed to the constructor, so forwarded calls act on the firmware that the
    // test has prepared.
    Simulators::Service::ServiceRpcServer inner_;
    int failing_;
    std::int32_t status_;
    // Atomic so that commands arriving on different threads are each counted once.
    std::atomic<int> seen_{0};
};

class ValidationTest : public FirmwareLibraryTest {
protected:
    std::int32_t Validate() { return ValidationAccesser().CheckPowerValidation().get(); }

    // Replaces the whole 128-byte buffer with zeros except for byte 3, which the power-control-2
    // check depends on: 0x01 lets it pass, 0x00 leads to status 5.
    void SetFeatures(std::uint8_t byte3)
    {
        Bytes features(128, 0);
        features[3] = byte3;
        service.Firmware().SetBiosWmiBuffer(1, 13, features);
    }
};

TEST_F(ValidationTest, OffTheInProcessRoadItPassesWithoutAsking)
{
    // Starts at 8 to show that passing writes 0 and does not keep an earlier status.
    CommonViewModel::IsValidationFailure = 8;
    EXPECT_EQ(Validate(), 0);
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 0);
    EXPECT_EQ(ServiceLineCount(), 0u);
}

TEST_F(ValidationTest, TheFirstFailingCheckDecidesTheStatus)
{
    struct Case {
        const char* name;
        std::uint8_t powerControl2;
        const char* powerControl;
        std::int32_t status;
    };
    // The "neither" row fixes the order: with both conditions failing the result is 5 and not 4,
    // so power control 2 is checked before the "Power Control" setting.
    for (const Case& c : {Case{"passes", 0x01, "Enable", 0}, Case{"no power control 2", 0x00, "Enable", 5},
                          Case{"neither", 0x00, "Disable", 5}, Case{"power control disabled", 0x01, "Disable", 4}}) {
        SCOPED_TRACE(c.name);
        SetFeatures(c.powerControl2);
        ASSERT_EQ(service.Firmware().SetBiosSetting("Power Control", c.powerControl, ""),
                  Simulators::Service::BiosSettingStatus::Success);
        // No row expects 9, so a match below proves that this run wrote the status.
        CommonViewModel::IsValidationFailure = 9;
        OpenInProcessRoad();
        EXPECT_EQ(Validate(), c.status);
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), c.status);
    }
    // The last row ended with status 4, so a failure at power control does not take back the
    // battery charge support.
    EXPECT_TRUE(CommonViewModel::IsBatteryChargeSupported.load());
}

TEST_F(ValidationTest, AMachineOfAnotherMakerStopsAfterTheManufacturer)
{
    OpenInProcessRoad();
    // Cleared SMBIOS data names no manufacturer, which is handled like a different one: status 2,
    // and battery charge support is not set.
    service.Smbios().Clear();
    EXPECT_EQ(Validate(), 2);
    EXPECT_FALSE(CommonViewModel::IsBatteryChargeSupported.load());
}

// BIOS commands in order: the road's probe (1), the validation's probe (2),
// the power-control-2 read (3). Only a caller the service turns away lacks
// the capability; an error of the probe is a failed validation.
TEST_F(ValidationTest, ARefusedProbeIsStatus1AndAFailingProbeOrReadStatus11)
{
    struct Case {
        int failing;
        std::int32_t commandStatus;
        std::int32_t status;
    };
    for (const Case& c : {Case{2, 5, 1}, Case{2, 0x20000005, 11}, Case{3, 0x20000005, 11}}) {
        SCOPED_TRACE(testing::Message() << c.failing << " " << c.commandStatus);
        // Closes the connection of the fixture or of the previous row, so that the new server sees
        // the road's probe as its command 1. If that probe were skipped, the failing number would
        // hit a different command.
        Zodado::Client::SDKs::WMISDK::WMIHelper::CloseWMIConnection();
        Platform::Rpc::InstallInProcessServer(
            std::make_shared<FailNthBiosCommand>(service.SharedCore(), c.failing, c.commandStatus));
        OpenInProcessRoad();
        EXPECT_EQ(Validate(), c.status);
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), c.status);
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
