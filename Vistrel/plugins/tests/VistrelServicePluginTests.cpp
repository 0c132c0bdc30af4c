/*
 * Runs the plug-in's pipe server and sends it commands as the display service would. A test builds
 * a record, sets fields by offset and sends it; the answer comes back in the same record, with the
 * result at offset 8. The plug-in reaches displays and on-screen controls through the product,
 * where the fixture registers doubles as plug-ins 3 and 11 before the server starts. Two tests
 * call HandleCommand directly to control the record's exact size. The display service must be
 * registered, because the plug-in answers only that process.
 */
#include "Vistrel/plugins/VistrelServicePlugin.h"

#include "Vistrel/plugins/PipeMessage.h"
#include "Vistrel/plugins/tests/MachineDisplays.h"

#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/tests/FakeProduct.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/testsupport/TempStateRoot.h"

#include "Simulators/display_service/VistrelPipeClient.h"

#include <gtest/gtest.h>

#include <tuple>

namespace Lumira {
namespace {

using Simulators::DisplayService::DisplayLines;
using Simulators::DisplayService::SendVistrelCommand;
using Simulators::DisplayService::VistrelCommand;

using Lumira::GetU32;
using Lumira::VistrelServicePlugin;

// The displays plug-in with two named-or-not displays and one screen.
class DisplaysDouble : public Lumira::PlugInBase, public Lumira::Testing::MachineDisplays {
public:
    explicit DisplaysDouble(Lumira::IProduct* owner) : PlugInBase(owner, 3) {}
    bool GetActiveDisplays(std::vector<Lumira::DisplayInfo>& records) override
    {
        // assign replaces whatever the caller's list held, so the count is always two.
        records.assign(2, {});
        records[0].monitorName = "Vistrel Panel";
        return true;
    }
    // Display 1 becomes 0x10001 and display 2 becomes 0x20001, the form in which the current
    // display is kept.
    std::uint32_t ResolveDisplay(std::uint32_t number) override { return 0x10000 * number + 1; }
    std::uint32_t GetCurrentDisplay() override { return current; }
    std::uint32_t SetCurrentDisplay(std::uint32_t display) override { return current = display; }
    // Public so a test can check which display a command selected; it starts as display 1.
    std::uint32_t current = 0x10001;
    bool GetScreens(std::vector<Lumira::DisplayInfo>& screens) override
    {
        screens.assign(1, {});
        return true;
    }
};

// The on-screen-display plug-in with one range, 0 to 255, for every code.
class OsdDouble : public Lumira::PlugInBase, public Lumira::IOsd {
public:
    explicit OsdDouble(Lumira::IProduct* owner) : PlugInBase(owner, 11) {}
    // 128 of 255 is about 50 percent, which tells a converted answer (50) from a raw one (128).
    std::uint16_t current = 128;
    // Holds display, code and raw value for each write, in the order they came.
    std::vector<std::tuple<std::uint32_t, std::uint8_t, std::uint16_t>> written;
    bool QueryValue(std::uint32_t, std::uint8_t, std::uint16_t& type, std::uint16_t& maximum,
                    std::uint16_t& value) override
    {
        type = 0;
        maximum = 255;
        value = current;
        return true;
    }
    bool SetValue(std::uint32_t display, std::uint8_t code, std::uint16_t value) override
    {
        written.emplace_back(display, code, value);
        return true;
    }
    bool GetValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool SetValueAsync(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool RefreshValue(std::uint32_t, std::uint8_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::uint8_t, std::vector<std::uint16_t>&) override { return false; }
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
};

// Stands for the application only as the source of the main window's handle.
class MainWindowApp : public Lumira::IApp {
public:
    HWND window = nullptr;
    std::int32_t Reserved1() override { return 0; }
    void Reserved2() override {}
    void Exit() override {}
    bool GetHandle(std::int32_t kind, HWND& handle) override
    {
        if (kind != MainWindowHandle) {
            return false;
        }
        // Succeeds even while window is null, as in the tests that create no window.
        handle = window;
        return true;
    }
    bool PostTrayMenuCommand(std::int32_t) override { return false; }
    bool ShowBalloon(std::string_view, std::string_view, std::uint32_t) override { return false; }
    bool PostShowCommand(std::int32_t) override { return false; }
};

// Adds the application to the fake product. The pointer handed out stays valid as long as the
// product lives.
class AppProduct : public Lumira::Testing::FakeProduct {
public:
    MainWindowApp app;
    Lumira::IApp* GetApp() override { return &app; }
};

// Wraps a lambda as a plug-in factory. Each lambda has its own type, hence the template; Create
// passes on the new object as a raw pointer and keeps no hold on it.
template <class Make>
class Factory : public Lumira::IPluginFactory {
public:
    explicit Factory(Make make) : make_(make) {}
    Lumira::IPlugin* Create(Lumira::IProduct* owner) override { return make_(owner); }

private:
    Make make_;
};

class VistrelPipeTest : public Platform::Testing::PlatformTest {
protected:
    VistrelPipeTest()
    {
        Platform::InstallCrypt32Module();
        auto make = [](Lumira::IProduct* owner) { return new DisplaysDouble(owner); };
        product_.Register(3, std::make_unique<Factory<decltype(make)>>(make));
        auto makeOsd = [](Lumira::IProduct* owner) { return new OsdDouble(owner); };
        product_.Register(11, std::make_unique<Factory<decltype(makeOsd)>>(makeOsd));
        // Created here, so the server's thread only finds them.
        product_.GetPlugin(3);
        product_.GetPlugin(11);
        // Without this registration the plug-in would turn away the test's own client.
        service_ = Platform::ServiceRegistration::Register("NKVLService", {150});
    }
    ~VistrelPipeTest() override
    {
        // The plug-in goes first, while the registration and service state it checks clients
        // against still exist. Leaving it to member destruction would be too late, since the reset
        // below runs before that.
        plugin_.reset();
        service_.reset();
        Platform::ResetServiceControlForTest();
    }

    // SetReady is needed because commands are refused until then. Call this once per test: a
    // second call would build the new plug-in while the old one still exists.
    VistrelServicePlugin& StartPlugin()
    {
        plugin_ = std::make_unique<VistrelServicePlugin>(&product_);
        plugin_->SetReady();
        return *plugin_;
    }

    AppProduct product_;
    std::unique_ptr<Platform::ServiceRegistration> service_;
    std::unique_ptr<VistrelServicePlugin> plugin_;
};

TEST_F(VistrelPipeTest, TheDisplayServiceGetsVistrelsDisplays)
{
    StartPlugin();
    // Command 19 lists the active displays and 18 the screens. Each line is a number counted from
    // 1 and a name, with "Generic Display" where the name is empty.
    auto record = VistrelCommand(19);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 8), 1u);
    EXPECT_EQ(DisplayLines(record), (std::vector<std::string>{"1 - Vistrel Panel", "2 - Generic Display"}));
    record = VistrelCommand(18);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(DisplayLines(record), std::vector<std::string>{"1 - Generic Display"});
}

TEST_F(VistrelPipeTest, ControlCodesTravelAsPercentagesOfTheirRange)
{
    StartPlugin();
    auto record = VistrelCommand(2);
    // Offset 16 holds the control code and 20 the value. The double's 128 of 255 comes back as 128
    // * 100 / 255, about 50.
    Lumira::PutU32(record, 16, 0x16);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 20), 50u);
    // The same record is sent again with only the code changed, so 20 still holds 50 until the raw
    // 128 replaces it.
    Lumira::PutU32(record, 16, 0x60); // not a percentage
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 20), 128u);

    record = VistrelCommand(3);
    Lumira::PutU32(record, 16, 0x18);
    // Writing goes the other way: 50 percent of 255 is 127.5, and 128 reaches the plug-in, so the
    // result is rounded and not cut.
    Lumira::PutU32(record, 20, 50);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 8), 1u);
    // FindPlugin gives the general interface, so the cast reaches the double's own fields. They
    // are read after the answer has arrived, when the write is done.
    auto* osd = dynamic_cast<OsdDouble*>(product_.FindPlugin(11));
    ASSERT_NE(osd, nullptr);
    ASSERT_EQ(osd->written.size(), 1u);
    EXPECT_EQ(osd->written[0], std::make_tuple(0u, std::uint8_t{0x18}, std::uint16_t{128}));
}

TEST_F(VistrelPipeTest, TheCurrentDisplayIsTheNthActiveOneOrStays)
{
    StartPlugin();
    auto* displays = dynamic_cast<DisplaysDouble*>(product_.FindPlugin(3));
    ASSERT_NE(displays, nullptr);
    // The order matters: 2 moves away from the initial display, 3 is past the two active ones and
    // must leave that choice alone, and 1 moves back.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{2, 0x20001}, {3, 0x20001}, {1, 0x10001}};
    for (const auto& [number, current] : cases) {
        auto record = VistrelCommand(20);
        Lumira::PutU32(record, 12, number);
        ASSERT_TRUE(SendVistrelCommand(record));
        EXPECT_EQ(displays->current, current) << number;
    }
}

TEST_F(VistrelPipeTest, ReadinessFollowsTheOnScreenDisplayPlugin)
{
    StartPlugin();
    auto record = VistrelCommand(1);
    ASSERT_TRUE(SendVistrelCommand(record));
    // The field at 12 is 1 while the on-screen-display plug-in runs and 2 once it is stopped.
    EXPECT_EQ(GetU32(record, 12), 1u);
    auto* osd = dynamic_cast<OsdDouble*>(product_.FindPlugin(11));
    ASSERT_NE(osd, nullptr);
    // Stopped but still registered, so the answer depends on its running state and not on its
    // presence.
    osd->Stop();
    record = VistrelCommand(1);
    ASSERT_TRUE(SendVistrelCommand(record));
    EXPECT_EQ(GetU32(record, 12), 2u);
}

TEST_F(VistrelPipeTest, AnotherClientProcessIsClosedUnanswered)
{
    StartPlugin();
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::OtherProcess);
    auto record = VistrelCommand(36);
    EXPECT_FALSE(SendVistrelCommand(record));
    // No answer was written back, so the field keeps the zero it was sent with.
    EXPECT_EQ(GetU32(record, 12), 0u);
    service_.reset();
    // The knob returns to normal so that the absent service alone explains the next refusal.
    Platform::SetServiceKnobForTest("NKVLService", Platform::ServiceKnob::Normal);
    EXPECT_FALSE(SendVistrelCommand(record)); // no display service at all
    // The same plug-in has now turned away two clients; this shows that its loop went on to the
    // next connection.
    service_ = Platform::ServiceRegistration::Register("NKVLService", {150});
    ASSERT_TRUE(SendVistrelCommand(record)); // still serving
    EXPECT_EQ(GetU32(record, 12), 1u);
}

TEST_F(VistrelPipeTest, QuitIsAnsweredThenNothingIsServedAndExitIsPosted)
{
    WNDCLASSEX windowClass;
    windowClass.lpszClassName = "VistrelPipeTestMain";
    windowClass.lpfnWndProc = Platform::DefWindowProc;
    if (Platform::RegisterClassEx(windowClass) == 0) {
        // The class may be left from an earlier run in the same process; no other failure is
        // accepted.
        ASSERT_EQ(Platform::GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    }
    // A message-only window of this thread, so a message posted from the server's thread waits in
    // this thread's queue. It is set before the plug-in starts, so the quit command finds it.
    product_.app.window = Platform::CreateWindowEx(0, "VistrelPipeTestMain", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                   nullptr, nullptr, nullptr);
    ASSERT_NE(product_.app.window, nullptr);
    StartPlugin();
    auto record = VistrelCommand(17);
    ASSERT_TRUE(SendVistrelCommand(record));
    // The client gets its answer before the server ends.
    EXPECT_EQ(GetU32(record, 8), 1u);
    record = VistrelCommand(36);
    EXPECT_FALSE(SendVistrelCommand(record));
    MSG message;
    // PeekMessage does not wait, so the exit command must already be posted by now. It is checked
    // as a plain WM_COMMAND, the way a menu choice arrives.
    ASSERT_TRUE(Platform::PeekMessage(&message, product_.app.window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(message.wParam, VistrelServicePlugin::TrayExitCommand);
    Platform::DestroyWindow(product_.app.window);
}

TEST_F(VistrelPipeTest, ANameAlreadyTakenIsNotServedAgain)
{
    // The other server holds the pipe name for the whole test, so the plug-in must notice this at
    // its start and not serve.
    auto squatter = Platform::NamedPipeServer::Create(VistrelServicePlugin::PipeName(), Platform::PipeMode::Message);
    ASSERT_NE(squatter, nullptr);
    EXPECT_FALSE(StartPlugin().Serving());
}

TEST_F(VistrelPipeTest, StoppingEndsTheWaitingAcceptAndJoins)
{
    VistrelServicePlugin& plugin = StartPlugin();
    ASSERT_TRUE(plugin.Serving());
    // No client has connected, so the server is waiting in its accept; Stop has to wake it, or
    // this call would not return.
    plugin.Stop();
    EXPECT_FALSE(plugin.Serving());
    auto record = VistrelCommand(36);
    EXPECT_FALSE(SendVistrelCommand(record));
}

TEST_F(VistrelPipeTest, CommandsAreRefusedWhenNotReadyShortOrUnknown)
{
    // Built without SetReady, which is the only reason for the refusal: the same code is handled
    // further down.
    VistrelServicePlugin notReady(&product_);
    auto record = VistrelCommand(36, 512);
    // A 7 left in the result field shows that a refusal writes 0 there and does not just leave the
    // field alone.
    Lumira::PutU32(record, 8, 7);
    EXPECT_FALSE(notReady.HandleCommand(record));
    EXPECT_EQ(GetU32(record, 8), 0u);
    EXPECT_EQ(GetU32(record, 12), 0u);

    // Commands are handed over directly, so it does not matter that two plug-ins exist at once or
    // which of them has the pipe.
    VistrelServicePlugin& plugin = StartPlugin();
    struct Case {
        std::uint32_t code;
        std::uint32_t sizeField;
        // A size field of 513 claims one byte more than the 512 received and is refused although
        // code 36 is known; 99 and 0 fail on the code.
        bool handled;
    } cases[] = {{36, 512, true}, {36, 513, false}, {99, 512, false}, {0, 512, false}};
    for (const Case& c : cases) {
        auto command = VistrelCommand(c.code, 512);
        Lumira::PutU32(command, 0, c.sizeField);
        EXPECT_EQ(plugin.HandleCommand(command), c.handled) << c.code << " " << c.sizeField;
        EXPECT_EQ(GetU32(command, 8), c.handled ? 1u : 0u);
    }
}

TEST_F(VistrelPipeTest, DisplayTextsStayInsideTheReceivedRecord)
{
    VistrelServicePlugin& plugin = StartPlugin();
    // The storage has room for one text slot and eight guard bytes of 0xEE behind it. The span
    // stops before the guard, so a write past the record would change it.
    std::vector<std::uint8_t> storage(VistrelServicePlugin::TextSlotOffset + VistrelServicePlugin::TextSlotSize + 8, 0xEE);
    std::span<std::uint8_t> record(storage.data(), storage.size() - 8);
    std::fill(record.begin(), record.end(), 0);
    // The size field must not exceed the span, or the command would be refused before any text is
    // written.
    Lumira::PutU32(record, 0, static_cast<std::uint32_t>(record.size()));
    Lumira::PutU32(record, 4, 19);
    ASSERT_TRUE(plugin.HandleCommand(record));
    // The count still says two displays although only the first text has room; the second is left
    // out and not written into the guard bytes.
    EXPECT_EQ(GetU32(record, 12), 2u);
    EXPECT_EQ(Lumira::GetWideText(record, 16, 200), "1 - Vistrel Panel");
    EXPECT_EQ(std::vector<std::uint8_t>(storage.end() - 8, storage.end()), std::vector<std::uint8_t>(8, 0xEE));
}

} // namespace
} // namespace Lumira
