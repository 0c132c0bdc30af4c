/*
 * Runs the DDC plug-in against a simulated machine and checks each result where it ends up: in the
 * log of channel writes, in the events raised to listeners, in the plug-in's cache or in the
 * simulated monitor's controls. The main fixture starts both plug-ins and waits for a first
 * enumeration, so its tests begin with a ready plug-in. Calls come from the test's thread while
 * writes run on the plug-in's worker, so both logs are locked and tests wait on a token before
 * they read them. Tests about queued work hold the worker first, which keeps the order of events
 * fixed. The last fixture does no set-up, because there the start itself is under test.
 */
#include "Vistrel/plugins/ddc/DdcPlugin.h"

#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/plugins/ddc/DdcChannel.h"
#include "Vistrel/plugins/displays/DisplaysManager_NorvikAIO.h"
#include "Vistrel/plugins/testing/DdcWorkerGate.h"
#include "Vistrel/plugins/testing/DdcMachines.h"
#include "Platform/machine/CurrentMachine.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/display/DdcTiming.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

namespace Lumira {
namespace {

// A and B have monitors that answer DDC/CI; C is the silent one. Display number 0 stands for the
// current display, which the tests expect to resolve to A.
constexpr std::uint32_t A = 0x10001;
constexpr std::uint32_t B = 0x10002;
constexpr std::uint32_t C = 0x10003;

// Both bases sit in one object because the product hands it out as an IPlugin and a test then
// casts that pointer across to IDisplay.
class DisplaysPlugin : public PlugInBase, public Testing::MachineDisplays {
public:
    explicit DisplaysPlugin(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
};

// The defaulted equality lets a test compare the whole log with a list, which checks values, order
// and the absence of extra writes in one step.
struct Write {
    std::uint32_t display;
    std::int32_t code;
    std::int32_t value;
    friend bool operator==(const Write&, const Write&) = default;
};

// Every write that reaches a channel, in order.
struct WriteLog {
    std::mutex mutex;
    std::vector<Write> writes;

    // Hands out a snapshot taken under the lock, since the worker may still append while the test
    // compares.
    std::vector<Write> Copy()
    {
        std::lock_guard lock(mutex);
        return writes;
    }
};

// Logs a write before passing it on, so the log shows what was sent even when the monitor refuses
// it. The log is held by reference and has to outlive the channel.
class CountingChannel : public DdcChannel {
public:
    CountingChannel(IProduct* product, std::uint32_t display, WriteLog& log) : DdcChannel(product, display), log_(log) {}
    bool SetVCPFeature(std::int32_t code, std::int32_t value) override
    {
        {
            // The inner scope ends the lock before the real write, so a slow monitor never keeps a
            // test waiting in Copy().
            std::lock_guard lock(log_.mutex);
            log_.writes.push_back({GetDisplayId(), code, value});
        }
        return DdcChannel::SetVCPFeature(code, value);
    }

private:
    WriteLog& log_;
};

// The stop may run twice, once through StopWorker() and again in the destructor, so
// StopEventsAndWorker() has to bear being repeated.
class TestDdcPlugin : public DdcPlugin {
public:
    TestDdcPlugin(IProduct* owner, WriteLog& log) : DdcPlugin(owner), log_(log) {}
    // The worker calls this class's override: it stops before the override goes.
    ~TestDdcPlugin() override { StopEventsAndWorker(); }

    // The worker stopped while the plug-in still counts as ready.
    void StopWorker() { StopEventsAndWorker(); }
    ILumiraThread* Worker() const { return WorkerThread(); }

protected:
    // Puts the logging channel in the place of the plain one, which is how every write of the
    // plug-in under test gets into the log.
    std::shared_ptr<IDdcChannel> CreateChannel(std::uint32_t display) override
    {
        return std::make_shared<CountingChannel>(GetOwner(), display, log_);
    }

private:
    WriteLog& log_;
};

// Holds the worker until the test opens it.
struct Seen {
    std::string name;
    std::uint32_t display;
    std::int32_t code;
    std::int32_t current;
    // The thread that ran the handler; a test compares it with its own to prove that the event was
    // raised inside its call and not later on the worker.
    std::thread::id thread;
};

class EventLog : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // The cast also sorts out null arguments and other kinds of data event, both of which give
        // a null pointer here.
        const auto* vcp = dynamic_cast<const VcpEventArgs*>(args);
        if (vcp == nullptr) {
            return;
        }
        std::lock_guard lock(mutex_);
        seen_.push_back({vcp->name, vcp->display, vcp->code, vcp->current, std::this_thread::get_id()});
    }
    // Returns copies in order of arrival. The names carry the control code in decimal, so 0x10 is
    // looked up as "vcp16" and 0x62 as "vcp98".
    std::vector<Seen> Named(const std::string& name)
    {
        std::lock_guard lock(mutex_);
        std::vector<Seen> found;
        for (const auto& s : seen_) {
            if (s.name == name) {
                found.push_back(s);
            }
        }
        return found;
    }

private:
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

class DdcPluginTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        machine_ = Testing::DdcMachine(true);
        SetUpMachine();
    }

    // The order matters: the machine is in place before any plug-in looks at it, and the listener
    // is added before the DDC plug-in is created. The enumeration is waited for without limit, so
    // a test never starts with one still queued from here.
    void SetUpMachine()
    {
        ASSERT_TRUE(Platform::SetCurrentMachine(machine_));
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* { return new DisplaysPlugin(owner); }));
        product_.Register(PluginIds::Ddc, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            return new TestDdcPlugin(owner, writes_);
        }));
        product_.AddListener(EventType::Data, 2, &events_);
        ddc_ = dynamic_cast<DdcPlugin*>(product_.GetPlugin(PluginIds::Ddc));
        ASSERT_NE(ddc_, nullptr);
        IDdc::Token token;
        ASSERT_TRUE(ddc_->Enumerate(&token, 0));
        token->Wait(-1);
        ASSERT_EQ(ddc_->GetState(), IPlugin::Ready);
    }

    // Runs while the product and its plug-ins still exist, so no event can reach the log through
    // the product once the members start to go.
    void TearDown() override { product_.RemoveListener(EventType::Data, 2, &events_); }

    // The caller has to keep the promise for as long as the worker should stand still. If a failed
    // assertion leaves the test early, the promise's destructor makes the future ready and the
    // gate lets go, so the worker does not hang.
    std::promise<void> HoldWorker() { return Testing::HoldDdcWorker(*ddc_); }

    // Tests that need other monitor settings change a copy of this and install the copy.
    Platform::SimulatedMachine machine_;
    // Before the product: its plug-in's worker may still write while it stops.
    WriteLog writes_;
    EventLog events_;
    Testing::PluginTestProduct product_;
    DdcPlugin* ddc_ = nullptr;
};

TEST_F(DdcPluginTest, ABurstOfWritesIsAnnouncedAtOnceAndWrittenAsItsLastValue)
{
    // With the worker held, all three writes are queued before the first can run. Without the gate
    // the worker could send 10 or 20 before 30 replaces it, and the log would vary from run to
    // run.
    auto open = HoldWorker();
    IDdc::Token last;
    for (const std::int32_t value : {10, 20, 30}) {
        ASSERT_TRUE(ddc_->SetVCP(A, 0x10, value, &last));
    }
    // Read while the gate is still shut, so these events cannot come from the worker. All three
    // values are announced although only 30 will be written.
    const auto announced = events_.Named("vcp16");
    ASSERT_EQ(announced.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(announced[i].current, 10 * static_cast<int>(i + 1));
        EXPECT_EQ(announced[i].thread, std::this_thread::get_id());
    }
    open.set_value();
    last->Wait(-1);
    EXPECT_EQ(writes_.Copy(), (std::vector<Write>{{A, 0x10, 30}}));
    EXPECT_EQ(Testing::MonitorControl(0, 0x10).current, 30);
}

TEST_F(DdcPluginTest, WritesToTwoDisplaysAreBothSent)
{
    // The counterpart of the burst: a later write may replace a waiting one for the same display
    // and code, but not one for another display. Only B's token is waited on, which relies on A's
    // write running first.
    auto open = HoldWorker();
    IDdc::Token last;
    EXPECT_TRUE(ddc_->SetVCP(A, 0x10, 10, &last));
    EXPECT_TRUE(ddc_->SetVCP(B, 0x10, 20, &last));
    open.set_value();
    last->Wait(-1);
    EXPECT_EQ(writes_.Copy(), (std::vector<Write>{{A, 0x10, 10}, {B, 0x10, 20}}));
}

TEST_F(DdcPluginTest, AnUnchangedValueIsStillWrittenButNotAnnounced)
{
    // The monitor already stands at 50, but the cache holds no entry for 0x10 after the
    // enumeration. The first write makes the entry and is announced; the second finds 50 there and
    // is sent without an event.
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x10, 50));
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x10, 50));
    EXPECT_EQ(events_.Named("vcp16").size(), 1u);
    EXPECT_EQ(writes_.Copy().size(), 2u);
}

TEST_F(DdcPluginTest, RestoreFactoryDefaultsIsAnnouncedEveryTime)
{
    // The same value twice would count as unchanged by the rule for ordinary codes. Code 0x04 is
    // an action and not a setting, so each write of it must be announced.
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x04, 1));
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x04, 1));
    EXPECT_EQ(events_.Named("vcp4").size(), 2u);
}

TEST_F(DdcPluginTest, MccsOffTheWorkerSendsNothing)
{
    // Called straight from the test's thread. The refusal has to come before the channel is
    // reached, hence the empty log and the monitor still at its initial 50.
    EXPECT_FALSE(ddc_->Mccs().SetVCP(A, 0x10, 70));
    std::int32_t minimum = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc_->Mccs().GetVCP(A, 0x10, minimum, maximum, current));
    EXPECT_TRUE(writes_.Copy().empty());
    EXPECT_EQ(Testing::MonitorControl(0, 0x10).current, 50);
}

TEST_F(DdcPluginTest, GetVCPAnswersTheMonitorsValue)
{
    // Starting from -1 shows that all three outputs were really filled in, as 0 would be a valid
    // minimum.
    std::int32_t minimum = -1, maximum = -1, current = -1;
    ASSERT_TRUE(ddc_->GetVCP(0, 0x12, minimum, maximum, current));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 50);
    EXPECT_FALSE(ddc_->GetVCP(C, 0x12, minimum, maximum, current));
}

TEST_F(DdcPluginTest, ScaledAdjustmentFollowsEachDisplaysRange)
{
    auto machine = machine_;
    // Gives B the range 0 to 50 with 20 as its value, while A keeps 0 to 100 at 50. The reads
    // below bring both ranges into the cache before the adjustment.
    auto* control = machine.adapters[0].outputs[1].monitors[0].ddc.FindControl(0x10);
    control->maximum = 50;
    control->current = 20;
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc_->GetVCP(A, 0x10, minimum, maximum, current));
    ASSERT_TRUE(ddc_->GetVCP(B, 0x10, minimum, maximum, current));
    ASSERT_EQ(maximum, 50);

    std::vector<std::uint32_t> displays{0, B};
    // The step of 10 is measured on A's range, where it is a tenth. A goes from 50 to 60, and B
    // moves by a tenth of its own 50, from 20 to 25. The list is rewritten in place, with 0
    // replaced by the display it stands for.
    ASSERT_TRUE(ddc_->AdjustVCPScaled(0x10, A, 10, displays));
    EXPECT_EQ(displays, (std::vector<std::uint32_t>{A, B}));
    ASSERT_TRUE(ddc_->GetCachedVCP(B, 0x10, minimum, maximum, current));
    EXPECT_EQ(current, 25);
    ASSERT_TRUE(ddc_->GetCachedVCP(A, 0x10, minimum, maximum, current));
    EXPECT_EQ(current, 60);
}

TEST_F(DdcPluginTest, AdjustmentClampsAtTheMinimum)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc_->GetVCP(A, 0x10, minimum, maximum, current));
    std::vector<std::uint32_t> displays{A};
    // 50 - 80 would be -30, so the value stops at the minimum of 0.
    ASSERT_TRUE(ddc_->AdjustVCP(0x10, -80, displays));
    EXPECT_TRUE(ddc_->GetCachedVCP(A, 0x10, minimum, maximum, current));
    EXPECT_EQ(current, 0);
}

TEST_F(DdcPluginTest, RestoreDefaultsWritesOnlyCodesWithADefault)
{
    // A list in which no code has a default is refused and leaves no entry in the log.
    EXPECT_FALSE(ddc_->RestoreDefaults(A, {0x10}));
    EXPECT_TRUE(ddc_->RestoreDefaults(A, {0x04, 0x08}));
    IDdc::Token token;
    // This write serves as a marker: it is queued after the restores, so when its token is done
    // they have run as well and the log is complete.
    ASSERT_TRUE(ddc_->SetVCP(B, 0x12, 1, &token));
    token->Wait(-1);
    EXPECT_EQ(writes_.Copy(), (std::vector<Write>{{A, 0x04, 1}, {A, 0x08, 1}, {B, 0x12, 1}}));
}

TEST_F(DdcPluginTest, WorkTheWorkerDidNotTakeIsNotReportedAsDone)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc_->GetVCP(A, 0x10, minimum, maximum, current));
    const std::int32_t read = current;
    // The state stays Ready after this, so the refusals below come from the worker not taking the
    // work and not from a check of the state.
    static_cast<TestDdcPlugin*>(ddc_)->StopWorker();
    ASSERT_EQ(ddc_->GetState(), IPlugin::Ready);
    const auto announced = events_.Named("vcp16").size();

    EXPECT_FALSE(ddc_->SetVCP(A, 0x10, read + 5));
    EXPECT_FALSE(ddc_->SetVCPAndWait(A, 0x10, read + 5));
    // An empty list has to fail here too: with no worker, nothing was restored.
    EXPECT_FALSE(ddc_->RestoreDefaults(A, {}));
    EXPECT_FALSE(ddc_->RestoreDefaults(A, {0x04, 0x08}));
    EXPECT_FALSE(ddc_->ReadVCP(A, 0x12, minimum, maximum, current));
    EXPECT_FALSE(ddc_->SyncVCPs(A, {0x10}));
    EXPECT_FALSE(ddc_->PostJob(std::make_shared<DdcWriteJob>(ddc_->MccsLink(), A, 0x10, 1), nullptr));
    std::vector<std::uint32_t> displays{A};
    EXPECT_FALSE(ddc_->SetVCPOnDisplays(0x12, 3, displays));
    EXPECT_FALSE(ddc_->ReadVCPOnDisplays(0x12, displays));
    // A write that was never taken is neither cached nor announced.
    ASSERT_TRUE(ddc_->GetCachedVCP(A, 0x10, minimum, maximum, current));
    EXPECT_EQ(current, read);
    EXPECT_EQ(events_.Named("vcp16").size(), announced);
    EXPECT_TRUE(writes_.Copy().empty());
}

TEST_F(DdcPluginTest, JobsLeftBehindByThePlugInReachNothingOnceItHasGone)
{
    // The jobs are made while the plug-in lives but are never posted. They hold a link to it, and
    // after the plug-in is deleted that link must lead nowhere when the test runs them on its own
    // thread.
    const auto write = std::make_shared<DdcWriteJob>(ddc_->MccsLink(), A, 0x10, 77);
    const auto read = std::make_shared<DdcReadJob>(ddc_->MccsLink(), A, 0x10);
    const auto batch = std::make_shared<DdcBatchWriteJob>(0x10, DdcBatchWriteJob::Pairs{{A, 78}}, ddc_->MccsLink());
    product_.DeletePlugins();
    ddc_ = nullptr;
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(write->Execute(nullptr)));
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(batch->Execute(nullptr)));
    static_cast<void>(read->Execute(nullptr));
    EXPECT_FALSE(read->Answered());
    EXPECT_TRUE(writes_.Copy().empty());
}

TEST_F(DdcPluginTest, AWriteTakenBeforeThePlugInGoesStillReachesTheMonitor)
{
    // The worker is held until the plug-in's destructor has begun to stop it
    // (the worker then takes no more posts), so the write runs during the stop.
    ILumiraThread* worker = static_cast<TestDdcPlugin*>(ddc_)->Worker();
    // Keeps posting empty jobs until one comes back without a token, the sign that the worker has
    // begun to stop. Each turn uses a fresh token, so one from an earlier post cannot be mistaken
    // for success. The probes land behind the write and do nothing.
    auto gate = std::make_shared<ActionJob>([worker](ActionJob&, JobResult&, IWorkToken*) {
        for (;;) {
            std::shared_ptr<IWorkToken> taken;
            worker->Post(PostKind::Normal, Delegate(std::make_shared<EmptyJob>()), &taken);
            if (!taken) {
                return;
            }
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(ddc_->PostJob(gate, nullptr));
    // Queued behind the gate, so it cannot run before the stop has begun.
    ASSERT_TRUE(ddc_->SetVCP(A, 0x10, 66));
    // The gate opens only through this call. It has to return after the queue has been worked off,
    // as the log is checked right away with no token to wait on.
    product_.DeletePlugins();
    ddc_ = nullptr;
    EXPECT_EQ(writes_.Copy(), (std::vector<Write>{{A, 0x10, 66}}));
    EXPECT_EQ(Testing::MonitorControl(0, 0x10).current, 66);
}

TEST_F(DdcPluginTest, ABatchWriteIsDoneOnlyWhenEveryWriteWas)
{
    IDdc::Token token;
    ASSERT_TRUE(ddc_->PostJob(std::make_shared<DdcBatchWriteJob>(0x10, DdcBatchWriteJob::Pairs{{A, 11}, {B, 12}},
                                                                 ddc_->MccsLink()),
                              &token));
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(token->Wait(-1)));
    // A display without DDC/CI takes no write.
    ASSERT_TRUE(ddc_->PostJob(std::make_shared<DdcBatchWriteJob>(0x10, DdcBatchWriteJob::Pairs{{A, 13}, {0x70007, 14}},
                                                                 ddc_->MccsLink()),
                              &token));
    // One failed pair makes the whole result false, but the others are still sent: the log below
    // holds A's 13 and nothing for 0x70007.
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(token->Wait(-1)));
    EXPECT_EQ(writes_.Copy(), (std::vector<Write>{{A, 0x10, 11}, {B, 0x10, 12}, {A, 0x10, 13}}));
}

TEST_F(DdcPluginTest, ASyncWaitAnnouncesEachReadInOrder)
{
    // The call returns after both reads, so the events can be counted without any further wait.
    // They follow the order of the codes asked for.
    ASSERT_TRUE(ddc_->SyncVCPs(A, {0x10, 0x12}));
    const auto synced = events_.Named("ddc_sync");
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0].code, 0x10);
    EXPECT_EQ(synced[1].code, 0x12);
    EXPECT_EQ(synced[0].current, 50);
}

TEST_F(DdcPluginTest, AFailedReadReachesItsWaiterButNotTheCacheOrTheSyncEvent)
{
    // 0x62 is not among the monitor's controls: it does not answer it.
    ASSERT_TRUE(ddc_->SyncVCPs(A, {0x62, 0x10}));
    const auto synced = events_.Named("ddc_sync");
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].code, 0x10);
    std::int32_t minimum = -1, maximum = -1, current = -1;
    // A single read does report the failure to its caller, and neither a cache entry nor a change
    // event may come of it.
    EXPECT_FALSE(ddc_->GetVCP(A, 0x62, minimum, maximum, current));
    EXPECT_FALSE(ddc_->Cache().Get(A, 0x62, minimum, maximum, current));
    EXPECT_TRUE(events_.Named("vcp98").empty());
}

TEST_F(DdcPluginTest, ADroppedReadHasNoResultToTake)
{
    // The sevens are a marker: an empty job result must be refused and leave the caller's
    // structure as it was.
    DdcReadResult read{7, 7, 7, 7, 7};
    EXPECT_FALSE(TakeReadResult(JobResult{}, read));
    EXPECT_EQ(read, (DdcReadResult{7, 7, 7, 7, 7}));
}

TEST_F(DdcPluginTest, SilentMonitorIsNotSupported)
{
    EXPECT_TRUE(ddc_->IsDisplaySupported(A));
    EXPECT_FALSE(ddc_->IsDisplaySupported(C));
    // Refused at the call, so nothing is queued for a display that is known not to answer.
    EXPECT_FALSE(ddc_->SetVCP(C, 0x10, 10));
    std::string model;
    ASSERT_TRUE(ddc_->GetModel(B, model));
    EXPECT_EQ(model, "Monitor b");
}

TEST_F(DdcPluginTest, EnumerationRecordsDdcSupportPerUid)
{
    auto* displays = dynamic_cast<IDisplay*>(product_.GetPlugin(PluginIds::Displays));
    std::vector<DisplayInfo> records;
    displays->GetActiveDisplays(records);
    ASSERT_EQ(records.size(), 3u);
    std::map<std::uint32_t, DWORD> support;
    for (const auto& record : records) {
        std::string uid;
        displays->GetDisplayUid(record, uid);
        // The fallback of 99 keeps a missing record apart from a stored 0, so C's entry proves
        // that the lack of support was written down.
        support[record.displayId] = product_.GetDword(IStorage::UserHive, "ddc_support", 99, uid);
    }
    EXPECT_EQ(support, (std::map<std::uint32_t, DWORD>{{A, 1}, {B, 1}, {C, 0}}));
}

TEST_F(DdcPluginTest, CapabilitiesAreKeptPerUidAndInput)
{
    std::string text;
    // The test displays carry no input kind: digital interface 0.
    ASSERT_TRUE(product_.GetString(IStorage::UserHive, "capstring", text, "NVK0A0A (2570)-0"));
    EXPECT_NE(text.find("vcp("), std::string::npos);
}

TEST_F(DdcPluginTest, AfterARefreshOnlyTheFirmwareLevelIsCached)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc_->Cache().Get(A, 0xC9, minimum, maximum, current));
    EXPECT_EQ(current, 0x0102);
    EXPECT_FALSE(ddc_->Cache().Get(A, 0x10, minimum, maximum, current));
    std::string driver;
    ASSERT_TRUE(ddc_->GetDriverName(0, driver));
    EXPECT_EQ(driver, "Vista API");
}

TEST_F(DdcPluginTest, AfterAnInputSwitchTheNextReadWaitsForTheMonitorToRecover)
{
    auto machine = machine_;
    machine.adapters[0].outputs[0].monitors[0].ddc.recoveryMs = 1000;
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x60, 0x11));
    // Taken after the write is done, so the difference below covers just the read. That read has
    // to succeed and still take at least the monitor's 1000 ms by the test clock.
    const std::uint64_t written = TestClock().TickCount64();
    std::int32_t minimum = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc_->GetVCP(A, 0x12, minimum, maximum, current));
    EXPECT_EQ(current, 50);
    EXPECT_GE(TestClock().TickCount64() - written, 1000u);
}

TEST_F(DdcPluginTest, AConfigurationChangeForgetsTheCacheAndEnumeratesFiveSecondsLater)
{
    // Puts 70 for code 0x10 into the cache, to have an entry that the change must throw away.
    ASSERT_TRUE(ddc_->SetVCPAndWait(A, 0x10, 70));
    const DataEventArgs changed("ConfigChanged");
    product_.RaiseData(PluginIds::Displays, &changed);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    // Relies on the plug-in having left Ready before RaiseData returns; otherwise the loop would
    // end at once and the checks would look at the old state.
    while (ddc_->GetState() != IPlugin::Ready) {
        std::this_thread::yield();
    }
    // The delay is looked for among the sleeps that the clock recorded, so the test measures no
    // elapsed time.
    const auto sleeps = TestClock().Sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), Platform::Milliseconds(DdcTiming::kConfigChangeDelayMs)), sleeps.end());
    EXPECT_FALSE(ddc_->Cache().Get(A, 0x10, minimum, maximum, current));
    EXPECT_TRUE(ddc_->Cache().Get(A, 0xC9, minimum, maximum, current));
    EXPECT_TRUE(ddc_->IsDisplaySupported(A));
}

TEST_F(DdcPluginTest, InterfacesByExactName)
{
    void* part = nullptr;
    EXPECT_TRUE(ddc_->QueryInterface("IDdc", &part));
    // The result is a void pointer, so it has to be the address of the IDdc part itself; the
    // caller casts it back without any adjustment.
    EXPECT_EQ(part, static_cast<IDdc*>(ddc_));
    EXPECT_TRUE(ddc_->QueryInterface("IMccs", &part));
    EXPECT_EQ(part, &ddc_->Mccs());
    // Names are matched with their case.
    EXPECT_FALSE(ddc_->QueryInterface("iddc", &part));
}

// The DDC plug-in, telling the displays plug-in's state at each enumeration
// it is asked for, and keeping the enumerations' tokens.
class EnumerationsSeen : public TestDdcPlugin {
public:
    using TestDdcPlugin::TestDdcPlugin;
    // Recorded in place of a state when the product has no displays plug-in to find.
    static constexpr std::int32_t NoDisplays = -100;

    bool Enumerate(Token* token, std::uint32_t delayMs) override
    {
        const IPlugin* displays = GetOwner()->FindPlugin(PluginIds::Displays);
        Token posted;
        // Passes a token of its own, so the enumeration can be waited for later even if the caller
        // gave none. The lock is taken only afterwards and is not held during the call.
        const bool done = TestDdcPlugin::Enumerate(&posted, delayMs);
        {
            std::lock_guard lock(mutex_);
            // Read after the base call has returned, so this is the displays plug-in's state at
            // that moment.
            displaysStates_.push_back(displays != nullptr ? displays->GetState() : NoDisplays);
            // Stored as a copy, which must happen before the token is moved to the caller below.
            tokens_.push_back(posted);
        }
        if (token != nullptr) {
            *token = std::move(posted);
        }
        return done;
    }
    std::vector<std::int32_t> DisplaysStates()
    {
        std::lock_guard lock(mutex_);
        return displaysStates_;
    }
    // An empty token when no enumeration has been asked for, which the test checks before it
    // waits.
    Token Last()
    {
        std::lock_guard lock(mutex_);
        return tokens_.empty() ? Token() : tokens_.back();
    }

private:
    std::mutex mutex_;
    std::vector<std::int32_t> displaysStates_;
    std::vector<Token> tokens_;
};

// Registers and enumerates nothing, so the test sees the start from its first step. The log again
// comes before the product, as the worker may write while the product goes.
class DdcPluginStartTest : public Platform::Testing::PlatformTest {
protected:
    WriteLog writes_;
    Testing::PluginTestProduct product_;
};

TEST_F(DdcPluginStartTest, StartedByTheDisplaysPlugInBeforeItIsReadyItEnumeratesOnceWhenItIs)
{
    ASSERT_TRUE(Platform::SetCurrentMachine(Testing::DdcMachine(true)));
    product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) -> IPlugin* {
        return new DisplaysManager_NorvikAIO(owner);
    }));
    product_.Register(PluginIds::Ddc, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
        return new EnumerationsSeen(owner, writes_);
    }));
    // As the product starts them: the displays plug-in first, which asks for
    // the DDC plug-in while it enumerates, before it is ready itself.
    ASSERT_NE(product_.GetPlugin(PluginIds::Displays), nullptr);
    // Looks the plug-in up with FindPlugin and not with GetPlugin, which the other fixture uses to
    // create it; that could start it here and hide that the displays plug-in had not.
    auto* ddc = dynamic_cast<EnumerationsSeen*>(product_.FindPlugin(PluginIds::Ddc));
    ASSERT_NE(ddc, nullptr) << "the displays plug-in did not start the DDC plug-in";
    // Comparing with a list of one element checks the number of enumerations together with the
    // state seen.
    ASSERT_EQ(ddc->DisplaysStates(), std::vector<std::int32_t>{IPlugin::Ready})
        << "one enumeration, asked for once the displays plug-in was ready";

    const IDdc::Token token = ddc->Last();
    ASSERT_TRUE(token);
    token->Wait(-1);
    EXPECT_EQ(ddc->GetState(), IPlugin::Ready);
    EXPECT_TRUE(ddc->IsDisplaySupported(A));
    EXPECT_TRUE(ddc->IsDisplaySupported(B));
    std::int32_t minimum = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc->Cache().Get(A, 0xC9, minimum, maximum, current));
    // Not ready from its start until that enumeration's end, announced twice.
    std::vector<std::int32_t> announced;
    // The product records the state changes of both plug-ins, so those of the displays plug-in are
    // left out before the order is compared.
    for (const auto& [id, state] : product_.PluginEvents()) {
        if (id == PluginIds::Ddc) {
            announced.push_back(state);
        }
    }
    EXPECT_EQ(announced, (std::vector<std::int32_t>{IPlugin::Starting, IPlugin::Ready, IPlugin::Ready}));
}

} // namespace
} // namespace Lumira
