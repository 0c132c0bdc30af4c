/*
 * Checks a run of the battery test through the accessor: that it leaves the caller's thread free,
 * what it records for a battery with a foreign label, what it keeps when it fails, and that it
 * does not start on the app service road. Commands pass through a gate that can hold one of them,
 * then reach the simulated service. The gate must be installed before the in-process road is
 * opened, and a held command must be released before the run is waited for.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/async/Dispatcher.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Simulators/service/ServiceRpcServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using KRELAccess::PowerAccesser;

// Holds the next command once armed, until released; otherwise the simulated service answers.
class GatedService final : public Platform::Rpc::RpcServer {
public:
    // Wraps a server on the given core, so commands through the gate and a test's direct changes
    // to the firmware meet in the same state.
    explicit GatedService(std::shared_ptr<Simulators::Service::ServiceCore> core) : inner_(std::move(core)) {}

    void Arm() { armed_ = true; }
    // May be called once for each service, since a promise takes its value only once and a second
    // call throws. After it the gate stays open, and arming again no longer holds anything.
    void Release() { open_.set_value(); }

    Platform::Rpc::OpenReply Open(const std::string& endpoint, const std::string& clientId) override
    {
        return inner_.Open(endpoint, clientId);
    }
    Platform::Rpc::CommandReply Execute(const Platform::Rpc::CommandCall& call,
                                        const Platform::Rpc::ProgressSink& progress) override
    {
        // The exchange tests and clears the flag in one step, so a single command takes the hold
        // even if several arrive together; the others go straight through.
        if (armed_.exchange(false)) {
            gate_.wait();
        }
        return inner_.Execute(call, progress);
    }
    void Close(const std::string& endpoint, const std::string& clientId) override { inner_.Close(endpoint, clientId); }

private:
    Simulators::Service::ServiceRpcServer inner_;
    std::atomic<bool> armed_{false};
    std::promise<void> open_;
    // Declared after open_ because members are initialised in this order and the future is taken
    // from that promise.
    std::shared_future<void> gate_ = open_.get_future().share();
};

class BatteryTestAccessTest : public FirmwareLibraryTest {
protected:
    void SetUp() override
    {
        FirmwareLibraryTest::SetUp();
        // Comes after the base set-up, so that the gate is the server in place when the road is
        // opened.
        Platform::Rpc::InstallInProcessServer(gated);
        OpenInProcessRoad();
    }

    // The default battery with plausible readings (29 degrees, charging at 1500 mA) and `label`.
    void SetCTLabel(const std::string& label)
    {
        // Starts from a copy of the firmware's present battery buffer, so bytes not touched below
        // keep their values.
        auto data = *service.Firmware().BiosWmiBuffer(1, 7);
        // Writes a 16-bit word with the low byte first: 1500 is 0x05DC and becomes DC 05.
        const auto put = [&data](std::size_t offset, std::uint16_t word) {
            data[offset] = static_cast<std::uint8_t>(word & 0xFF);
            data[offset + 1] = static_cast<std::uint8_t>(word >> 8);
        };
        put(10, 29);
        put(14, 1500);
        put(18, 0x0080);
        // The label field is 16 bytes long and is cleared first, so a shorter label leaves no rest
        // of the previous one behind it. The label itself must not exceed 16 characters.
        std::fill_n(data.begin() + 62, 16, 0);
        std::copy(label.begin(), label.end(), data.begin() + 62);
        service.Firmware().SetBatteryInfo(0, data);
    }

    // The log's place taken by a folder: every append fails.
    static void MakeLogUnwritable()
    {
        const auto folder = Platform::MapWindowsPath(Platform::KnownFolderPath(Platform::KnownFolder::PackageLocalCache));
        // The log file has to go first, since a folder cannot be created where a file of that name
        // stands. Removing a file that does not exist is no error.
        std::filesystem::remove(*folder / "BatteryTest.log");
        std::filesystem::create_directories(*folder / "BatteryTest.log");
    }

    // Built on the core of the fixture's own service, so what SetCTLabel writes is what the gated
    // commands read.
    std::shared_ptr<GatedService> gated = std::make_shared<GatedService>(service.SharedCore());
    std::shared_ptr<PowerAccesser> accessor = std::make_shared<PowerAccesser>();
};

TEST_F(BatteryTestAccessTest, TheCallersDispatcherRunsWhileTheTestRuns)
{
    SetCTLabel("CT0123456789AB");
    auto ui = Platform::Dispatcher::CreateManual();
    // Armed before the run starts, so the run is sure to be unfinished when is_ready is asked
    // below, whatever the timing of the threads.
    gated->Arm();
    auto run = accessor->GetBatteryTestResult();
    bool otherWorkRan = false;
    ASSERT_TRUE(ui->Post([&] { otherWorkRan = true; }));
    // Exactly one piece of work is run, the one posted here, so the waiting test has neither
    // blocked this dispatcher nor queued anything on it.
    EXPECT_EQ(ui->RunPending(), 1u);
    EXPECT_TRUE(otherWorkRan);
    EXPECT_FALSE(run.is_ready());
    gated->Release();
    run.get();
    EXPECT_TRUE(accessor->BatteryTestResult);
    // The test clock records the waits asked for; one of them must be the 10000 milliseconds of
    // the run.
    const auto sleeps = TestClock().Sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), Platform::Milliseconds(10000)), sleeps.end());
    EXPECT_EQ(accessor->BatteryProperties.SerialNumber, AppServiceAccess::Instance().BatteryProperties().SerialNumber);
}

TEST_F(BatteryTestAccessTest, ABatteryNotMadeForTheMakerGets255)
{
    SetCTLabel("CTNX-GEN-01");
    accessor->GetBatteryTestResult().get();
    // The run itself counts as successful. The 255 is its finding about the battery, not a sign
    // that the test failed to run.
    EXPECT_TRUE(accessor->BatteryTestResult);
    EXPECT_EQ(accessor->BatteryHealthStatus, 255);
    EXPECT_EQ(accessor->BatteryResults.uiOverallTestResult, 255);
}

TEST_F(BatteryTestAccessTest, AFalseRunKeepsTheEarlierRecords)
{
    // This first, successful run puts 255 into the accessor and into the shared instance, which
    // gives the failing run below something to leave untouched.
    SetCTLabel("CTNX-GEN-01");
    accessor->GetBatteryTestResult().get();
    ASSERT_TRUE(accessor->BatteryTestResult);
    ASSERT_EQ(AppServiceAccess::Instance().BatteryResults().uiOverallTestResult, 255);

    // With the log out of reach the second run ends as false. The label has changed as well, yet
    // the accessor and the shared instance both still hold the records of the first run.
    MakeLogUnwritable();
    SetCTLabel("CT0123456789AB");
    accessor->GetBatteryTestResult().get();
    EXPECT_FALSE(accessor->BatteryTestResult);
    EXPECT_EQ(accessor->BatteryResults.uiOverallTestResult, 255);
    EXPECT_EQ(accessor->BatteryHealthStatus, 255);
    EXPECT_EQ(AppServiceAccess::Instance().BatteryResults().uiOverallTestResult, 255);
}

TEST_F(BatteryTestAccessTest, OnTheAppServiceRoadNoTestRuns)
{
    // SetUp has opened the in-process road, so the flag is turned off by hand. The unchanged line
    // count shows that the run ended without sending the service a command.
    CommonViewModel::IsBraxisAccess = false;
    const auto before = ServiceLineCount();
    accessor->GetBatteryTestResult().get();
    EXPECT_FALSE(accessor->BatteryTestResult);
    EXPECT_EQ(ServiceLineCount(), before);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
