/*
 * Tests the schedule that puts displays into a night mode during a daily time window and gives
 * them their former mode back afterwards. Stub plug-ins hold the answers a monitor would give and
 * record the 0xDC values written to them; the product keeps stored values, events and timers in
 * memory. A test sets the local time, enables the schedule or calls Poll, and reads the results
 * directly after the call, without waiting for a job. On the ordinary machine the writes go
 * through the DDC stub, on the feature-byte machine through the on-screen-display stub.
 */
#include "Vistrel/plugins/ddc/NightModeSchedule.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/tests/DdcStub.h"

#include "Platform/core/StateRoot.h"
#include "Platform/files/IniFile.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace Lumira {
namespace {

using Testing::PluginTestProduct;
using Writes = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// The low half is the display's number n, from which UidOf builds its uid. Panel is the first,
// primary display.
constexpr std::uint32_t Panel = 0x10001;
constexpr std::uint32_t Second = 0x10002;
constexpr std::uint32_t Third = 0x10003;
// Subsystem ids of an ordinary computer and of one whose panel is driven
// through the on-screen-display plug-in (its feature byte is written too).
constexpr std::uint32_t OrdinarySubsystem = 0x11111E2B;
constexpr std::uint32_t FeatureByteSubsystem = 0x22501E2B;

// The machine's displays; the panel's record says it is built in.
class ScheduleDisplays : public PlugInBase, public Testing::MachineDisplays {
public:
    explicit ScheduleDisplays(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}

    bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) override
    {
        // The base fills the records from the simulated machine, and only the output technology is
        // overwritten afterwards.
        MachineDisplays::GetDisplays(includeInactive, records);
        for (auto& record : records) {
            MarkPanel(record);
        }
        return true;
    }
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override
    {
        if (!MachineDisplays::GetDisplayInfo(display, record)) {
            return false;
        }
        MarkPanel(record);
        return true;
    }

private:
    // Sets the field for every record, so that Panel is the one built-in display whatever the
    // machine reported.
    static void MarkPanel(DisplayInfo& record) { record.outputTechnology = record.displayId == Panel ? 11 : 0; }
};

// The DDC plug-in: 0xDC values listed, readable and cached per display.
class ScheduleDdc : public Testing::DdcStub {
public:
    using DdcStub::DdcStub;

    // A display missing here lists no 0xDC at all, which is a different case from listing values
    // without a night mode.
    std::map<std::uint32_t, std::vector<std::int32_t>> listed;
    // A display missing here fails its read. Writes do not change this map, so a read after a
    // switch still gives the value the test put in.
    std::map<std::uint32_t, std::int32_t> current;
    // Kept apart from current, so that a test can offer a cached value for a monitor that does not
    // answer.
    std::map<std::uint32_t, std::int32_t> cached;
    Writes writes;

    bool GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>* values) override
    {
        const auto found = listed.find(display);
        if (code != 0xDC || found == listed.end()) {
            return false;
        }
        // A caller that only asks whether the code is supported may pass null.
        if (values != nullptr) {
            *values = found->second;
        }
        return true;
    }
    // Goes through the list, so a display without one takes no value.
    bool IsValueSupported(std::uint32_t display, std::int32_t code, std::int32_t value) override
    {
        std::vector<std::int32_t> values;
        return GetSupportedValues(display, code, &values) &&
               std::find(values.begin(), values.end(), value) != values.end();
    }
    bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t&, std::int32_t&, std::int32_t& value) override
    {
        const auto found = current.find(display);
        if (code != 0xDC || found == current.end()) {
            return false;
        }
        // Only the value is filled in; the minimum and maximum stay as the caller left them.
        value = found->second;
        return true;
    }
    bool GetCachedVCP(std::uint32_t display, std::int32_t code, std::int32_t&, std::int32_t&,
                      std::int32_t& value) override
    {
        const auto found = cached.find(display);
        if (code != 0xDC || found == cached.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value, Token*) override
    {
        // Other codes succeed without being recorded, so writes can be compared as a whole. The
        // token is left untouched.
        if (code == 0xDC) {
            writes.emplace_back(display, value);
        }
        return true;
    }
};

// The on-screen-display plug-in: the 0xDC value it reads from each display.
class ScheduleOsd : public PlugInBase, public IOsd {
public:
    explicit ScheduleOsd(IProduct* owner) : PlugInBase(owner, PluginIds::Osd) {}

    // A display missing here cannot be read through this plug-in.
    std::map<std::uint32_t, std::uint16_t> modes;
    Writes writes;

    bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t&, std::uint16_t&,
                    std::uint16_t& value) override
    {
        const auto found = modes.find(display);
        if (code != VcpCode::DisplayMode || found == modes.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    // Records the write but leaves modes alone, as the DDC stub does with its current values.
    bool SetValueAsync(std::uint32_t display, std::uint8_t code, std::uint16_t value) override
    {
        if (code == VcpCode::DisplayMode) {
            writes.emplace_back(display, value);
        }
        return true;
    }
    // The direct calls refuse. A schedule that used them in place of QueryValue and SetValueAsync
    // would fail the tests of this road.
    bool GetValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool RefreshValue(std::uint32_t, std::uint8_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::uint8_t, std::vector<std::uint16_t>&) override { return false; }
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool RestoreFactoryDefaults(std::uint32_t) override { return false; }
    bool RefreshValues(std::uint32_t, const std::vector<std::uint8_t>&, PostKind) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, std::shared_ptr<IWorkToken>*) override { return false; }
    bool GetValueForService(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
};

// Collects the names of events that carry the DDC plug-in's id as their source. The lock is needed
// because one test polls from eight threads at once.
class ScheduleEvents : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override
    {
        if (source == PluginIds::Ddc && args != nullptr) {
            std::lock_guard lock(mutex);
            names.push_back(args->name);
        }
    }
    std::mutex mutex;
    std::vector<std::string> names;
};

class NightModeScheduleTest : public Platform::Testing::PlatformTest {
protected:
    // Leaves each test with the ordinary machine at noon, outside the 22:00 to 06:00 window. The
    // on-screen-display plug-in is only registered here: osd_ stays null until a test asks the
    // product for it.
    NightModeScheduleTest()
    {
        UseMachine(OrdinarySubsystem);
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) { return new ScheduleDisplays(owner); }));
        product_.Register(PluginIds::Osd, Testing::MakePluginFactory([this](IProduct* owner) {
            osd_ = new ScheduleOsd(owner);
            return osd_;
        }));
        product_.AddListener(EventType::Data, 2, &events_);
        SetLocalTime(12, 0);
    }

    ~NightModeScheduleTest() override
    {
        // events_ is declared after product_ and so is destroyed before it; the product must not
        // keep a pointer to it.
        product_.RemoveListener(EventType::Data, 2, &events_);
        // The clock and the machine are shared by the whole process, so both are put back for the
        // tests that follow.
        TestSystemInfo::ResetForTest();
        Platform::ResetCurrentMachine();
    }

    // Three displays; with the feature-byte subsystem the panel is driven
    // through the on-screen-display plug-in.
    static void UseMachine(std::uint32_t subsystem)
    {
        Platform::SimulatedMachine machine;
        auto& adapter =
            Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, subsystem));
        // Display n gets product id 0x4E20 + n and serial number 100 + n, the two parts UidOf
        // relies on. The outputs stand side by side: n = 2 covers 1920 to 3840.
        for (int n = 1; n <= 3; ++n) {
            auto monitor = Simulators::MakeMonitor("m" + std::to_string(n), "NVK", static_cast<std::uint16_t>(0x4E20 + n),
                                                   "Monitor " + std::to_string(n));
            monitor.serialNumber = static_cast<std::uint32_t>(100 + n);
            adapter.outputs.push_back(
                Simulators::MakeOutput(n, RECT{1920 * (n - 1), 0, 1920 * n, 1080}, std::move(monitor)));
        }
        adapter.outputs.front().primary = true;
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        if (subsystem == FeatureByteSubsystem) {
            // The state root's drive_c stands for drive C:, and the folder has to exist before the
            // file below can be written.
            std::filesystem::create_directories(Platform::StateRoot() / "drive_c" / "Norvik" / "BIN");
            ASSERT_TRUE(Platform::WritePrivateProfileString("BIOS Strings", "FeatureByte", "abnSxy",
                                                            "C:\\Norvik\\BIN\\qtarn_bbv2.ini"));
        }
    }

    // Local time two hours ahead of UTC, so a schedule on UTC is caught.
    void SetLocalTime(int hour, int minute)
    {
        using namespace std::chrono;
        TestClock().SetLocalOffset(minutes(120));
        // The offset is taken off again to get UTC: 23:30 local is stored as 21:30. A schedule
        // that compared UTC with a 22:00 start would not begin the night there.
        TestClock().SetUtcNow(Platform::SystemTime{days(20000)} + hours(hour) + minutes(minute) - minutes(120));
    }

    // Must agree with the monitors UseMachine builds: 0x10002 gives n = 2 and "NVK4E22 (102)". The
    // decimal n stands in for a hexadecimal digit, which holds up to 9.
    static std::string UidOf(std::uint32_t display)
    {
        const std::uint32_t n = display & 0xFFFF;
        return "NVK4E2" + std::to_string(n) + " (" + std::to_string(100 + n) + ")";
    }

    // An empty result means the value was not written, which the tests tell apart from a stored 0.
    std::optional<DWORD> StoredDword(std::string_view name, const std::string& subKey = {})
    {
        const auto found = product_.dwords.find({subKey, std::string(name)});
        return found == product_.dwords.end() ? std::nullopt : std::optional<DWORD>(found->second);
    }

    // 22:00 to 06:00, enabled.
    void NightFromTenToSix(NightModeSchedule& schedule)
    {
        // The times come first because enabling judges the window at once and may start the night
        // before it returns.
        schedule.SetBeginTime(22, 0);
        schedule.SetEndTime(6, 0);
        schedule.SetEnabled(true);
    }

    // Reads the names without the lock, so call it when no other thread is polling.
    std::size_t Count(std::string_view name) const
    {
        return static_cast<std::size_t>(std::count(events_.names.begin(), events_.names.end(), name));
    }

    // Declared before the DDC stub, which is built with its address and must not outlive it. The
    // product owns the plug-in behind osd_.
    PluginTestProduct product_;
    ScheduleDdc ddc_{&product_};
    ScheduleOsd* osd_ = nullptr;
    ScheduleEvents events_;
};

// Fixes the edges of the window. The begin counts and the end does not: 22:00 is inside, 06:00 is
// outside. An end earlier than the begin runs past midnight, so 02:00 is inside 22:00 to 06:00.
// Equal times make an empty window, and an hour of 265 acts as 9, its low byte.
TEST_F(NightModeScheduleTest, EnablingInsideTheWindowStartsTheNightAndOutsideDoesNot)
{
    struct Case {
        int beginHour, beginMinute, endHour, endMinute, hour, minute;
        bool inside;
    } cases[] = {
        {22, 0, 6, 0, 23, 30, true},  {22, 0, 6, 0, 2, 0, true},   {22, 0, 6, 0, 22, 0, true},
        {22, 0, 6, 0, 6, 0, false},   {22, 0, 6, 0, 21, 59, false}, {8, 0, 8, 0, 8, 0, false},
        {8, 0, 8, 0, 20, 0, false},   {9, 0, 17, 0, 9, 0, true},    {9, 0, 17, 0, 16, 59, true},
        {9, 0, 17, 0, 17, 0, false},  {9, 0, 17, 0, 8, 59, false},
        // Only the low byte of each stored number counts.
        {256 + 9, 0, 17, 0, 12, 0, true},
    };
    for (const auto& c : cases) {
        // Removes what the previous case stored, as a leftover status of 1 would look like a night
        // started by this one.
        product_.dwords.clear();
        SetLocalTime(c.hour, c.minute);
        NightModeSchedule schedule(&product_, ddc_);
        schedule.SetBeginTime(c.beginHour, c.beginMinute);
        schedule.SetEndTime(c.endHour, c.endMinute);
        schedule.SetEnabled(true);
        // Outside the window the status is not written at all, so the test expects no value and
        // not 0.
        EXPECT_EQ(StoredDword("night_schedule_status"), c.inside ? std::optional<DWORD>(1) : std::nullopt)
            << c.beginHour << ":" << c.beginMinute << "-" << c.endHour << ":" << c.endMinute << " at " << c.hour
            << ":" << c.minute;
    }
}

TEST_F(NightModeScheduleTest, EachTransitionPostsOneJobAndStoresTheStatusOnce)
{
    NightModeSchedule schedule(&product_, ddc_);
    SetLocalTime(23, 30);
    NightFromTenToSix(schedule);
    // Enabling has already started the night, so this poll finds nothing to do and the job count
    // stays at 1.
    schedule.Poll();
    EXPECT_EQ(product_.jobsRun, 1);
    EXPECT_EQ(StoredDword("night_schedule_status"), 1u);
    EXPECT_EQ(Count("night_schedule_on"), 1u);

    SetLocalTime(6, 0);
    schedule.Poll();
    EXPECT_EQ(product_.jobsRun, 2);
    EXPECT_EQ(StoredDword("night_schedule_status"), 0u);

    // A day that is already a day is not written again.
    product_.dwords.clear();
    schedule.Poll();
    EXPECT_EQ(product_.jobsRun, 2);
    EXPECT_EQ(StoredDword("night_schedule_status"), std::nullopt);
    EXPECT_EQ(Count("night_schedule_off"), 1u);
    // Each of the three calls of Poll raises this event, whether or not it changes anything;
    // enabling does not raise it.
    EXPECT_EQ(Count("polling_evt"), 3u);
}

TEST_F(NightModeScheduleTest, PollsFromManyThreadsAtOnceStartTheNightOnce)
{
    NightModeSchedule schedule(&product_, ddc_);
    // Enabled while it is still noon, so that the night is left for the polls to start. At 23:30
    // this call would start it itself, and there would be no race to test.
    NightFromTenToSix(schedule);
    SetLocalTime(23, 30);
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n) {
        threads.emplace_back([&] { schedule.Poll(); });
    }
    // Joining also makes it safe to read the event names without the lock.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(product_.jobsRun, 1);
    EXPECT_EQ(Count("night_schedule_on"), 1u);
    EXPECT_EQ(Count("polling_evt"), 8u);
}

// A display is switched only if its present mode could be read and it lists a night mode. Panel
// meets both and goes from 3 to 9. Second lists 9 but cannot be read, so there would be nothing to
// restore; Third reads 4 but lists nothing.
TEST_F(NightModeScheduleTest, TheNightSwitchesOnlyDisplaysWhoseModeWasReadAndRestoresThem)
{
    ddc_.listed = {{Panel, {3, 7, 9}}, {Second, {7, 9}}};
    ddc_.current = {{Panel, 3}, {Third, 4}}; // the second display's read fails; the third lists no night mode
    NightModeSchedule schedule(&product_, ddc_);
    schedule.LoadNightSchedule();
    SetLocalTime(23, 30);
    NightFromTenToSix(schedule);
    EXPECT_EQ(ddc_.writes, (Writes{{Panel, 9}}));
    // The mode read before the switch is stored under the display's uid, and the write at 06:00
    // takes the display back to it.
    EXPECT_EQ(StoredDword("restore_mode", UidOf(Panel)), 3u);
    EXPECT_EQ(StoredDword("restore_mode", UidOf(Second)), std::nullopt);

    ddc_.writes.clear();
    SetLocalTime(6, 0);
    schedule.Poll();
    EXPECT_EQ(ddc_.writes, (Writes{{Panel, 3}}));
}

// Follows the order of the fallbacks. A stored mode is used if the monitor lists it, otherwise 9,
// and 8 when 9 is missing from the list. With no night mode listed, or no answer at all, the
// cached value is taken, even over a stored 7. When that is missing too, the result is 9.
TEST_F(NightModeScheduleTest, LoadedNightModesFallBackToWhatTheMonitorTakes)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> listed; // empty: the monitor lists no 0xDC
        const char* stored;               // null: no "night_mode"
        std::optional<std::int32_t> cached;
        std::int32_t mode;
    } cases[] = {
        {"7 and 9 listed", {7, 9}, nullptr, std::nullopt, 9},
        {"7 stored", {7, 9}, "7", std::nullopt, 7},
        {"5 stored, not listed", {7, 9}, "5", std::nullopt, 9},
        {"9 not listed", {2, 8, 7}, nullptr, std::nullopt, 8},
        {"no night mode listed", {2, 3}, nullptr, 3, 3},
        {"no answer, cached value", {}, "7", 5, 5},
        {"no answer at all", {}, "7", std::nullopt, 9},
    };
    for (const auto& c : cases) {
        // Each case starts without the stored mode, list and cached value of the one before.
        product_.strings.clear();
        ddc_.listed.clear();
        ddc_.cached.clear();
        // An empty list is left out of the map, so the stub reports failure and not a list without
        // entries.
        if (!c.listed.empty()) {
            ddc_.listed[Second] = c.listed;
        }
        if (c.stored != nullptr) {
            product_.strings[{UidOf(Second), "night_mode"}] = c.stored;
        }
        if (c.cached) {
            ddc_.cached[Second] = *c.cached;
        }
        NightModeSchedule schedule(&product_, ddc_);
        schedule.LoadNightSchedule();
        EXPECT_EQ(schedule.GetNightMode(Second), c.mode) << c.name;
        EXPECT_EQ(schedule.IsDisplayKnown(Second), 1) << c.name;
    }
    // A schedule that has not loaded anything answers 9 for a display it does not know yet.
    NightModeSchedule schedule(&product_, ddc_);
    EXPECT_EQ(schedule.GetNightMode(Second), 9);
    EXPECT_EQ(schedule.IsDisplayKnown(Second), 0);
    // A number below 0x10000 is the n-th active display.
    schedule.SetNightMode(2, 8);
    EXPECT_EQ(schedule.GetNightMode(Second), 8);
    EXPECT_EQ((product_.strings[{UidOf(Second), "night_mode"}]), "8");
}

TEST_F(NightModeScheduleTest, ModeZeroIsWrittenAsNineToTheMonitor)
{
    ddc_.listed = {{Panel, {7, 9}}};
    // The mode has to be readable, or the schedule would skip the panel and nothing would be
    // written.
    ddc_.current = {{Panel, 2}};
    NightModeSchedule schedule(&product_, ddc_);
    schedule.SetNightMode(Panel, 0);
    SetLocalTime(23, 30);
    NightFromTenToSix(schedule);
    EXPECT_EQ(ddc_.writes, (Writes{{Panel, 9}}));
}

// Here the same mode 0 reaches the panel as 0, not as 9. Second could be switched by either stub,
// being readable in both and listed by the DDC one, yet neither receives a write for it.
TEST_F(NightModeScheduleTest, OnTheOnScreenDisplayRoadOnlyThePanelSwitchesAndModeZeroStaysZero)
{
    UseMachine(FeatureByteSubsystem);
    ddc_.listed = {{Second, {7, 9}}};
    ddc_.current = {{Second, 2}};
    // Creates the plug-in and with it sets osd_, which the next line uses.
    product_.GetPlugin(PluginIds::Osd);
    osd_->modes = {{Panel, 3}, {Second, 4}};
    NightModeSchedule schedule(&product_, ddc_);
    schedule.SetNightMode(Panel, 0);
    SetLocalTime(23, 30);
    NightFromTenToSix(schedule);
    EXPECT_EQ(osd_->writes, (Writes{{Panel, 0}}));
    EXPECT_TRUE(ddc_.writes.empty());

    osd_->writes.clear();
    SetLocalTime(7, 0);
    schedule.Poll();
    EXPECT_EQ(osd_->writes, (Writes{{Panel, 3}}));
    EXPECT_TRUE(ddc_.writes.empty());
}

TEST_F(NightModeScheduleTest, OnTheOnScreenDisplayRoadAPanelWhoseModeCannotBeReadIsLeftAlone)
{
    UseMachine(FeatureByteSubsystem);
    // The plug-in is created with no modes, so the panel's read fails.
    product_.GetPlugin(PluginIds::Osd);
    NightModeSchedule schedule(&product_, ddc_);
    SetLocalTime(23, 30);
    NightFromTenToSix(schedule);
    // The night still begins and ends, with its events, even though no display takes part in it;
    // no mode to restore is stored either.
    EXPECT_EQ(Count("night_schedule_on"), 1u);
    SetLocalTime(7, 0);
    schedule.Poll();
    EXPECT_EQ(Count("night_schedule_off"), 1u);
    EXPECT_TRUE(osd_->writes.empty());
    EXPECT_EQ(StoredDword("restore_mode", UidOf(Panel)), std::nullopt);
}

// While the night is on, a mode set from outside replaces the one to restore: 7 takes the place of
// the 3 read at the start. The 5 is not in the monitor's list and is ignored, so switching off
// writes 7.
TEST_F(NightModeScheduleTest, AModeTheServiceSetsDuringTheNightIsRestoredWhenItIsSwitchedOff)
{
    ddc_.listed = {{Panel, {3, 7, 9}}};
    ddc_.current = {{Panel, 3}};
    NightModeSchedule schedule(&product_, ddc_);
    SetLocalTime(23, 30);
    NightFromTenToSix(schedule);
    schedule.OnDisplayModeSet(0, 7); // display 0: the current display, the panel
    schedule.OnDisplayModeSet(Panel, 5); // not a mode the monitor takes

    // Drops the write that began the night, leaving only what switching off does.
    ddc_.writes.clear();
    schedule.SetEnabled(false);
    EXPECT_EQ(ddc_.writes, (Writes{{Panel, 7}}));
    EXPECT_EQ(product_.strings[std::make_pair(std::string(), std::string("nightmode_schedule_enabled"))], "0");
    // Raised once for enabling and once for disabling.
    EXPECT_EQ(Count("nightmode_schedule_enabled"), 2u);

    // Disabled, nothing is recorded.
    schedule.OnDisplayModeSet(Panel, 3);
    // 3 is a mode the monitor takes, so it is the disabled state alone that keeps the stored 7 in
    // place.
    EXPECT_EQ(StoredDword("restore_mode", UidOf(Panel)), 7u);
}

// The first schedule ends while its night is on, and what it stored stays in the product. The
// second one loads that state at 08:00, outside the window, and its first poll restores the mode.
TEST_F(NightModeScheduleTest, ANightOnAtTheLastStopIsEndedByTheFirstPollOfTheNextStart)
{
    ddc_.listed = {{Panel, {3, 7, 9}}};
    ddc_.current = {{Panel, 3}};
    SetLocalTime(23, 30);
    {
        NightModeSchedule schedule(&product_, ddc_);
        NightFromTenToSix(schedule);
        // Changes the stored night mode as well, so that the second schedule has a value other
        // than the default 9 to load.
        schedule.SetNightMode(Panel, 7);
        schedule.StopScheduleTimer();
    }
    ddc_.writes.clear();
    SetLocalTime(8, 0);
    NightModeSchedule schedule(&product_, ddc_);
    schedule.LoadNightSchedule();
    EXPECT_TRUE(schedule.IsEnabled());
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    schedule.GetEndTime(hour, minute);
    EXPECT_EQ(std::make_pair(hour, minute), std::make_pair(6, 0));
    EXPECT_EQ(schedule.GetNightMode(Panel), 7);
    schedule.Poll();
    // The 3 was read before the night by the first schedule; the second has it from the store.
    EXPECT_EQ(ddc_.writes, (Writes{{Panel, 3}}));
}

// Neither enabling nor loading starts a timer until SetPolling has switched polling on.
TEST_F(NightModeScheduleTest, TheTimerPollsOnlyOncePollingIsOn)
{
    NightModeSchedule schedule(&product_, ddc_);
    schedule.SetEnabled(true);
    schedule.LoadNightSchedule();
    EXPECT_TRUE(product_.timers.empty());

    schedule.SetPolling(true, 5000);
    ASSERT_EQ(product_.timers.size(), 1u);
    EXPECT_EQ(product_.timers[0].id, NightModeSchedule::ScheduleTimerId);
    EXPECT_EQ(product_.timers[0].intervalMs, 5000u);
    EXPECT_TRUE(product_.timers[0].repeat);
    // The product only records timers, so the test runs the job by hand to stand for one tick.
    product_.timers[0].job->Execute(nullptr);
    EXPECT_EQ(Count("polling_evt"), 1u);

    schedule.LoadNightSchedule();
    ASSERT_EQ(product_.timers.size(), 2u);
    // With polling on, loading starts a timer of its own, and it uses 10000 ms, not the interval
    // given to SetPolling.
    EXPECT_EQ(product_.timers[1].intervalMs, 10000u);
}

// The product still holds the timer's job after the schedule is gone, so the job must notice this
// and not touch the destroyed object. The schedule was enabled, so a missing poll event is due to
// its destruction alone.
TEST_F(NightModeScheduleTest, ATimerThatOutlivesTheScheduleDoesNothing)
{
    auto schedule = std::make_unique<NightModeSchedule>(&product_, ddc_);
    schedule->SetEnabled(true);
    schedule->SetPolling(true, 1000);
    ASSERT_EQ(product_.timers.size(), 1u);
    schedule.reset();
    product_.timers[0].job->Execute(nullptr);
    EXPECT_EQ(Count("polling_evt"), 0u);
}

} // namespace
} // namespace Lumira
