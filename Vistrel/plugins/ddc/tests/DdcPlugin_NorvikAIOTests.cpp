/*
 * Runs the Norvik all-in-one DDC plug-in against a simulated machine, with a recording driver in
 * place of real monitors. A test adjusts the machine and the driver's answers, then calls Start,
 * which installs the machine, registers the stub plug-ins and waits for the first enumeration.
 * After that it raises plug-in events or calls the DDC methods, and compares the driver's recorded
 * calls, the sleeps on the test clock and the number of posted jobs with what it expects. The
 * worker runs on its own thread, so a test waits on a token or for the ready state before it reads
 * results.
 */
#include "Vistrel/plugins/ddc/DdcPlugin_NorvikAIO.h"

#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/plugins/ddc/DdcChannelSelection.h"
#include "Vistrel/core/events/HDREventArg.h"
#include "Vistrel/plugins/testing/DdcMachines.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/ddc/tests/RecordingDriver.h"
#include "Vistrel/display/DdcTiming.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

namespace Lumira {
namespace {

// Display ids as the plug-ins pass them. The fixture makes C the monitor that does not answer, so
// A and B serve for reads and writes.
constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;
constexpr std::uint32_t C = 0x10003;

// A subsystem of the maker's supported platforms.
constexpr std::uint32_t SupportedSubsystem = 0x22D81E2B;
// Unlike the subsystem above, this one leaves the plug-in driving its monitors: it still
// enumerates, reads and writes, and only the choice of channel changes.
constexpr std::uint32_t PellinSubsystem = 0x27A01E2B;

// Gives fixed answers except for the instance name, which is the one thing the internal-panel
// check is tested with.
class WmiPanel : public PlugInBase, public IWmiBrightness {
public:
    explicit WmiPanel(IProduct* owner) : PlugInBase(owner, PluginIds::WmiBrightness) {}
    bool SetBrightness(std::int32_t) override { return true; }
    std::int32_t GetBrightness() override { return 0; }
    bool IsSupported() override { return true; }
    std::int32_t GetLevels(std::vector<std::int32_t>&) override { return 0; }
    std::string GetInstanceName() override { return instance; }
    std::int32_t LevelToPercent(std::int32_t level) override { return level; }
    std::int32_t PercentToLevel(std::int32_t percent) override { return percent; }

    // Set by a test after the product has created this plug-in. It has the form DISPLAY\product
    // id\rest, and the middle part ties the panel to a display.
    std::string instance;
};

// Holds the worker until the test opens it.
class EmptyJob : public LumiraJobBase {
public:
    // Does no work. Its value lies in its place in the queue: once it has ended, the jobs posted
    // before it have ended too.
    JobResult Execute(IWorkToken*) override { return {}; }
};

class DdcPlugin_NorvikAIOTest : public Platform::Testing::PlatformTest {
protected:
    // The driver is shared before a plug-in exists, because the first enumeration already begins
    // inside Start.
    void SetUp() override
    {
        machine_ = Testing::DdcMachine(true);
        driver_.silent = {C};
        SetSharedDriver(&driver_);
    }

    void TearDown() override
    {
        // The product goes first, since its worker may call the driver until it has stopped; the
        // shared pointer is withdrawn after that. Start fills one of the two owners, and resetting
        // the empty one does nothing.
        app_.reset();
        owned_.reset();
        SetSharedDriver(nullptr);
    }

    // The product with the displays plug-in and the DDC plug-in, started;
    // published as the process's product when the platform tests need it.
    void Start(bool published = false)
    {
        // The machine is installed here and not in SetUp, so that a test can still edit machine_
        // beforehand.
        ASSERT_TRUE(Platform::SetCurrentMachine(machine_));
        if (published) {
            // App owns the product, so the fixture keeps a plain pointer to it. The factory must
            // have run by the end of Init, because product_ is used right below.
            app_ = std::make_unique<App>([this](App&) {
                auto product = std::make_unique<Testing::PluginTestProduct>();
                product_ = product.get();
                return product;
            });
            app_->Init();
        } else {
            owned_ = std::make_unique<Testing::PluginTestProduct>();
            product_ = owned_.get();
        }
        // Posted jobs run on the plug-in's worker, as in the product.
        product_->postToThreads = true;
        // The factories note the plug-in they create. displays_ and wmi_ therefore stay null until
        // the product has asked for that plug-in.
        product_->Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new Testing::MachineDisplaysPlugin(owner);
            return displays_;
        }));
        product_->Register(PluginIds::WmiBrightness, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            wmi_ = new WmiPanel(owner);
            return wmi_;
        }));
        product_->Register(PluginIds::Ddc, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
            return new DdcPlugin_NorvikAIO(owner);
        }));
        // Its start enumerates once the displays plug-in is ready, which it is at once.
        ddc_ = dynamic_cast<DdcPlugin_NorvikAIO*>(product_->GetPlugin(PluginIds::Ddc));
        ASSERT_NE(ddc_, nullptr);
        WaitUntilReadyAndRefreshed();
    }

    // The refresh announces ready before it loads the schedule: let it end too.
    void WaitUntilReadyAndRefreshed()
    {
        // Spins without a time limit; a plug-in that never becomes ready hangs the test here
        // instead of failing it.
        while (ddc_->GetState() != IPlugin::Ready) {
            std::this_thread::yield();
        }
        // The empty job queues up behind whatever the refresh still has to do on the worker, so
        // waiting for it waits for the schedule as well.
        IDdc::Token token;
        ASSERT_TRUE(ddc_->PostJob(std::make_shared<EmptyJob>(), &token));
        token->Wait(-1);
    }

    void EnumerateAndWait()
    {
        IDdc::Token token;
        ASSERT_TRUE(ddc_->Enumerate(&token, 0));
        // Enumerate may succeed without handing out a token; the state check below then decides
        // alone.
        if (token) {
            token->Wait(-1);
        }
        ASSERT_EQ(ddc_->GetState(), IPlugin::Ready);
    }

    // Codes read from one display, the version polls left out.
    std::vector<std::int32_t> ReadsOf(std::uint32_t display)
    {
        // Keeps the order of the calls and their repeats, which the refresh cases compare: a code
        // read twice appears twice.
        std::vector<std::int32_t> codes;
        for (const auto& call : driver_.Calls()) {
            if (call.kind == 'g' && call.display == display && call.code != VcpCode::VcpVersion) {
                codes.push_back(call.code);
            }
        }
        return codes;
    }

    // Counts sleeps of exactly this length since the test clock was last reset. Sleeps of 100, 200
    // and 100 ms give 2 for 100.
    std::size_t SleepsOf(std::uint32_t ms)
    {
        const auto sleeps = TestClock().Sleeps();
        return static_cast<std::size_t>(std::count(sleeps.begin(), sleeps.end(), Platform::Milliseconds(ms)));
    }

    // Set the promise before waiting for a later job's token: the worker cannot reach that job
    // while the gate is running.
    std::promise<void> HoldWorker() { return Testing::HoldDdcWorker(*ddc_); }

    Platform::SimulatedMachine machine_;
    // Before the product: the plug-in's worker may still use it while it stops.
    Testing::RecordingDriver driver_;
    // Start fills owned_ for a plain product and app_ for a published one. The pointers below own
    // nothing and are valid only while that owner lives.
    std::unique_ptr<Testing::PluginTestProduct> owned_;
    std::unique_ptr<App> app_;
    Testing::PluginTestProduct* product_ = nullptr;
    Testing::MachineDisplaysPlugin* displays_ = nullptr;
    WmiPanel* wmi_ = nullptr;
    DdcPlugin_NorvikAIO* ddc_ = nullptr;
};

// The driver answers 0xC6 with applicationKey and 0x14 with preset; reads lists the codes expected
// from display A in exact order. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct RefreshCase {
    const char* name;
    std::int32_t applicationKey;
    std::int32_t preset;
    std::vector<std::int32_t> reads;
};

class RefreshReadsTest : public DdcPlugin_NorvikAIOTest, public ::testing::WithParamInterface<RefreshCase> {};

// Checks that the answers to 0xC6 and 0x14 steer which further codes a refresh reads, and that
// what was read ends up in the cache.
TEST_P(RefreshReadsTest, EachRefreshReadsTheLinesCodesIntoTheCache)
{
    driver_.capabilities = "model(Varlo)vcp(10 12 14 DC 60 DF)";
    driver_.values[0xC6] = {255, GetParam().applicationKey};
    driver_.values[0x14] = {13, GetParam().preset};
    Start();
    // Start has already enumerated once. Its calls are dropped, so that ReadsOf sees a single
    // refresh and not two in a row.
    driver_.Clear();
    EnumerateAndWait();

    EXPECT_EQ(ReadsOf(A), GetParam().reads);
    for (const std::int32_t code : GetParam().reads) {
        std::int32_t minimum = 0, maximum = 0, current = 0;
        EXPECT_TRUE(ddc_->Cache().Get(A, code, minimum, maximum, current)) << code;
    }
    std::int32_t minimum = 0, maximum = 0, current = 0;
    // 0x16 is cached only in the case with preset 11; with preset 5 it was not read and Get fails.
    EXPECT_EQ(ddc_->Cache().Get(A, 0x16, minimum, maximum, current), GetParam().preset == 11);
    // 0x10 is in the capability string, yet a refresh does not read it, so being listed is not
    // enough to be cached.
    EXPECT_FALSE(ddc_->Cache().Get(A, 0x10, minimum, maximum, current));
    // The silent monitor lists nothing and is not read.
    EXPECT_TRUE(ReadsOf(C).empty());
}

// The plain case reads six codes. Key 91 adds a read of 0xDC ahead of 0xC9, which makes seven;
// preset 11 adds 0x16, 0x18 and 0x1A between 0x14 and 0x60, which makes nine. 0xC6, 0xC9 and those
// three are read although the capability string does not list them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshReadsTest,
    ::testing::Values(
        RefreshCase{"Plain", 0, 5, {0xC6, 0xC9, 0xDC, 0x12, 0x14, 0x60}},
        RefreshCase{"KeyNinetyOneReadsTheModeTwice", 91, 5, {0xC6, 0xDC, 0xC9, 0xDC, 0x12, 0x14, 0x60}},
        RefreshCase{"UserPresetReadsTheGains", 0, 11, {0xC6, 0xC9, 0xDC, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x60}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both monitors list 0xE5, but only the one whose model names MARLO has its 0x10 write sent as
// 0xE5. The model picks the channel, not the listed code.
TEST_F(DdcPlugin_NorvikAIOTest, TheMarloMonitorGetsItsChannelAtTheFirstEnumeration)
{
    driver_.capabilities = "model(Varlo)vcp(10 E5 DF)";
    driver_.capabilitiesOf[A] = "model(Norvik MARLO 27)vcp(10 E5 DF)";
    Start();
    driver_.Clear();
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x10, 40));
    ASSERT_TRUE(ddc_->SetVCPAndWait(B, 0x10, 45));
    std::vector<std::pair<std::uint32_t, std::int32_t>> writes;
    for (const auto& call : driver_.Calls()) {
        if (call.kind == 's') {
            writes.emplace_back(call.display, call.code);
        }
    }
    EXPECT_EQ(writes, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{A, 0xE5}, {B, 0x10}}));
}

// The enumeration at the start makes no monitor wait even though C is silent; the next one waits
// five times before it gives C up.
TEST_F(DdcPlugin_NorvikAIOTest, OnlyLaterRefreshesWaitForASilentMonitor)
{
    driver_.capabilities = "vcp(10 DF)";
    Start();
    EXPECT_EQ(SleepsOf(DdcTiming::kMonitorWaitMs), 0u);
    // Taken after the start, so that the difference below belongs to the second enumeration alone.
    const int reenumerations = driver_.reenumerations;

    EnumerateAndWait();
    EXPECT_EQ(SleepsOf(DdcTiming::kMonitorWaitMs), 5u);
    // The enumeration's own, then one per pass and the channel's own restarts.
    EXPECT_GE(driver_.reenumerations - reenumerations, 6);
    // The waiting for C does not cost A its support.
    EXPECT_TRUE(ddc_->IsDisplaySupported(A));
    EXPECT_FALSE(ddc_->IsDisplaySupported(C));
}

TEST_F(DdcPlugin_NorvikAIOTest, WhenEveryMonitorAnswersLaterRefreshesDoNotWait)
{
    // driver_.silent still names C, so the machine is the only thing that differs from the test
    // before.
    machine_ = Testing::DdcMachine(false);
    driver_.capabilities = "vcp(10 DF)";
    Start();
    EnumerateAndWait();
    EXPECT_EQ(SleepsOf(DdcTiming::kMonitorWaitMs), 0u);
}

// Raises the event from the right plug-in, from a wrong one and during an enumeration, and follows
// the running count of posted jobs: 1, then 2, then still 2.
TEST_F(DdcPlugin_NorvikAIOTest, AnHdrEventPostsTheSettleOnlyWhileReady)
{
    Start();
    HDREventArg hdr(1);
    product_->RaiseData(PluginIds::Displays, &hdr);
    EXPECT_EQ(product_->jobsPosted, 1);

    // A longer name is an HDR event too; one from another plug-in is not.
    hdr.name = "display.hdr_state";
    product_->RaiseData(PluginIds::Displays, &hdr);
    product_->RaiseData(PluginIds::Osd, &hdr);
    EXPECT_EQ(product_->jobsPosted, 2);

    // With the worker held, the enumeration cannot finish, so the plug-in is certain to be not
    // ready when the event arrives.
    auto open = HoldWorker();
    IDdc::Token token;
    ASSERT_TRUE(ddc_->Enumerate(&token, 0));
    ASSERT_NE(ddc_->GetState(), IPlugin::Ready);
    product_->RaiseData(PluginIds::Displays, &hdr);
    EXPECT_EQ(product_->jobsPosted, 2);
    // The gate must open before the wait, or the token would never be signalled.
    open.set_value();
    token->Wait(-1);
}

// settleMs is the length of the one sleep expected before the panel's next command.
struct HdrCase {
    const char* name;
    std::int32_t hdr;
    std::uint32_t settleMs;
};

class HdrSettleTest : public DdcPlugin_NorvikAIOTest, public ::testing::WithParamInterface<HdrCase> {};

// The sleep is made when the panel is next used. Reading A brings the count to 1; reading B
// afterwards leaves it at 1, so the other display does not wait.
TEST_P(HdrSettleTest, TheProductPanelWaitsLongerBeforeItsNextCommand)
{
    Start(true);
    // The first display is the type-8 platform's internal panel.
    displays_->Amend(A, [](DisplayInfo& record) {
        record.adapterDeviceId = "PCI\\VEN_8086&DEV_9A49&SUBSYS_27001E2B&REV_01";
        record.outputTechnology = 11;
    });
    const HDREventArg hdr(GetParam().hdr);
    product_->RaiseData(PluginIds::Displays, &hdr);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc_->GetVCP(A, 0x12, minimum, maximum, current));
    EXPECT_EQ(SleepsOf(GetParam().settleMs), 1u);
    ASSERT_TRUE(ddc_->GetVCP(B, 0x12, minimum, maximum, current));
    EXPECT_EQ(SleepsOf(GetParam().settleMs), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HdrSettleTest,
                         ::testing::Values(HdrCase{"On", 1, DdcTiming::kHdrOnSettleMs},
                                           HdrCase{"Off", 0, DdcTiming::kHdrOffSettleMs}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same event and the same read as in the cases above, but A's record is not amended, so the
// longer sleep is missing.
TEST_F(DdcPlugin_NorvikAIOTest, ElsewhereAnHdrChangeLeavesTheSettleAlone)
{
    Start(true);
    const HDREventArg hdr(1);
    product_->RaiseData(PluginIds::Displays, &hdr);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc_->GetVCP(A, 0x12, minimum, maximum, current));
    EXPECT_EQ(SleepsOf(DdcTiming::kHdrOnSettleMs), 0u);
}

TEST_F(DdcPlugin_NorvikAIOTest, AConfigurationChangeOnlyFromTheDisplaysPlugInEnumeratesAgain)
{
    Start();
    // A change event from another source must not raise a single plug-in event, so the count is
    // compared before and after.
    const auto events = product_->PluginEvents().size();
    const DataEventArgs changed{std::string(GlobalNames::ConfigChangedEvent)};
    product_->RaiseData(PluginIds::Osd, &changed);
    EXPECT_EQ(product_->PluginEvents().size(), events);
    product_->RaiseData(PluginIds::Displays, &changed);
    WaitUntilReadyAndRefreshed();
    // The count covers the start as well: the first enumeration made no such delay, and the one
    // found here comes from the change.
    EXPECT_EQ(SleepsOf(DdcTiming::kConfigChangeDelayMs), 1u);
}

// On such a platform the plug-in reports ready but stays passive: reads and writes are refused,
// and the driver is not called even to probe.
TEST_F(DdcPlugin_NorvikAIOTest, OnASupportedPlatformItIsReadyWithoutTouchingAMonitor)
{
    machine_.adapters[0].subSysId = SupportedSubsystem;
    driver_.capabilities = "vcp(10 DF)";
    Start();
    EXPECT_TRUE(ddc_->OnSupportedPlatform());
    EXPECT_TRUE(driver_.Calls().empty());
    EXPECT_FALSE(ddc_->IsDisplaySupported(A));
    std::int32_t minimum = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc_->GetVCP(A, 0x10, minimum, maximum, current));
    EXPECT_FALSE(ddc_->SetVCP(A, 0x10, 20));

    // The event comes from the displays plug-in, which elsewhere starts an enumeration after a
    // delay; here there is neither a delay nor a driver call.
    const DataEventArgs changed{std::string(GlobalNames::ConfigChangedEvent)};
    product_->RaiseData(PluginIds::Displays, &changed);
    EXPECT_EQ(ddc_->GetState(), IPlugin::Ready);
    EXPECT_TRUE(driver_.Calls().empty());
    EXPECT_EQ(SleepsOf(DdcTiming::kConfigChangeDelayMs), 0u);
}

TEST_F(DdcPlugin_NorvikAIOTest, TheScheduleIsReachedByCastAndByName)
{
    Start();
    auto* schedule = dynamic_cast<INightModeSchedule*>(product_->GetPlugin(PluginIds::Ddc));
    ASSERT_NE(schedule, nullptr);
    void* part = nullptr;
    ASSERT_TRUE(ddc_->QueryInterface("INightModeSchedule", &part));
    // The plug-in has several base classes, so the pointer has to be converted to
    // INightModeSchedule before it is stored as void*. Otherwise the two addresses could differ.
    EXPECT_EQ(part, schedule);
    EXPECT_TRUE(ddc_->QueryInterface("IDdc", &part));
    // Interface names are matched with regard to case.
    EXPECT_FALSE(ddc_->QueryInterface("inightmodeschedule", &part));
}

// A display counts as the internal panel when the platform check says yes and either its monitor
// name or the WMI instance points to it. B takes the first way, A the second, and an unknown id
// fails.
TEST_F(DdcPlugin_NorvikAIOTest, IsInternalPanelDisplayNeedsThePlatformAndThePanelsName)
{
    Start();
    displays_->Amend(B, [](DisplayInfo& record) { record.monitorName = "Norvik All-In-One Panel"; });
    const auto yes = [] { return true; };
    const auto no = [] { return false; };
    DisplayInfo record;
    ASSERT_TRUE(displays_->GetDisplayInfo(A, record));

    EXPECT_FALSE(IsInternalPanelDisplay(product_, B, no));
    EXPECT_TRUE(IsInternalPanelDisplay(product_, B, yes));
    EXPECT_FALSE(IsInternalPanelDisplay(product_, A, yes));
    EXPECT_FALSE(IsInternalPanelDisplay(product_, 0x70007, yes));
    // Makes the product create the WMI stub, without which wmi_ would still be null.
    product_->GetPlugin(PluginIds::WmiBrightness);
    wmi_->instance = "DISPLAY\\" + record.productId + "\\5&1a2b3c&0&UID256_0";
    EXPECT_TRUE(IsInternalPanelDisplay(product_, A, yes));
    // One extra letter after the product id must break the match, so the whole middle part is
    // compared and not just its beginning.
    wmi_->instance = "DISPLAY\\" + record.productId + "X\\5&1a2b3c&0&UID256_0";
    EXPECT_FALSE(IsInternalPanelDisplay(product_, A, yes));
}

TEST_F(DdcPlugin_NorvikAIOTest, TheOwnPanelOfATypeEightPlatformGetsTheQuaroChannelFirst)
{
    // The Pellin platform's rule would hold as well.
    machine_.adapters[0].subSysId = PellinSubsystem;
    driver_.capabilities = "vcp(10 DC DF)";
    Start(true);
    // The records change after the first enumeration has chosen its channels, so the test has to
    // enumerate again before the new choice shows in the writes.
    displays_->Amend(B, [](DisplayInfo& record) {
        record.monitorName = "All-in-One Panel";
        record.adapterDeviceId = "PCI\\VEN_8086&DEV_9A49&SUBSYS_27011E2B&REV_01";
    });
    EXPECT_EQ(SelectDdcChannelKind(product_, B), DdcChannelKind::Quaro);
    EXPECT_EQ(SelectDdcChannelKind(product_, A), DdcChannelKind::NorvikAIO);

    EnumerateAndWait();
    driver_.Clear();
    ASSERT_TRUE(ddc_->SetVCPAndWait(B, 0xDC, 7));
    ASSERT_TRUE(ddc_->SetVCPAndWait(B, 0x10, 50));
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0xDC, 7));
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x10, 50));
    std::vector<std::pair<std::uint32_t, std::int32_t>> writes;
    for (const auto& call : driver_.Calls()) {
        if (call.kind == 's') {
            writes.emplace_back(call.display, call.code);
        }
    }
    // B's write of 0x10 reports success but does not reach the driver as a write, while A's does;
    // this is how the two channels are told apart from outside.
    EXPECT_EQ(writes, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{B, 0xDC}, {A, 0xDC}, {A, 0x10}}));
}

struct AdapterCase {
    const char* name;
    std::uint32_t subsystem;
    bool listed;
};

class ListedAdapterTest : public DdcPlugin_NorvikAIOTest, public ::testing::WithParamInterface<AdapterCase> {};

// Two things are needed for the Pellin channel: the listed adapter and the panel's monitor name. A
// lacks the name and keeps the NorvikAIO channel in both cases.
TEST_P(ListedAdapterTest, TheAllInOnePanelOfTheListedPlatformGetsThePellinChannel)
{
    machine_.adapters[0].subSysId = GetParam().subsystem;
    Start();
    EXPECT_EQ(IsListedAdapterPresent(), GetParam().listed);
    displays_->Amend(B, [](DisplayInfo& record) { record.monitorName = "All-in-One Panel"; });
    EXPECT_EQ(SelectDdcChannelKind(product_, B),
              GetParam().listed ? DdcChannelKind::Pellin : DdcChannelKind::NorvikAIO);
    EXPECT_EQ(SelectDdcChannelKind(product_, A), DdcChannelKind::NorvikAIO);
}

// The second id differs from the listed one in a single digit, 0x27A1 against 0x27A0, so a looser
// comparison would be noticed.
INSTANTIATE_TEST_SUITE_P(Cases, ListedAdapterTest,
                         ::testing::Values(AdapterCase{"Listed", PellinSubsystem, true},
                                           AdapterCase{"Other", 0x27A11E2B, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lumira
