/*
 * Runs the product against a simulated machine, registry and desktop and checks what it does from
 * start to shutdown. The first tests wrap each registered plug-in builder so that creations land
 * in a shared list, whose order is then compared. Others attach recorders through an
 * EventListener, drive the product or its window-event hooks, and read what arrived. The registry
 * and log tests look past the product at the stored result. Machine, environment and service have
 * to be set up before Initialize, and listeners are detached while the product still exists.
 */
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/plugins/osd/OSDCalPlugin.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/files/WindowsPath.h"

#include <gtest/gtest.h>

#include <mutex>

namespace Lumira {
namespace {

// Guards g_created on each access, so a creation on another thread cannot race with a test that
// clears or copies the list.
std::mutex g_orderMutex;
std::vector<PluginID> g_created;

// Records each creation of the builder it wraps.
class RecordingFactory : public IPluginFactory {
public:
    RecordingFactory(PluginID id, std::unique_ptr<IPluginFactory> inner) : id_(id), inner_(std::move(inner)) {}
    IPlugin* Create(IProduct* owner) override
    {
        {
            // The id is recorded before the builder runs, so a plug-in precedes those it asks for.
            // The lock ends with this block because such a request comes back into Create, and
            // std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(g_orderMutex);
            g_created.push_back(id_);
        }
        return inner_->Create(owner);
    }

private:
    PluginID id_;
    std::unique_ptr<IPluginFactory> inner_;
};

// Wraps builders as they are registered. This relies on registration happening after construction:
// a virtual call made by Product's own constructor would not reach the override.
class RecordingProduct : public Product {
public:
    using Product::Product;

protected:
    void RegisterBuilder(PluginID id, std::unique_ptr<IPluginFactory> factory) override
    {
        // The qualified call stores the wrapper in the real table; an unqualified one would call
        // this override again without end.
        Product::RegisterBuilder(id, std::make_unique<RecordingFactory>(id, std::move(factory)));
    }
};

// Keeps (id, state) pairs in the order they arrive. The lock lets notices come from different
// threads.
struct StateRecorder : IPluginEvent {
    void OnPluginState(std::uint32_t id, std::int32_t state) override
    {
        std::lock_guard lock(mutex);
        events.emplace_back(id, state);
    }
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
};

class ProductTest : public Testing::ShellTest {
protected:
    // The list is global and outlives each fixture, so creations of an earlier test in the same
    // process would otherwise be counted here.
    ProductTest()
    {
        std::lock_guard lock(g_orderMutex);
        g_created.clear();
    }

    // Returns a copy, so the comparison runs without holding the lock.
    static std::vector<PluginID> Created()
    {
        std::lock_guard lock(g_orderMutex);
        return g_created;
    }
};

TEST_F(ProductTest, OnThePlatformsThePlugInsStartInTheirOrderAndEightAndTwelveHaveNoBuilder)
{
    RecordingProduct product(nullptr);
    ASSERT_TRUE(product.Initialize());
    // The displays plug-in (3) asks for 2 and 9 itself while it starts, the
    // calibration plug-in (11) for 14 and 41.
    EXPECT_EQ(Created(), (std::vector<PluginID>{13, 3, 2, 9, 11, 14, 41, 0, 1, 42, 27}));
    // Looked up only after the order has been compared, because GetPlugin can itself create a
    // plug-in and so add to the list. An id without a builder gives null.
    EXPECT_EQ(product.GetPlugin(8), nullptr);
    EXPECT_EQ(product.GetPlugin(12), nullptr);
    EXPECT_EQ(product.GetPlugin(15), nullptr);
    EXPECT_EQ(product.GetPlugin(21), nullptr);
    // The cast gives null both for a missing plug-in and for one of another type, so this checks
    // which class stands behind 11.
    EXPECT_NE(dynamic_cast<OSDCalPlugin*>(product.GetPlugin(11)), nullptr);
    product.Shutdown();
}

TEST_F(ProductTest, OnOtherComputersTheOrderEndsWithPivotAndVolume)
{
    // Has to come before Initialize, since the machine decides which plug-ins there are. With this
    // subsystem 12 and 8 are created as well, and 41 comes after 1 instead of being asked for by
    // 11.
    UseMachineWithSubsystem(0x11111E2B);
    RecordingProduct product(nullptr);
    ASSERT_TRUE(product.Initialize());
    // The on-screen-display plug-in (11) asks for 12 and 14 itself while it starts.
    EXPECT_EQ(Created(), (std::vector<PluginID>{13, 3, 2, 9, 11, 12, 14, 0, 1, 41, 42, 27, 8}));
    // The pivot plug-in is found under 8 and reports 8.
    ASSERT_NE(product.GetPlugin(8), nullptr);
    EXPECT_EQ(product.GetPlugin(8)->GetId(), 8u);
    product.Shutdown();
}

TEST_F(ProductTest, ShutdownStopsThePlugInsByAscendingId)
{
    RecordingProduct product(nullptr);
    product.Initialize();
    // 4 and 10 are not among the plug-ins started by Initialize; asking creates them now. Being
    // made last yet expected between 3 and 11, they show that shutdown goes by id and not by
    // creation order.
    product.GetPlugin(4);
    product.GetPlugin(10);
    StateRecorder recorder;
    EventListener listener;
    for (PluginID id : {0u, 1u, 2u, 3u, 4u, 9u, 10u, 11u, 13u, 14u, 27u, 41u, 42u}) {
        listener.ListenTyped(&product, id, static_cast<IPluginEvent*>(&recorder));
    }
    product.Shutdown();
    // Once nothing can call the recorder any more, its events are read without the lock.
    listener.UnlistenAll();
    std::vector<std::uint32_t> stopping;
    for (const auto& [id, state] : recorder.events) {
        // Other states may be recorded too, so only the change to Stopping counts for the order.
        if (state == IPlugin::Stopping) {
            stopping.push_back(id);
        }
    }
    EXPECT_EQ(stopping, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 9, 10, 11, 13, 14, 27, 41, 42}));
}

TEST_F(ProductTest, NamesRootAndDataFolders)
{
    // Initialize is not called: names, registry root and folders are available from construction
    // on.
    Product product(nullptr);
    EXPECT_EQ(product.GetName(0), "NKVLService");
    EXPECT_EQ(product.GetName(1), "\\\\.\\pipe\\Tarvo_REQ_GENERIC_Service_NKVL");
    EXPECT_EQ(product.GetName(4), "");
    EXPECT_EQ(product.GetRegistryRoot(), "Software\\Lumira\\Norvik Vistrel");
    std::string folder;
    ASSERT_TRUE(product.GetDataFolder(IStorage::ProgramFolder, folder));
    EXPECT_EQ(folder, "C:\\Program Files\\Norvik Vistrel");
    ASSERT_TRUE(product.GetDataFolder(IStorage::UserDataFolder, folder));
    // Only the end is compared, because the front depends on the user's profile folder.
    EXPECT_TRUE(folder.ends_with("\\Lumira\\Glintel\\2.0\\NKVL"));
    // The root is fresh and the test makes no such folder, so asking for the path must have
    // created it. The Windows path is mapped to the host's before the check.
    EXPECT_TRUE(std::filesystem::is_directory(*Platform::MapWindowsPath(folder)));
}

TEST_F(ProductTest, HooksAreInstalledOnceAndRemovedAtShutdown)
{
    Product product(nullptr);
    product.Initialize();
    EXPECT_EQ(Platform::ActiveWinEventHookCount(), 5u);
    // A second Initialize must leave the count at 5, not 10, and a single Shutdown undoes both
    // calls.
    product.Initialize();
    EXPECT_EQ(Platform::ActiveWinEventHookCount(), 5u);
    product.Shutdown();
    EXPECT_EQ(Platform::ActiveWinEventHookCount(), 0u);
}

struct SystemRecorder : ISystemEvent {
    void OnSystemEvent(std::uint32_t kind, const SystemEventArgs* args) override
    {
        // The cast gives null for missing arguments or another type. A window is pushed even then,
        // so both vectors stay the same length and an index means the same event in each.
        const auto* hook = dynamic_cast<const WinEventsHookArgs*>(args);
        kinds.push_back(kind);
        windows.push_back(hook != nullptr ? hook->window : nullptr);
    }
    std::vector<std::uint32_t> kinds;
    std::vector<HWND> windows;
};

LRESULT VisibleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ProductTest, WinEventsOfOtherApplicationsBecomeSystemEvents)
{
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    IProduct* product = app.GetProduct();
    SystemRecorder recorder;
    EventListener listener;
    // Kind 9 is listened to although none is expected: its absence from the result shows that the
    // location change of the own process was dropped.
    for (std::uint32_t kind : {6u, 7u, 8u, 9u, 10u, 11u}) {
        listener.ListenTyped(product, kind, static_cast<ISystemEvent*>(&recorder));
    }
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &VisibleProc;
    windowClass.lpszClassName = "OtherApplication";
    ASSERT_TRUE(Platform::RegisterClassEx(windowClass));
    HWND visible = Platform::CreateWindowEx(0, "OtherApplication", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                            nullptr, nullptr, nullptr);
    HWND hidden = Platform::CreateWindowEx(0, "OtherApplication", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                           nullptr, nullptr);
    // A handle for which no window was created. Foreground, create and move events pass with it,
    // but a destroy event is dropped, as that one needs a window that is still there and visible.
    HWND other = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7777));
    Platform::RaiseWinEvent(EVENT_SYSTEM_FOREGROUND, nullptr, 0, 0, 1, 1, false); // the desktop: nothing
    Platform::RaiseWinEvent(EVENT_SYSTEM_FOREGROUND, other, 0, 0, 1, 1, false);
    Platform::RaiseWinEvent(EVENT_OBJECT_DESTROY, visible, 0, 0, 1, 1, false);
    Platform::RaiseWinEvent(EVENT_OBJECT_DESTROY, hidden, 0, 0, 1, 1, false);  // hidden: nothing
    Platform::RaiseWinEvent(EVENT_OBJECT_DESTROY, other, 0, 0, 1, 1, false);   // gone: nothing
    Platform::RaiseWinEvent(EVENT_OBJECT_CREATE, other, 0, 0, 1, 1, false);
    Platform::RaiseWinEvent(EVENT_OBJECT_LOCATIONCHANGE, other, 0, 0, 1, 1, true); // own process: nothing
    Platform::RaiseWinEvent(EVENT_SYSTEM_MOVESIZESTART, other, 0, 0, 1, 1, false);
    Platform::RaiseWinEvent(EVENT_SYSTEM_MOVESIZEEND, other, 0, 0, 1, 1, false);
    MSG message;
    // The events reach the recorder through this thread's message queue, so nothing can be
    // compared before it is drained. The visible window must still exist here for its destroy
    // event to count.
    while (Platform::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        Platform::DispatchMessage(&message);
    }
    // In the order raised: foreground 6, destroy 7, create 8, move start 10, move end 11. Index 1
    // is therefore the destroy event of the visible window.
    EXPECT_EQ(recorder.kinds, (std::vector<std::uint32_t>{6, 7, 8, 10, 11}));
    EXPECT_EQ(recorder.windows[1], visible);
    listener.UnlistenAll();
    app.Exit();
    Platform::DestroyWindow(visible);
    Platform::DestroyWindow(hidden);
}

} // namespace
} // namespace Lumira

#include "Simulators/display_service/GenericPipeService.h"
#include "Vistrel/plugins/preferences/PreferencePlugin.h"
#include "Platform/files/FileSystem.h"

namespace Lumira {
namespace {

TEST_F(ProductTest, MachineTextsGoThroughTheDisplayServiceAndDwordsStayInTheUsersHive)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    Product product(nullptr);
    product.Initialize();
    EXPECT_TRUE(product.SetString(IStorage::MachineHive, "Internal_UID", "NVK4E21 (00000000)", {}));
    // Names the machine hive just as the text does, yet the value ends up under the user's key, as
    // the checks below show.
    EXPECT_TRUE(product.SetDword(IStorage::MachineHive, "System_Type", 7, {}));
    product.Shutdown();
    service.Stop();
    // Reads the registry directly after product and service have ended, so the stored value is
    // seen and not one the product holds in memory.
    auto machine = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel");
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->GetString("Internal_UID"), "NVK4E21 (00000000)");
    EXPECT_FALSE(machine->GetDword("System_Type"));
    EXPECT_EQ(UserAppKey()->GetDword("System_Type"), 7u);
}

TEST_F(ProductTest, AMachineTextOfASubKeyLandsInThatSubKey)
{
    Simulators::DisplayService::GenericPipeService service;
    ASSERT_TRUE(service.Start());
    Product product(nullptr);
    product.Initialize();
    // The last argument names the sub-key; an empty one means the application's root key.
    EXPECT_TRUE(product.SetString(IStorage::MachineHive, "Mode", "2", "Display"));
    product.Shutdown();
    service.Stop();
    auto display = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel\\Display");
    ASSERT_TRUE(display);
    EXPECT_EQ(display->GetString("Mode"), "2");
    auto machine = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Lumira\\Norvik Vistrel");
    ASSERT_TRUE(machine);
    EXPECT_FALSE(machine->GetString("Mode"));
}

TEST_F(ProductTest, WithoutTheDisplayServiceAMachineTextFails)
{
    Product product(nullptr);
    product.Initialize();
    // The same value name is stored when the service runs. Without it the caller gets false.
    EXPECT_FALSE(product.SetString(IStorage::MachineHive, "Internal_UID", "x", {}));
    product.Shutdown();
}

TEST_F(ProductTest, TheBasePreferencesKeepTheRunValueInStepWithThePreference)
{
    Product product(nullptr);
    product.Initialize();
    const char* run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    {
        PreferencePlugin preferences(&product);
        preferences.SetReady();
        // The path is quoted because it contains spaces; startup_folder follows as the argument.
        EXPECT_EQ(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->GetString("Norvik Vistrel"),
                  "\"C:\\Program Files\\Norvik Vistrel\\Vistrel.exe\" startup_folder");
        // Removes only the Run value and leaves the preference on, so the next SetReady has a
        // difference to repair.
        ASSERT_TRUE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->DeleteValue("Norvik Vistrel"));
    }
    {
        PreferencePlugin preferences(&product);
        preferences.SetReady(); // the next start puts it back
        EXPECT_TRUE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->GetString("Norvik Vistrel"));
        preferences.SetRunAtStartup(false);
        EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->GetString("Norvik Vistrel"));
    }
    product.Shutdown();
}

TEST_F(ProductTest, TheRunValueIsWrittenOnlyWhenTheRegistryTakesIt)
{
    Product product(nullptr);
    product.Initialize();
    const char* run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    PreferencePlugin preferences(&product);
    preferences.SetReady();
    ASSERT_TRUE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->GetString("Norvik Vistrel"));

    // The hive cannot be written: neither the removal nor the value is done.
    Platform::SetAtomicWriteFaultForTest(true);
    // False reports that the registry refused the change, and the old value has to survive the
    // failed removal.
    EXPECT_FALSE(preferences.WriteRunKey(false));
    EXPECT_TRUE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->GetString("Norvik Vistrel"));
    // The fault is lifted just long enough to delete the value, so that the failed write below
    // starts from a missing one.
    Platform::SetAtomicWriteFaultForTest(false);
    ASSERT_TRUE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->DeleteValue("Norvik Vistrel"));
    Platform::SetAtomicWriteFaultForTest(true);
    EXPECT_FALSE(preferences.WriteRunKey(true));
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, run)->GetString("Norvik Vistrel"));

    // A value that is not there is removed already.
    Platform::SetAtomicWriteFaultForTest(false);
    // Success means that the wanted state holds, not that something was deleted.
    EXPECT_TRUE(preferences.WriteRunKey(false));
    product.Shutdown();
}

} // namespace
} // namespace Lumira

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Platform/core/Environment.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/files/FileSystem.h"

namespace Lumira {
namespace {

TEST_F(ProductTest, TheLogSwitchRaisesTheTraceLevelAndNamesTheFileWhenItsFolderExists)
{
    std::filesystem::create_directories(Root() / "drive_c" / "logs");
    Platform::SetEnvironmentVariableForTest("LumiraLOG", "C:\\logs\\vistrel.log");
    // Starts from 0 so that the 3 read below can only come from Initialize, which finds the
    // variable set above.
    SetDebugLogLevel(0);
    Product product(nullptr);
    product.Initialize();
    EXPECT_EQ(GetDebugLogLevel(), 3);
    DebugPrintW("traced %d\n", 7);
    product.Shutdown();
    // Detaches the debug output from the log file before it is read, and keeps later output out of
    // it.
    ASSERT_TRUE(Platform::SetDebugOutputFile({}));
    // The variable belongs to the process, so leaving it set would switch logging on for later
    // tests.
    Platform::SetEnvironmentVariableForTest("LumiraLOG", std::nullopt);
    const auto log = Platform::ReadWholeFile(Root() / "drive_c" / "logs" / "vistrel.log");
    ASSERT_TRUE(log);
    // Searches instead of comparing the whole text, since the product may log lines of its own.
    EXPECT_NE(log->find("traced 7"), std::string::npos);
}

} // namespace
} // namespace Lumira
