/*
 * Checks the service plug-in from both sides of its named pipe: requests go in as the display
 * service would send them, and the test then looks at the answer and at what reached the plug-ins
 * behind it. A fixture fills a product with doubles, registers the service and, when the test
 * asks, starts the plug-in. Tests then set a double's state, send a record and compare its fields
 * or the calls the double noted. Some tests call the command handler directly on a byte buffer, to
 * check records that the client would not send. The remaining ones cover notifications posted to a
 * window, the product's worker thread, and connections that fail half way.
 */
#include "Vistrel/plugins/service/VistrelServicePlugin.h"

#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"
#include "Vistrel/color/plugins/ColorControlPlugin3D.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/plugins/osd/OSDCalPlugin.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplayPoll.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/IOsdPoll.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/threads/LumiraThread.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/files/IniFile.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include "Simulators/display_service/VistrelPipeClient.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <tuple>

namespace Lumira {
namespace {

using Simulators::DisplayService::DisplayLines;
using Simulators::DisplayService::SendVistrelCommand;
using Simulators::DisplayService::VistrelCommand;
using Simulators::DisplayService::VistrelRequest;
namespace Code = Lumira::VistrelPipe;

using Lumira::GetU32;
using Lumira::VistrelServicePlugin;
using namespace Lumira::Testing;

// Stands in for the application where the plug-in needs the main window: it hands out whatever
// `window` holds, even null, and declines the other requests. A test that expects a message there
// sets `window` first.
class MainWindowApp : public Lumira::IApp {
public:
    HWND window = nullptr;
    std::int32_t Reserved1() override { return 0; }
    void Reserved2() override {}
    void Exit() override {}
    bool GetHandle(std::int32_t kind, HWND& handle) override
    {
        // For another kind `handle` is left as the caller passed it, so the return value has to be
        // checked before the handle is used.
        if (kind != MainWindowHandle) {
            return false;
        }
        handle = window;
        return true;
    }
    bool PostTrayMenuCommand(std::int32_t) override { return false; }
    bool ShowBalloon(std::string_view, std::string_view, std::uint32_t) override { return false; }
    bool PostShowCommand(std::int32_t) override { return false; }
};

// The product under test, with an application object added to it. `app` belongs to the derived
// part and is destroyed before the base class destructor runs, so the plug-ins have to be deleted
// in this destructor's body, while `app` still exists.
class AppProduct : public Lumira::Testing::PluginTestProduct {
public:
    // The plug-ins' threads call this product's parts: they go first.
    ~AppProduct() override { DeletePlugins(); }
    MainWindowApp app;
    Lumira::IApp* GetApp() override { return &app; }
};

// A message-only window of the test's thread.
HWND MakeWindow()
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "VistrelPipeTestWindow";
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    // The class stays registered after a test's window is gone, so a later call in the same
    // process finds the name taken. That counts as success; another registration error gives a
    // null window, which the callers assert on.
    if (Platform::RegisterClassEx(windowClass) == 0 && Platform::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    return Platform::CreateWindowEx(0, "VistrelPipeTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                    nullptr);
}

// Empties the queue of one window and returns what was in it, oldest first. Messages are removed,
// so the next call shows only what was posted since; the table-driven tests rely on that. It must
// run on the thread that created the window, because a queue belongs to its thread. A null window
// asks for the thread's messages whichever window they were meant for.
std::vector<MSG> TakeMessages(HWND window)
{
    std::vector<MSG> messages;
    MSG message;
    while (Platform::PeekMessage(&message, window, 0, 0, PM_REMOVE)) {
        messages.push_back(message);
    }
    return messages;
}

std::u16string U16(std::string_view text) { return Platform::Utf8ToUtf16(text); }

// Common ground of the pipe tests: a product with plug-in doubles, a registered display service,
// and the plug-in, which does not exist until StartPlugin is called. Derived fixtures choose
// through `Plugins` which doubles are there and can register real plug-ins in the gaps before the
// start.
class VistrelPipeTest : public Platform::Testing::PlatformTest {
protected:
    VistrelPipeTest() : VistrelPipeTest(Plugins{}) {}
    explicit VistrelPipeTest(Plugins plugins)
    {
        // What an earlier test found out about its computer must not leak into this one, so the
        // system information is cleared here and again in the destructor.
        TestSystemInfo::ResetForTest();
        Platform::InstallCrypt32Module();
        Testing::AddServicePluginDoubles(product_, plugins);
        // The plug-in answers a client only when this service is registered and the client is its
        // process. Without the registration the connection is closed with no answer, as
        // AnotherClientProcessIsClosedUnanswered shows.
        service_ = Platform::ServiceRegistration::Register("NKVLService", {150});
    }
    ~VistrelPipeTest() override
    {
        // The plug-in goes first because its server still uses the product and looks up the
        // service. Only when both it and the registration are gone is the process-wide service
        // state reset.
        plugin_.reset();
        service_.reset();
        Platform::ResetServiceControlForTest();
        TestSystemInfo::ResetForTest();
    }

    // Builds the plug-in over the fixture's product and makes it ready, which also starts the pipe
    // server. Doubles must be in their starting state before this call. Readiness can be held back
    // by the on-screen display, and serving fails if the pipe name is taken, so a return from here
    // proves neither. The reference lasts as long as `plugin_`.
    VistrelServicePlugin& StartPlugin()
    {
        plugin_ = std::make_unique<VistrelServicePlugin>(&product_);
        plugin_->SetReady();
        return *plugin_;
    }

    // Looks up a plug-in that the product already has and returns it as its concrete double, so
    // that a test can set its inputs and read its recorded calls. The id has to belong to a double
    // of type T that this fixture asked for.
    template <class T>
    T& Double(PluginID id)
    {
        auto* found = dynamic_cast<T*>(product_.FindPlugin(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    OsdDouble& Osd() { return Double<OsdDouble>(11); }
    DisplaysDouble& Displays() { return Double<DisplaysDouble>(3); }

    // The answer's status once the round trip succeeded.
    static std::uint32_t Send(VistrelRequest& request)
    {
        // Two outcomes are kept apart: a request that got no answer fails the test here, while a
        // command that was answered but refused comes back as status 0. A handled command gives 1,
        // even when it changed nothing.
        EXPECT_TRUE(request.Send()) << "command " << request.Field(4);
        return request.Status();
    }

    // Declared first and therefore destroyed last of the three: the plug-in keeps a pointer to it.
    AppProduct product_;
    std::unique_ptr<Platform::ServiceRegistration> service_;
    std::unique_ptr<VistrelServicePlugin> plugin_;
};

TEST_F(VistrelPipeTest, TheDisplayServiceGetsVistrelsDisplays)
{
    StartPlugin();
    // The raw record is used here instead of VistrelRequest, so the status is read straight from
    // offset 8. The lines number the displays from 1, and other commands take the same numbers to
    // choose a display.
    auto record = VistrelCommand(19);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 8), 1u);
    EXPECT_EQ(DisplayLines(record), (std::vector<std::string>{"1 - Vistrel Panel", "2 - Generic Display"}));
    // Command 18 also answers with two numbered lines, but the first one carries a generic name
    // where command 19 gave the panel's own.
    record = VistrelCommand(18);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(DisplayLines(record), (std::vector<std::string>{"1 - Generic Display", "2 - Generic Display"}));
}

TEST_F(VistrelPipeTest, ControlCodesTravelAsPercentagesOfTheirRange)
{
    StartPlugin();
    // The expected percentage is (current - minimum) * 100 / (maximum - minimum), cut down to a
    // whole number. For 128 in 0..255 that is 12800 / 255 = 50.19, so 50; for 60 in 10..110 it is
    // 5000 / 100 = 50. With 40..40 the divisor would be zero, so the current value is passed on.
    // Code 0x10 is not scaled at all.
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint16_t minimum, maximum, current;
        std::uint32_t percent;
    } cases[] = {
        {"brightness of 0..255", 0x16, 0, 255, 128, 50},   // 50.69 truncated
        {"contrast of 10..110", 0x18, 10, 110, 60, 50},
        {"blue gain at its minimum", 0x1A, 10, 110, 10, 0},
        {"an empty range gives the raw value", 0x16, 40, 40, 40, 40},
        {"not a percentage", 0x10, 0, 255, 128, 128},
    };
    for (const Case& c : cases) {
        Osd().minimum = c.minimum;
        Osd().maximum = c.maximum;
        Osd().current = c.current;
        // The display field at offset 12 stays 0, which means the product display.
        VistrelRequest request(Code::GetVcp);
        request.Set(16, c.code);
        EXPECT_EQ(Send(request), 1u) << c.name;
        EXPECT_EQ(request.Field(20), c.percent) << c.name;
    }
}

TEST_F(VistrelPipeTest, PercentagesAreWrittenInTheCodesRange)
{
    StartPlugin();
    // The way back is minimum + percent * (maximum - minimum) / 100, rounded to nearest: 50% of
    // 0..255 is 127.5 and is written as 128, and 25% of 10..110 is 10 + 25 = 35. The rounding
    // matters for a round trip, since 128 reads back as 50 while 127 would read back as 49.
    // Display 0 and display 1 both end up as 0x10001 here, display 2 as 0x20001.
    struct Case {
        const char* name;
        std::uint32_t display;
        std::uint32_t code;
        std::uint16_t minimum, maximum;
        std::uint32_t value;
        OsdWrite written;
    } cases[] = {
        {"contrast of 0..255, product display", 0, 0x18, 0, 255, 50, {0x10001, 0x18, 128}},
        {"brightness of 10..110, second display", 2, 0x16, 10, 110, 25, {0x20001, 0x16, 35}},
        {"input source as given", 1, 0x60, 0, 255, 17, {0x10001, 0x60, 17}},
    };
    for (const Case& c : cases) {
        // The double adds to this list with each write, so it is emptied to leave exactly one
        // entry per case.
        Osd().written.clear();
        Osd().minimum = c.minimum;
        Osd().maximum = c.maximum;
        VistrelRequest request(Code::SetVcp);
        request.Set(12, c.display).Set(16, c.code).Set(20, c.value);
        EXPECT_EQ(Send(request), 1u) << c.name;
        EXPECT_EQ(Osd().written, std::vector<OsdWrite>{c.written}) << c.name;
    }
}

// A percentage that the range turns into more than 16 bits is not written,
// however far past it lies (the whole 32-bit field comes from the pipe).
TEST_F(VistrelPipeTest, APercentageBeyondSixteenBitsIsNotWritten)
{
    StartPlugin();
    Osd().minimum = 0;
    Osd().maximum = 255;
    // With 0..255, 25700 percent is exactly 65535 and still fits; 25701 gives 65537.55 and is the
    // first that does not. 1684300901 gives 4294967297.55, just past 32 bits, so a result cut to
    // 32 bits before the check would look like a small valid value. The last two would be -11 and
    // -1 if the field were taken as signed.
    for (std::uint32_t percent : {25701u, 1684300901u, 0xFFFFFFF5u, 0xFFFFFFFFu}) {
        Osd().written.clear();
        VistrelRequest request(Code::SetVcp);
        request.Set(16, 0x16).Set(20, percent);
        // The command still counts as handled, so the status does not tell the client that its
        // value was dropped.
        EXPECT_EQ(Send(request), 1u) << percent;
        EXPECT_TRUE(Osd().written.empty()) << percent;
    }
}

// Code 0xDC has a second receiver: besides the write to the display, the night schedule is told
// which mode was chosen. While HDR is on neither of the two may happen, yet the answer is the same
// status 1.
TEST_F(VistrelPipeTest, ADisplayModeIsNotWrittenInHdrAndOtherwiseToldToTheNightSchedule)
{
    StartPlugin();
    auto& night = Double<NightDouble>(2);
    Displays().hdrOn = true;
    VistrelRequest request(Code::SetVcp);
    request.Set(16, 0xDC).Set(20, 5);
    EXPECT_EQ(Send(request), 1u);
    EXPECT_TRUE(Osd().written.empty());
    EXPECT_TRUE(night.modesSet.empty());

    Displays().hdrOn = false;
    // A new request is used because the first one now holds its answer. With HDR off the product
    // display 0x10001 gets the value 5, and the schedule hears of the same display and mode.
    VistrelRequest again(Code::SetVcp);
    again.Set(16, 0xDC).Set(20, 5);
    EXPECT_EQ(Send(again), 1u);
    EXPECT_EQ(Osd().written, std::vector<OsdWrite>{OsdWrite(0x10001, 0xDC, 5)});
    EXPECT_EQ(night.modesSet, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0x10001, 5}}));
}

TEST_F(VistrelPipeTest, SupportedValuesAreListedUpToTwentySix)
{
    StartPlugin();
    // Thirty values are four more than the answer has room for.
    for (std::uint16_t v = 1; v <= 30; ++v) {
        Osd().supported.push_back(v);
    }
    VistrelRequest request(Code::SupportedValues);
    // The values start at offset 28, four bytes each, so the 27th would land at 28 + 4 * 26 = 132.
    // A marker placed there shows whether the listing runs over its end.
    request.Set(16, 0xDC).Set(28 + 4 * 26, 0xABCD);
    EXPECT_EQ(Send(request), 1u);
    EXPECT_EQ(request.Field(20), 1u);
    // This is the number of values the display supports, not the number listed. A client that
    // loops over the answer has to stop at 26 by itself.
    EXPECT_EQ(request.Field(24), 30u);
    EXPECT_EQ(request.Field(28), 1u);
    EXPECT_EQ(request.Field(28 + 4 * 25), 26u);
    EXPECT_EQ(request.Field(28 + 4 * 26), 0xABCDu); // the 27th is not written

    Osd().supported.clear();
    VistrelRequest unread(Code::SupportedValues);
    // Offset 20 is sent as 9, so the 0 read back proves that the plug-in wrote "no values" and did
    // not just leave the field alone.
    unread.Set(16, 0x62).Set(20, 9);
    EXPECT_EQ(Send(unread), 1u);
    EXPECT_EQ(unread.Field(20), 0u);
    EXPECT_EQ(unread.Field(24), 0u);
}

// The display number in the request becomes a screen number for the partition plug-in. Number 1
// and 2 name the screens directly, a number past the last screen falls back to screen 0, and 0
// takes the screen of the product display, which is 7 in the doubles. A layout outside the range
// is answered with status 1 as well.
TEST_F(VistrelPipeTest, LayoutsOutsideOneToThirtyChangeNothing)
{
    StartPlugin();
    auto& partition = Double<PartitionDouble>(1);
    struct Case {
        std::uint32_t display;
        std::uint32_t layout;
        std::vector<std::pair<std::uint32_t, std::int32_t>> set;
    } cases[] = {
        {1, 0, {}},
        {1, 31, {}},
        {1, 30, {{1, 30}}},
        {2, 1, {{2, 1}}},
        {3, 4, {{0, 4}}}, // only two screens
        {0, 4, {{7, 4}}}, // the product display's screen
    };
    for (const auto& c : cases) {
        partition.layoutsSet.clear();
        VistrelRequest request(Code::SetLayout);
        request.Set(12, c.display).Set(16, c.layout);
        EXPECT_EQ(Send(request), 1u) << c.display << " " << c.layout;
        EXPECT_EQ(partition.layoutsSet, c.set) << c.display << " " << c.layout;
    }
}

TEST_F(VistrelPipeTest, PartitioningIsSwitchedReadAndShown)
{
    StartPlugin();
    auto& partition = Double<PartitionDouble>(1);
    VistrelRequest on(Code::SetPartitionOn);
    // A value other than 0 or 1 is sent on purpose: 5 switches partitioning on, and the state is
    // then read back as 1.
    on.Set(12, 5);
    EXPECT_EQ(Send(on), 1u);
    EXPECT_TRUE(partition.on);
    VistrelRequest isOn(Code::IsPartitionOn);
    EXPECT_EQ(Send(isOn), 1u);
    EXPECT_EQ(isOn.Field(12), 1u);

    VistrelRequest layout(Code::GetLayout);
    EXPECT_EQ(Send(layout), 1u);
    EXPECT_EQ(layout.Field(16), 12u);
    VistrelRequest none(Code::GetLayout);
    // The second display has no layout, which the answer gives as all bits set, that is -1 in a
    // signed 32-bit field. Zero would not do as well, being a value that SetLayout can carry.
    none.Set(12, 2);
    EXPECT_EQ(Send(none), 1u);
    EXPECT_EQ(none.Field(16), 0xFFFFFFFFu);

    VistrelRequest show(Code::ShowLayouts);
    EXPECT_EQ(Send(show), 1u);
    EXPECT_EQ(partition.shown, std::vector<std::uint32_t>{0});
}

// The answer has room for 30 applications in fixed text slots: names fill slots 0 to 29 and
// presets slots 30 to 59, so the preset of application n is in slot 30 + n. The count at offset 12
// is the number listed, 30, and not the 40 that exist.
TEST_F(VistrelPipeTest, ThirtyOfFortyApplicationsAreListedWithTheirPresetsCut)
{
    StartPlugin();
    auto& appSync = Double<AppSyncDouble>(0);
    for (int i = 0; i < 40; ++i) {
        appSync.entries.emplace_back(U16("app" + std::to_string(i)), U16("preset" + std::to_string(i)));
    }
    // A slot is 200 bytes, or 100 UTF-16 units. The 300 characters are cut to 98, and the
    // neighbours in slots 0 and 2 must not be touched by it.
    appSync.entries[1].first = std::u16string(300, u'n'); // fills its array
    VistrelRequest request(Code::ListApplications);
    EXPECT_EQ(Send(request), 1u);
    EXPECT_EQ(request.Field(12), 30u);
    EXPECT_EQ(request.Text(0), "app0");
    EXPECT_EQ(request.Text(1), std::string(98, 'n'));
    EXPECT_EQ(request.Text(29), "app29");
    EXPECT_EQ(request.Text(30), "preset0");
    EXPECT_EQ(request.Text(59), "preset29");
}

// An application is chosen by its whole name with case respected: "paint" must not hit "Paint",
// and "Pain" must hit nothing even though it begins two of the names. The double gives the entry
// at index i the id 100 + i, so a wrong match shows up as a wrong number.
TEST_F(VistrelPipeTest, ApplicationsAreFoundByTheirExactName)
{
    StartPlugin();
    auto& appSync = Double<AppSyncDouble>(0);
    appSync.entries = {{u"Paint", u"none"}, {u"paint", u"none"}, {u"Paint Pro", u"none"}};
    struct Case {
        const char* name;
        std::vector<std::int32_t> deleted;
    } cases[] = {{"paint", {101}}, {"Paint", {100}}, {"Pain", {}}, {"Paint Pro", {102}}};
    for (const Case& c : cases) {
        appSync.deleted.clear();
        VistrelRequest remove(Code::DeleteApplication);
        remove.SetText(0, c.name);
        EXPECT_EQ(Send(remove), 1u) << c.name;
        EXPECT_EQ(appSync.deleted, c.deleted) << c.name;
    }

    VistrelRequest preset(Code::SetApplicationPreset);
    // The slots depend on the command: the preset's name travels in slot 4, while AddApplication
    // below takes the program's path from slot 1. Slot 0 is the application's name in both.
    preset.SetText(0, "Paint Pro").SetText(4, "Cinema");
    EXPECT_EQ(Send(preset), 1u);
    EXPECT_EQ(appSync.actions, (std::vector<std::tuple<std::int32_t, std::u16string, bool>>{{102, u"Cinema", false}}));

    VistrelRequest add(Code::AddApplication);
    add.SetText(0, "Editor").SetText(1, "C:\\Tools\\editor.exe");
    EXPECT_EQ(Send(add), 1u);
    EXPECT_EQ(appSync.added, (std::vector<std::pair<std::u16string, std::u16string>>{{u"Editor", u"C:\\Tools\\editor.exe"}}));
}

TEST_F(VistrelPipeTest, PerApplicationPresetsAreSwitchedSavedAndNamed)
{
    StartPlugin();
    auto& appSync = Double<AppSyncDouble>(0);
    VistrelRequest on(Code::SetAppSyncOn);
    on.Set(12, 1);
    EXPECT_EQ(Send(on), 1u);
    VistrelRequest isOn(Code::IsAppSyncOn);
    EXPECT_EQ(Send(isOn), 1u);
    EXPECT_EQ(isOn.Field(12), 1u);
    VistrelRequest rescan(Code::RescanApplications);
    EXPECT_EQ(Send(rescan), 1u);
    EXPECT_EQ(appSync.refreshes, 1);
    // The number the request carries is never read, not even as an address.
    for (const std::uint64_t number : {0ULL, 0x123456789ULL, ~0ULL}) {
        // Three different numbers have to give three saves. If the plug-in took the number for a
        // pointer, the second and third would make it read memory that is not its own.
        VistrelRequest save(Code::RequestAppSyncSave);
        save.Set64(12, number);
        EXPECT_EQ(Send(save), 1u);
    }
    EXPECT_EQ(appSync.saves, 3);

    for (int i = 0; i < 32; ++i) {
        // Thirty-two names, two more than are listed, with the first one too long for its slot.
        // Slot 30 must then be empty, since this answer has no second column after the names.
        appSync.presetNames.push_back(i == 0 ? std::u16string(120, u'p') : U16("mode" + std::to_string(i)));
    }
    VistrelRequest names(Code::ListPresetNames);
    EXPECT_EQ(Send(names), 1u);
    EXPECT_EQ(names.Field(12), 30u);
    EXPECT_EQ(names.Text(0), std::string(98, 'p'));
    EXPECT_EQ(names.Text(29), "mode29");
    EXPECT_EQ(names.Text(30), "");
}

// Follows the schedule commands in both directions: the on switch, the begin and end times, and
// the mode of one display. The getters run against what the double holds, so a swapped field shows
// in the comparison.
TEST_F(VistrelPipeTest, TheNightScheduleIsSwitchedTimedAndGivenItsModes)
{
    StartPlugin();
    auto& night = Double<NightDouble>(2);
    VistrelRequest on(Code::SetNightOn);
    on.Set(12, 1);
    EXPECT_EQ(Send(on), 1u);
    VistrelRequest isOn(Code::IsNightOn);
    EXPECT_EQ(Send(isOn), 1u);
    EXPECT_EQ(isOn.Field(12), 1u);

    VistrelRequest times(Code::GetNightTimes);
    EXPECT_EQ(Send(times), 1u);
    // The four fields are begin hour, begin minute, end hour and end minute, here 22:30 to 6:15.
    // All four numbers differ, so no two of them can be exchanged unnoticed.
    EXPECT_EQ((std::vector<std::uint32_t>{times.Field(12), times.Field(16), times.Field(20), times.Field(24)}),
              (std::vector<std::uint32_t>{22, 30, 6, 15}));
    VistrelRequest setTimes(Code::SetNightTimes);
    setTimes.Set(12, 21).Set(16, 5).Set(20, 7).Set(24, 45);
    EXPECT_EQ(Send(setTimes), 1u);
    EXPECT_EQ((std::vector<std::int32_t>{night.begin[0], night.begin[1], night.end[0], night.end[1]}),
              (std::vector<std::int32_t>{21, 5, 7, 45}));

    VistrelRequest setMode(Code::SetNightMode);
    // Display number 2 is turned into the id 0x20001 before the mode is stored, as the map at the
    // end shows. Reading it back takes the same step.
    setMode.Set(12, 2).Set(16, 7);
    EXPECT_EQ(Send(setMode), 1u);
    VistrelRequest getMode(Code::GetNightMode);
    getMode.Set(12, 2);
    EXPECT_EQ(Send(getMode), 1u);
    EXPECT_EQ(getMode.Field(16), 7u);
    EXPECT_EQ(night.modes, (std::map<std::uint32_t, std::int32_t>{{0x20001, 7}}));
}

// One number does two jobs in these commands: 0 switches a poll off and another value switches it
// on with that interval. The commands are spread over three plug-ins, and the recorded lists check
// both that each went to the right one and that the order was kept.
TEST_F(VistrelPipeTest, PollsAreSwitchedOnlyOnPlugInsThatExist)
{
    StartPlugin();
    const std::pair<std::uint32_t, std::uint32_t> commands[] = {
        {Code::ProfilePolling, 500}, {Code::HdrPolling, 0}, {Code::NightPolling, 250},
        {Code::ScalerPolling, 1000}, {Code::InputPolling, 0}};
    for (const auto& [code, interval] : commands) {
        VistrelRequest request(code);
        request.Set(12, interval);
        EXPECT_EQ(Send(request), 1u) << code;
    }
    using Poll = std::tuple<std::string, bool, std::uint32_t>;
    EXPECT_EQ(Displays().polls, (std::vector<Poll>{{"profile", true, 500}, {"hdr", false, 0}}));
    EXPECT_EQ(Osd().polls, (std::vector<Poll>{{"scaler", true, 1000}, {"input", false, 0}}));
    EXPECT_EQ(Double<NightDouble>(2).polls, (std::vector<std::pair<bool, std::uint32_t>>{{true, 250}}));
}

TEST_F(VistrelPipeTest, HdrColourModesAndRefreshAreAnswered)
{
    StartPlugin();
    Displays().hdrOn = true;
    VistrelRequest hdr(Code::IsHdrOn);
    EXPECT_EQ(Send(hdr), 1u);
    EXPECT_EQ(hdr.Field(12), 1u);

    // The answer runs opposite to the support flag: 0 when the plug-in supports the 3D modes and 1
    // when it does not.
    struct {
        bool supported;
        std::uint32_t answer;
    } colourCases[] = {{true, 0}, {false, 1}};
    for (const auto& c : colourCases) {
        Double<ColorModeDouble>(27).supported = c.supported;
        VistrelRequest colour(Code::ColorModes);
        // Sent as 9, a number that is no valid answer, so that an untouched field would fail
        // either case.
        colour.Set(12, 9);
        EXPECT_EQ(Send(colour), 1u);
        EXPECT_EQ(colour.Field(12), c.answer);
    }

    VistrelRequest refresh(Code::RefreshVcp);
    refresh.Set(12, 2).Set(16, 0x10);
    EXPECT_EQ(Send(refresh), 1u);
    EXPECT_EQ(Osd().refreshed, (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{0x20001, 0x10}}));
}

// The fixture for a product that lacks plug-ins: the first four choices are switched off.
class MissingPluginsTest : public VistrelPipeTest {
protected:
    MissingPluginsTest() : VistrelPipeTest(Plugins{false, false, false, false, true}) {}
};

// A command whose plug-in is absent is still answered with status 1, and its fields come back as
// they were sent. A client can therefore notice the absence only by sending a value that is not a
// possible answer and finding it unchanged.
TEST_F(MissingPluginsTest, CommandsForMissingPlugInsAreAnsweredAndLeaveTheirFields)
{
    StartPlugin();
    for (std::uint32_t code : {5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 21u, 22u, 23u, 24u, 25u, 26u, 27u,
                               30u, 33u, 39u}) {
        VistrelRequest request(code);
        // 77 and 5 are just markers to recognise afterwards. Sending 0 would not do, since an
        // answer of 0 would look like a field that was left alone.
        request.Set(12, 77).Set(16, 5);
        EXPECT_EQ(Send(request), 1u) << code;
        EXPECT_EQ(request.Field(12), 77u) << code;
        EXPECT_EQ(request.Field(16), 5u) << code;
    }
    // Only the on-screen-display plug-in is asked about readiness.
    VistrelRequest ready(Code::ReadyState);
    EXPECT_EQ(Send(ready), 1u);
    EXPECT_EQ(ready.Field(12), 1u);
}

// The product's own presets, partition, on-screen-display and colour-mode
// plug-ins, beside working displays and night-schedule doubles.
class HolderPluginsTest : public VistrelPipeTest {
protected:
    // The base class leaves out the four doubles, which frees their ids for the real plug-ins
    // registered here.
    HolderPluginsTest()
        : VistrelPipeTest(Plugins{.partition = false, .appSync = false, .colorMode = false, .osd = false})
    {
        product_.Register(PluginIds::Osd, MakePluginFactory([](IProduct* owner) { return new OSDCalPlugin(owner); }));
        product_.Register(PluginIds::Partition, MakePluginFactory([](IProduct* owner) { return new DPPlugin_Vistrel(owner); }));
        product_.Register(PluginIds::AppSync, MakePluginFactory([](IProduct* owner) { return new AppSyncPlugin_NorvikAIO(owner); }));
        product_.Register(PluginIds::ColorModes, MakePluginFactory([](IProduct* owner) { return new ColorControlPlugin3D(owner); }));
        // Each one is asked for before StartPlugin runs, so that the service plug-in's commands
        // meet plug-ins that have already been built.
        for (PluginID id : {PluginIds::AppSync, PluginIds::Partition, PluginIds::Osd, PluginIds::ColorModes}) {
            product_.GetPlugin(id);
        }
    }
};

// The commands run against real plug-ins instead of doubles, so most checks stop at the status:
// what counts is that the command finds its plug-in and is carried out. Fields are compared only
// where the expected answer is fixed.
TEST_F(HolderPluginsTest, CommandsOfTheProductsOwnPlugInsAreDone)
{
    StartPlugin();
    constexpr std::uint32_t Sent = 77;
    // The presets plug-in is built: it starts off, and its commands are done.
    VistrelRequest isOn(Code::IsAppSyncOn);
    EXPECT_EQ(Send(isOn), 1u);
    EXPECT_EQ(isOn.Field(12), 0u);
    for (std::uint32_t code : {10u, 12u, 13u, 14u, 15u, 16u, 21u, 33u}) {
        VistrelRequest request(code);
        request.Set(12, Sent).Set(16, Sent).Set(20, Sent).Set(24, Sent);
        EXPECT_EQ(Send(request), 1u) << code;
    }

    // The partition plug-in is built: its commands are done. Without the
    // product's adapter it stays off.
    for (std::uint32_t code : {5u, 6u, 7u, 8u, 9u}) {
        // The order of the codes matters. Command 5 asks for partitioning to be switched on, and
        // command 6 then reads the state, so its 0 means that the request had no effect, not that
        // nobody made one.
        VistrelRequest request(code);
        request.Set(12, code == 5 ? 1 : 0).Set(16, 3);
        EXPECT_EQ(Send(request), 1u) << code;
        if (code == 6) {
            EXPECT_EQ(request.Field(12), 0u);
        }
    }

    // Plug-ins that work answer as before, in the same product; the colour-mode
    // plug-in is built, and without a graphics-card plug-in offers no 3D modes.
    VistrelRequest colour(Code::ColorModes);
    // The marker is replaced by 1, the answer for "not supported", so the plug-in was really
    // asked.
    colour.Set(12, Sent);
    EXPECT_EQ(Send(colour), 1u);
    EXPECT_EQ(colour.Field(12), 1u);
    VistrelRequest night(Code::IsNightOn);
    EXPECT_EQ(Send(night), 1u);
    VistrelRequest displays(Code::ListDisplays);
    EXPECT_EQ(Send(displays), 1u);
    EXPECT_EQ(displays.Field(12), 2u);
    // The on-screen-display plug-in is the calibrated laptops' own, no holder (its
    // commands are its tests'); it has no polls to switch: the requests find nothing to do.
    for (std::uint32_t code : {40u, 41u}) {
        VistrelRequest poll(code);
        // Both fields carry the marker and the first is compared afterwards: the request is
        // answered, but nothing is written into it.
        poll.Set(12, Sent).Set(16, Sent);
        EXPECT_EQ(Send(poll), 1u) << code;
        EXPECT_EQ(poll.Field(12), Sent) << code;
    }
    // Readiness is no work: the holders are ready.
    VistrelRequest ready(Code::ReadyState);
    EXPECT_EQ(Send(ready), 1u);
    EXPECT_EQ(ready.Field(12), 1u);
}

TEST_F(VistrelPipeTest, ReadinessIsTheFirstPlugInThatIsNotReady)
{
    StartPlugin();
    // The plug-ins are asked in the order on-screen display, app sync, partition, and the first
    // one not in state 1 decides. States 2 and 3 both give 2, while 0 and -1 give 0. In "app sync
    // starting" the stopped partition would have given 2, but app sync comes before it and the
    // answer is 0.
    struct Case {
        const char* name;
        std::int32_t osd, appSync, partition;
        std::uint32_t answer;
    } cases[] = {
        {"all ready", 1, 1, 1, 1},
        {"app sync stopping", 1, 2, 1, 2},
        {"app sync starting", 1, 0, 3, 0},
        {"partition stopped", 1, 1, 3, 2},
        {"on-screen display first", -1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        // The three states are set for each case, so nothing is carried over from the case before.
        Osd().ChangeState(c.osd);
        Double<AppSyncDouble>(0).ChangeState(c.appSync);
        Double<PartitionDouble>(1).ChangeState(c.partition);
        VistrelRequest request(Code::ReadyState);
        EXPECT_EQ(Send(request), 1u) << c.name;
        EXPECT_EQ(request.Field(12), c.answer) << c.name;
    }
}

// The on-screen display double is there but does not become ready until the test says so.
class NotReadyTest : public VistrelPipeTest {
protected:
    NotReadyTest() : VistrelPipeTest(Plugins{true, true, true, true, false}) {}
};

TEST_F(NotReadyTest, CommandsBeforeTheOnScreenDisplayIsReadyAreRefused)
{
    // StartPlugin has already called SetReady, yet the plug-in is still starting: it waits for the
    // on-screen display. The pipe is open by then, so the early client gets an answer with status
    // 0 and not a failed connection.
    VistrelServicePlugin& plugin = StartPlugin();
    EXPECT_EQ(plugin.GetState(), IPlugin::Starting);
    VistrelRequest early(Code::Present);
    EXPECT_EQ(Send(early), 0u);
    EXPECT_EQ(early.Field(12), 0u);

    // This alone moves the service plug-in on to Ready; the test does not call SetReady a second
    // time.
    Osd().BecomeReady();
    EXPECT_EQ(plugin.GetState(), IPlugin::Ready);
    VistrelRequest late(Code::Present);
    EXPECT_EQ(Send(late), 1u);
    EXPECT_EQ(late.Field(12), 1u);
    const auto events = product_.PluginEvents();
    // The product must have been told of both steps, first state 0 while waiting and then state 1.
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(42u, 0)), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(42u, 1)), events.end());
}

// Goes through the product's events and compares what arrives at the window that the client
// registered. Which plug-in raised an event counts as much as its name, so several cases repeat a
// name with a source that must be ignored.
TEST_F(VistrelPipeTest, EventsAreNotifiedToTheRegisteredWindowWhileItExists)
{
    VistrelServicePlugin& plugin = StartPlugin();
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    VistrelRequest registration(Code::RegisterWindow);
    // The handle takes 64 bits, at offsets 12 to 19.
    registration.Set64(12, reinterpret_cast<std::uintptr_t>(window));
    EXPECT_EQ(Send(registration), 1u);
    EXPECT_EQ(plugin.NotificationWindow(), window);

    const VcpEventArgs brightness("vcp16", 0x10001, 0x16, 40, 100, 0);
    const DataEventArgs config{std::string(GlobalNames::ConfigChangedEvent)};
    const DataEventArgs hdr{std::string(GlobalNames::HdrEvent)};
    const DataEventArgs polling{std::string(GlobalNames::PollingEvent)};
    const DataEventArgs nightOn{std::string(GlobalNames::NightScheduleOnEvent)};
    const DataEventArgs nightOff{std::string(GlobalNames::NightScheduleOffEvent)};
    const DataEventArgs other{"ConfigChanged2"};
    // A control code is posted under its own number in wParam, without its value: brightness 0x16
    // arrives as {0x16, 0} although the event says 40. The other notices start at 256, above what
    // an 8-bit control code can reach, so the two kinds cannot be confused.
    struct Case {
        const char* name;
        std::uint32_t source;
        const DataEventArgs* args;
        std::vector<std::pair<WPARAM, LPARAM>> posted;
    } cases[] = {
        {"a control code", 11, &brightness, {{0x16, 0}}},
        {"the same name from the displays", 3, &brightness, {}},
        {"display change", 3, &config, {{256, 0}}},
        {"HDR", 3, &hdr, {{257, 0}}},
        {"HDR from elsewhere", 11, &hdr, {}},
        {"night on", 11, &nightOn, {{259, 1}}},
        {"night off", 11, &nightOff, {{259, 0}}},
        {"a poll of the DDC plug-in", 2, &polling, {{260, 0}}},
        {"a longer name", 3, &other, {}},
    };
    for (const Case& c : cases) {
        // With this product the message is already in the queue when RaiseData returns, so it can
        // be collected at once. The tests with HeldWorker below cover the case where it is not.
        product_.RaiseData(c.source, c.args);
        std::vector<std::pair<WPARAM, LPARAM>> posted;
        for (const MSG& message : TakeMessages(window)) {
            EXPECT_EQ(message.message, VistrelServicePlugin::NotificationMessage) << c.name;
            posted.emplace_back(message.wParam, message.lParam);
        }
        EXPECT_EQ(posted, c.posted) << c.name;
    }

    // Stopping passes through two states and the window hears of both, in order: 258 with 2, then
    // 258 with 3.
    Osd().Stop();
    std::vector<std::pair<WPARAM, LPARAM>> states;
    for (const MSG& message : TakeMessages(window)) {
        states.emplace_back(message.wParam, message.lParam);
    }
    EXPECT_EQ(states, (std::vector<std::pair<WPARAM, LPARAM>>{{258, 2}, {258, 3}}));

    // The plug-in still has the handle registered, but the window behind it is gone. The event
    // raised next must be dropped, and the whole thread's queue is searched to make sure that it
    // did not turn up elsewhere.
    Platform::DestroyWindow(window);
    product_.RaiseData(PluginIds::Displays, &config);
    EXPECT_TRUE(TakeMessages(nullptr).empty());
}

// The product's worker, held up until the test lets it go.
class HeldWorker : public Lumira::Testing::PluginTestProduct {
public:
    // The thread runs before the product names itself as executor, so a job can be taken from the
    // first request on.
    HeldWorker()
    {
        worker_.Start();
        SetExecutor(this);
    }
    // The thread is stopped while this object is still whole. In the tests the worker is declared
    // before the plug-in and so outlives it.
    ~HeldWorker() override { worker_.Stop(2000); }
    // Kind and token are handed on unchanged: the thread decides from them how a job queues,
    // including whether it gives way to the next one.
    bool ExecuteAsync(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override
    {
        worker_.Post(kind, job, token);
        return true;
    }
    // Parks the thread inside a job and returns only when that job has begun. Jobs posted from
    // then on pile up in a queue that nobody empties until `release` is ready, which the caller
    // has to bring about before it drains or stops the worker.
    void Hold(std::shared_future<void> release)
    {
        // Shared with the job, so the promise lives until the job has used it, even if this call
        // has returned by then.
        auto held = std::make_shared<std::promise<void>>();
        worker_.Post(PostKind::Normal, Delegate(std::make_shared<ActionJob>([release, held](ActionJob&, JobResult&, IWorkToken*) {
                         held->set_value();
                         release.wait();
                     })),
                     nullptr);
        held->get_future().wait();
    }
    // Returns once everything posted before has run.
    void Drain()
    {
        // A marker job is put at the end of the queue and waited for. It cannot return while a
        // Hold is still in force.
        auto done = std::make_shared<std::promise<void>>();
        worker_.Post(PostKind::Normal, Delegate(std::make_shared<ActionJob>([done](ActionJob&, JobResult&, IWorkToken*) { done->set_value(); })),
                     nullptr);
        done->get_future().wait();
    }

private:
    LumiraThread worker_;
};

TEST_F(VistrelPipeTest, QueuedNotificationsOfOneCodeCollapseToTheLast)
{
    // This plug-in is built over the worker product and not over the fixture's, because the test
    // needs its jobs to wait in a real queue.
    HeldWorker worker;
    VistrelServicePlugin plugin(&worker);
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    // The base class version is named on purpose. It is enough for HandleCommand to accept the
    // registration below, which is passed in directly and needs no pipe.
    plugin.PlugInBase::SetReady();
    auto record = VistrelCommand(Code::RegisterWindow, 512);
    // The window handle is split into its low half at offset 12 and its high half at offset 16,
    // the same eight bytes that Set64 fills in the test above.
    Lumira::PutU32(record, 12, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
    Lumira::PutU32(record, 16, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window) >> 32));
    ASSERT_TRUE(plugin.HandleCommand(record));

    std::promise<void> release;
    worker.Hold(release.get_future().share());
    // Traced through the queue: {259, 1} is followed at once by {259, 0} and drops out. {259, 0}
    // is followed by 256 and stays, and so the last {259, 1} stays too. Merging across the 256
    // would change the order in which the window sees the states.
    plugin.Notify(259, 1);
    plugin.Notify(259, 0);
    plugin.Notify(256, 0);
    plugin.Notify(259, 1);
    release.set_value();
    worker.Drain();
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    for (const MSG& message : TakeMessages(window)) {
        posted.emplace_back(message.wParam, message.lParam);
    }
    // Only a job directly followed by one of its code gives way.
    EXPECT_EQ(posted, (std::vector<std::pair<WPARAM, LPARAM>>{{259, 0}, {256, 0}, {259, 1}}));
    Platform::DestroyWindow(window);
}

TEST_F(VistrelPipeTest, ANotificationQueuedWhenThePlugInGoesStillFindsItsWindow)
{
    HeldWorker worker;
    // Held by pointer so that the plug-in can be destroyed while the worker and its queue live on.
    auto plugin = std::make_unique<VistrelServicePlugin>(&worker);
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    plugin->PlugInBase::SetReady();
    auto record = VistrelCommand(Code::RegisterWindow, 512);
    Lumira::PutU32(record, 12, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
    Lumira::PutU32(record, 16, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window) >> 32));
    ASSERT_TRUE(plugin->HandleCommand(record));

    std::promise<void> release;
    worker.Hold(release.get_future().share());
    plugin->Notify(257, 0);
    // The job is still waiting when its plug-in is destroyed, and it runs afterwards. It must
    // carry the window with it and not reach back into the plug-in for it.
    plugin.reset();
    release.set_value();
    worker.Drain();
    const auto messages = TakeMessages(window);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, 257u);
    Platform::DestroyWindow(window);
}

// A computer with one adapter per subsystem id, in this order.
void UseComputer(std::initializer_list<std::uint32_t> subsystems)
{
    Platform::SimulatedMachine machine;
    int number = 0;
    for (std::uint32_t subsystem : subsystems) {
        ++number;
        auto& adapter = Simulators::AddAdapter(
            machine, Simulators::MakeAdapter("gpu" + std::to_string(number), "Graphics", 0x8086, 0x9A49, subsystem));
        // Adapters are seen through their display sources.
        adapter.outputs.push_back(Simulators::MakeOutput(number, RECT{0, 0, 1920, 1080}, std::nullopt));
    }
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
}

// Looks for the text anywhere in a line, so a prefix or an ending added by the log does not
// matter.
bool Traced(const std::vector<std::string>& lines, std::string_view text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(VistrelPipeTest, FeaturesFollowThePlatformItsAdaptersAndTheDisplayMode)
{
    StartPlugin();
    SetDebugLogLevel(5);
    // The rows differ by single bits. The all-in-one adapter adds 0x200 to 0x501 and gives 0x701.
    // On the unlisted computer, photo mode turns 0x57D into 0x256D: 0x2000 is added and 0x10 is
    // dropped. A listed adapter in first place there drops 0x4, which leaves 0x579.
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> subsystems;
        const char* featureByte;
        std::uint16_t displayMode;
        std::uint32_t features;
        std::vector<std::string> traces;
    } cases[] = {
        {"feature-byte platform", {0x22501E2B}, "abnSxy", 9, 0x45, {"Detect Ferrow system."}},
        {"listed, with the all-in-one adapter", {0x22D81E2B, 0x26011E2B}, "", 9, 0x701,
         {"Detect calibrated laptop.", "Desktop Partition is supported."}},
        {"listed, nothing else", {0x22D81E2B}, "", 9, 0x501, {"Detect calibrated laptop."}},
        {"unlisted, photo mode", {0x11111E2B}, "", 6, 0x256D, {"Detect All-in-One system."}},
        {"unlisted, other mode", {0x11111E2B}, "", 9, 0x57D, {"Detect All-in-One system."}},
        {"unlisted, the listed primary adapter", {0x27506F1D, 0x11111E2B}, "", 9, 0x579, {"Detect All-in-One system."}},
    };
    // The C: drive is a directory below the test's root. The folder has to exist before the file
    // can be written into it.
    std::filesystem::create_directories(Root() / "drive_c" / "Norvik" / "BIN");
    for (const Case& c : cases) {
        UseComputer(c.subsystems);
        // The platform is worked out anew for this case; otherwise the answer could still describe
        // the computer before it.
        TestSystemInfo::ResetForTest();
        SetDebugLogLevel(5);
        // The entry is written in each turn, because the file outlasts the turn and the first
        // case's value would otherwise decide the later ones.
        ASSERT_TRUE(Platform::WritePrivateProfileString("BIOS Strings", "FeatureByte", c.featureByte,
                                                        "C:\\Norvik\\BIN\\qtarn_bbv2.ini"));
        // The display mode is read through the on-screen display, so its double supplies the value
        // that selects photo mode.
        Osd().current = c.displayMode;
        // The capture has to exist before the request is sent, as the lines are traced while the
        // command runs.
        Platform::DebugCapture capture;
        VistrelRequest request(Code::GetFeatures);
        EXPECT_EQ(Send(request), 1u) << c.name;
        EXPECT_EQ(request.Field(12), c.features) << c.name;
        for (const std::string& trace : c.traces) {
            EXPECT_TRUE(Traced(capture.Lines(), "[Vistrel Service] " + trace)) << c.name << ": " << trace;
        }
        // The trace prints the mask in lower-case hexadecimal without a prefix, so 0x57D is looked
        // for as "57d".
        std::ostringstream result;
        result << "[Vistrel Service] Supported Features = " << std::hex << c.features << ".";
        EXPECT_TRUE(Traced(capture.Lines(), result.str())) << c.name;
    }
}

TEST_F(VistrelPipeTest, ThePlatformAndPanelAnswersFollowTheComputer)
{
    StartPlugin();
    // The panel answer follows the type of the product display, by its adapter.
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> subsystems;
        const char* displayAdapter;
        std::uint32_t platform;
        std::uint32_t panel;
    } cases[] = {{"listed, a listed adapter's panel", {0x22D81E2B}, "PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B", 2, 1},
                 {"listed, another panel", {0x22D81E2B}, "PCI\\VEN_8086&DEV_9A49&SUBSYS_11111E2B", 2, 0},
                 {"unlisted", {0x11111E2B}, "PCI\\VEN_8086&DEV_9A49&SUBSYS_11111E2B", 1, 1}};
    for (const Case& c : cases) {
        UseComputer(c.subsystems);
        // Only the adapter id of the current display is changed. Its SUBSYS part is the same
        // number that UseComputer takes, written out in hexadecimal.
        Displays().Amend(Displays().current, [&](DisplayInfo& record) { record.adapterDeviceId = c.displayAdapter; });
        TestSystemInfo::ResetForTest();
        VistrelRequest platform(Code::PlatformKind);
        EXPECT_EQ(Send(platform), 1u) << c.name;
        EXPECT_EQ(platform.Field(12), c.platform) << c.name;
        VistrelRequest panel(Code::PanelType);
        EXPECT_EQ(Send(panel), 1u) << c.name;
        EXPECT_EQ(panel.Field(12), c.panel) << c.name;
    }
}

TEST_F(VistrelPipeTest, TheCurrentDisplayIsTheNthActiveOneOrStays)
{
    StartPlugin();
    // The order carries the test. Display 2 is chosen first, so when number 3 finds no display the
    // current one must still be 0x20001; the last case then shows that it can be switched back.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{2, 0x20001}, {3, 0x20001}, {1, 0x10001}};
    for (const auto& [number, current] : cases) {
        auto record = VistrelCommand(20);
        Lumira::PutU32(record, 12, number);
        ASSERT_TRUE(SendVistrelCommand(record));
        EXPECT_EQ(Displays().current, current) << number;
    }
}

TEST_F(VistrelPipeTest, AnotherClientProcessIsClosedUnanswered)
{
    StartPlugin();
    // The registered service now reports a process other than the one that connects. The client
    // gets no answer at all, not even a refusal, and its record stays as it was.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    auto record = VistrelCommand(36);
    EXPECT_FALSE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 12), 0u);
    // The second way to be turned away: with no service registered there is no process to compare
    // the client with.
    service_.reset();
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::Normal);
    EXPECT_FALSE(SendVistrelCommand(record)); // no display service at all
    service_ = Platform::ServiceRegistration::Register("NKVLService", {150});
    // Two rejected clients must not have ended the server, so the same record goes through once
    // the service is back.
    ASSERT_TRUE(SendVistrelCommand(record)); // still serving
    EXPECT_EQ(GetU32(record, 12), 1u);
}

// Quitting has an order: the client first gets its answer, and after that no further command is
// served. The program is not ended from the pipe's side; the main window gets the same kind of
// message as a menu choice, so that it can close in its own way.
TEST_F(VistrelPipeTest, QuitIsAnsweredThenNothingIsServedAndExitIsPosted)
{
    // Set before the plug-in starts, so the exit message has a window to go to.
    product_.app.window = MakeWindow();
    ASSERT_NE(product_.app.window, nullptr);
    StartPlugin();
    auto record = VistrelCommand(17);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 8), 1u);
    record = VistrelCommand(36);
    EXPECT_FALSE(SendVistrelCommand(record));
    MSG message;
    ASSERT_TRUE(Platform::PeekMessage(&message, product_.app.window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(message.wParam, VistrelServicePlugin::TrayExitCommand);
    Platform::DestroyWindow(product_.app.window);
}

TEST_F(VistrelPipeTest, ANameAlreadyTakenIsNotServedAgain)
{
    // Another server holds the name first. The plug-in must not join in as a second instance of
    // the same pipe; it starts without serving.
    auto squatter = Platform::NamedPipeServer::Create(VistrelServicePlugin::PipeName(), Platform::PipeMode::Message);
    ASSERT_NE(squatter, nullptr);
    EXPECT_FALSE(StartPlugin().Serving());
}

TEST_F(VistrelPipeTest, StoppingEndsTheWaitingAcceptAndJoins)
{
    VistrelServicePlugin& plugin = StartPlugin();
    ASSERT_TRUE(plugin.Serving());
    // No client has connected, so the server thread sits waiting for one. Stop has to wake it and
    // see it end; if it did not, the test would hang here.
    plugin.Stop();
    EXPECT_FALSE(plugin.Serving());
    auto record = VistrelCommand(36);
    EXPECT_FALSE(SendVistrelCommand(record));
}

TEST_F(VistrelPipeTest, CommandsAreRefusedWhenNotReadyShortOrUnknown)
{
    // Never made ready and called directly, so the refusal comes from the command handler itself.
    VistrelServicePlugin notReady(&product_);
    auto record = VistrelCommand(36, 512);
    // A status other than 0 is put in first, so the 0 below must have been written by the refusal.
    Lumira::PutU32(record, 8, 7);
    EXPECT_FALSE(notReady.HandleCommand(record));
    EXPECT_EQ(GetU32(record, 8), 0u);
    EXPECT_EQ(GetU32(record, 12), 0u);

    VistrelServicePlugin& plugin = StartPlugin();
    // The buffer is 512 bytes long, so a size field of 512 just fits and 513 claims one byte too
    // many. The rest have the right size but a code that is not a command.
    struct Case {
        std::uint32_t code;
        std::uint32_t sizeField;
        bool handled;
    } cases[] = {{36, 512, true}, {36, 513, false}, {99, 512, false}, {0, 512, false}, {42, 512, false}};
    for (const Case& c : cases) {
        auto command = VistrelCommand(c.code, 512);
        Lumira::PutU32(command, 0, c.sizeField);
        EXPECT_EQ(plugin.HandleCommand(command), c.handled) << c.code << " " << c.sizeField;
        EXPECT_EQ(GetU32(command, 8), c.handled ? 1u : 0u);
    }
}

// Calls the handler on buffers whose length does not match a whole number of text slots. Slots
// that fit must be filled and the one that is cut off must stay untouched, since writing part of
// it would run past the record.
TEST_F(VistrelPipeTest, TextsStayInsideTheReceivedRecord)
{
    VistrelServicePlugin& plugin = StartPlugin();
    auto& appSync = Double<AppSyncDouble>(0);
    for (int i = 0; i < 40; ++i) {
        appSync.entries.emplace_back(U16("app" + std::to_string(i)), u"preset");
    }
    // `slots` is how many whole 200-byte texts fit after the 16-byte start. With 31, command 15
    // has room for its 30 names and one preset, and the record is 16 + 6200 + 100 = 6316 bytes
    // long.
    struct Case {
        std::uint32_t code;
        std::size_t slots;
    } cases[] = {{19, 1}, {15, 1}, {15, 31}, {21, 0}};
    for (const Case& c : cases) {
        // The record ends inside the next slot; a guard follows it.
        const std::size_t size = 16 + 200 * c.slots + 100;
        // The eight bytes behind the record hold 0xEE, while the record itself is zeroed. A write
        // past the end therefore shows even if it writes zeros.
        std::vector<std::uint8_t> storage(size + 8, 0xEE);
        std::span<std::uint8_t> record(storage.data(), size);
        std::fill(record.begin(), record.end(), 0);
        Lumira::PutU32(record, 0, static_cast<std::uint32_t>(size));
        Lumira::PutU32(record, 4, c.code);
        ASSERT_TRUE(plugin.HandleCommand(record)) << c.code;
        // With no whole slot there is no text to expect, and only the two checks on the bytes at
        // the end apply.
        if (c.slots > 0) {
            EXPECT_NE(Lumira::GetWideText(record, 16, 200), "") << c.code;
        }
        // The partial slot is left as it came.
        EXPECT_EQ(std::vector<std::uint8_t>(record.end() - 100, record.end()), std::vector<std::uint8_t>(100, 0)) << c.code;
        EXPECT_EQ(std::vector<std::uint8_t>(storage.end() - 8, storage.end()), std::vector<std::uint8_t>(8, 0xEE)) << c.code;
    }

    // A name without its terminating zero is read only to the slot's end.
    std::vector<std::uint8_t> select(16 + 200, 'a');
    Lumira::PutU32(select, 0, static_cast<std::uint32_t>(select.size()));
    Lumira::PutU32(select, 4, 13);
    Lumira::PutU32(select, 8, 0);
    appSync.entries = {{std::u16string(100, u'\u6161'), u"none"}};
    ASSERT_TRUE(plugin.HandleCommand(select));
    EXPECT_EQ(appSync.deleted, std::vector<std::int32_t>{100});
}

// The debug log at `level` for one test; the level it had comes back after.
class DebugLevel {
public:
    // The old level is read in the initialiser, before the body sets the new one.
    explicit DebugLevel(std::int32_t level) : previous_(GetDebugLogLevel()) { SetDebugLogLevel(level); }
    ~DebugLevel() { SetDebugLogLevel(previous_); }

private:
    std::int32_t previous_;
};

// A refusal goes back to the client as a proper answer, so Send still succeeds and only the status
// is 0. That sets it apart from a client that is turned away, which gets no answer.
TEST_F(VistrelPipeTest, ARefusedCommandIsAnsweredWithStatusZeroAndTraced)
{
    StartPlugin();
    const DebugLevel level(DebugLogLevel);
    struct Case {
        const char* name;
        std::uint32_t code;
        // Left empty, the request keeps the size it was built with, so that the code is the one
        // thing wrong with it.
        std::optional<std::uint32_t> sizeField;
    } cases[] = {
        {"an unknown code", 99, std::nullopt},
        // The frame carries 16 bytes more than the record, padding and sum included.
        {"a size field past the received frame", Code::Present,
         static_cast<std::uint32_t>(PipeMessage::FrameSize(Simulators::DisplayService::VistrelRecordSize) + 1)},
    };
    for (const Case& c : cases) {
        Platform::DebugCapture capture;
        VistrelRequest request(c.code);
        if (c.sizeField) {
            request.Set(0, *c.sizeField);
        }
        EXPECT_EQ(Send(request), 0u) << c.name;
        EXPECT_EQ(request.Field(12), 0u) << c.name;
        EXPECT_TRUE(Traced(capture.Lines(), "[Vistrel Service] command " + std::to_string(c.code) + " refused."))
            << c.name;
    }
}

// The on-screen display, held inside its next read until the test lets it go.
class HeldOsd : public OsdDouble {
public:
    using OsdDouble::OsdDouble;

    // The returned future is ready once the next read has begun; the read
    // ends when `release` is.
    std::future<void> HoldNextRead(std::shared_future<void> release)
    {
        // The test's thread arms the hold while the server's thread may be reading, so both go
        // through the mutex.
        std::lock_guard lock(mutex_);
        // A promise can be fulfilled only once, so each hold needs a new one.
        entered_ = std::promise<void>();
        release_ = std::move(release);
        held_ = true;
        return entered_.get_future();
    }

    bool QueryValue(std::uint32_t display, std::uint8_t code, std::uint16_t& low, std::uint16_t& high,
                    std::uint16_t& value) override
    {
        std::shared_future<void> release;
        {
            std::lock_guard lock(mutex_);
            if (held_) {
                // Cleared before the waiting begins, which makes the hold good for a single read.
                held_ = false;
                entered_.set_value();
                release = release_;
            }
        }
        // The wait happens after the lock is given up, so the mutex is not kept for as long as the
        // test holds the read. Without a hold the local future is empty and the read goes on at
        // once.
        if (release.valid()) {
            release.wait();
        }
        return OsdDouble::QueryValue(display, code, low, high, value);
    }

private:
    std::mutex mutex_;
    bool held_ = false;
    std::promise<void> entered_;
    std::shared_future<void> release_;
};

// Puts HeldOsd in the place of the usual on-screen display double, so that a GetVcp command can be
// stopped in the middle, after the request has been received and before its answer is written.
class HeldCommandTest : public VistrelPipeTest {
protected:
    HeldCommandTest() : VistrelPipeTest(Plugins{.osd = false})
    {
        product_.Register(PluginIds::Osd, MakePluginFactory([](IProduct* owner) { return new HeldOsd(owner); }));
        product_.GetPlugin(PluginIds::Osd);
    }
    // The protection setting belongs to the whole process. It is put back here too, in case an
    // assertion ends the test while it is set to fail.
    ~HeldCommandTest() override { Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Normal); }
};

// An answer the client cannot get costs that connection only: it is traced,
// the connection is closed, and the next client is served.
TEST_F(HeldCommandTest, AnAnswerThatCannotBeWrittenIsTracedAndTheServerServesOn)
{
    StartPlugin();
    // Set to the error level, so the trace has to be made as an error and not as a debug line.
    const DebugLevel level(ErrorLogLevel);
    struct Case {
        const char* name;
        bool clientLeaves; // else the answer cannot be protected
        DWORD error;
    } cases[] = {
        {"the client went away", true, ERROR_NO_DATA},
        {"the answer cannot be protected", false, ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        Platform::DebugCapture capture;
        std::promise<void> release;
        std::future<void> entered = Double<HeldOsd>(PluginIds::Osd).HoldNextRead(release.get_future().share());

        auto record = Simulators::DisplayService::VistrelCommand(Code::GetVcp, 512);
        // Encoded before the protection is made to fail, because client and server share this
        // process and the setting would hit both.
        const std::vector<std::uint8_t> request = PipeMessage::Encode(record);
        ASSERT_FALSE(request.empty());
        auto client = Platform::ConnectNamedPipe(VistrelServicePlugin::PipeName(), Platform::PipeMode::Message,
                                                 Platform::Milliseconds(15000));
        ASSERT_NE(client, nullptr) << c.name;
        ASSERT_TRUE(client->Write(std::span<const std::uint8_t>(request.data(), PipeMessage::FrameSize(512))));
        // Waits until the command is being carried out. Leaving earlier could break the reading of
        // the request, and the test is about the writing of the answer.
        ASSERT_EQ(entered.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;

        if (c.clientLeaves) {
            // Closed before the read is released, so the answer is certain to find no client.
            client->Close();
            release.set_value();
        } else {
            // Switched while the command is held: the request has already been decoded, and the
            // next thing to be protected is the answer.
            Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Fails);
            release.set_value();
            std::vector<std::uint8_t> answer(1024);
            std::size_t read = 0;
            // The client sees the connection closed and gets no partial answer.
            EXPECT_FALSE(client->Read(answer, read, Platform::Milliseconds(15000))) << c.name;
            EXPECT_EQ(Platform::GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE)) << c.name;
            // Back to normal before the next request, which needs the protection in both
            // directions.
            Platform::SetMemoryProtectionKnobForTest(Platform::MemoryProtectionKnob::Normal);
        }

        // A new client on a new connection shows that the server thread has survived the failure.
        VistrelRequest next(Code::Present);
        EXPECT_EQ(Send(next), 1u) << c.name;
        EXPECT_EQ(next.Field(12), 1u) << c.name;
        const std::string trace = "[Vistrel Service] answer to command 2 not written, error " + std::to_string(c.error) +
                                  "; connection closed.";
        EXPECT_TRUE(Traced(capture.Lines(), trace)) << c.name;
    }
}

} // namespace
} // namespace Lumira
