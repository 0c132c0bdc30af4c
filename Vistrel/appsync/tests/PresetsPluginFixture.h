// The presets plug-in on the two-monitor machine of the product line, for the
// tests of the plug-in and of its all-in-one variant: Chrome, Notepad,
// Vistrel's own window, an empty frame of the frame host, a folder window and
// the desktop on the first monitor; the product's displays and
// on-screen-display double, and the presets plug-in made as a test gives it.
// The product records every job the plug-in hands it with its id and kind.
#pragma once

#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/AppSyncAction_NorvikAIO.h"
#include "Vistrel/appsync/AppSyncConfig.h"
#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/plugins/testing/DataEventLog.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/Window.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/Kernel32Module.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Lumira::PresetsTests {

using AppSync::_SETTING;

constexpr DWORD kChrome = 40;
constexpr DWORD kNotepad = 41;
constexpr DWORD kVistrel = 42;
constexpr DWORD kFrameHost = 43;
constexpr DWORD kExplorer = 44;
constexpr DWORD kShown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
constexpr std::uint32_t kPanel = 0x10001;

// The machine's displays with the all-in-one plug-in's HDR state.
class HdrDisplays : public Testing::MachineDisplaysPlugin, public IDisplay_NorvikAIO {
public:
    using MachineDisplaysPlugin::MachineDisplaysPlugin;
    bool IsHdrOn() override { return hdrOn.load(); }
    std::int32_t GetProductDisplay() override { return 0; }
    void SetProductDisplay(std::int32_t) override {}
    // While set no display has a record: the presets find no display key.
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override
    {
        return !noRecords.load() && MachineDisplaysPlugin::GetDisplayInfo(display, record);
    }
    std::atomic<bool> hdrOn{false};
    std::atomic<bool> noRecords{false};
};

struct PostedJob {
    std::uint64_t id;
    PostKind kind;
    bool operator==(const PostedJob&) const = default;
};

// Records the id and kind of every job handed to a thread, and the thread.
class JobRecordingProduct : public Testing::PluginTestProduct {
public:
    bool ExecuteOn(ILumiraThread* thread, const Delegate& job, std::shared_ptr<IWorkToken>* token,
                   PostKind kind) override
    {
        if (thread != nullptr) {
            const auto* keyed = dynamic_cast<const LumiraJobBase*>(job.GetJob().get());
            std::lock_guard lock(postedMutex_);
            posted_.push_back({keyed != nullptr ? keyed->GetJobId() : 0, kind});
            worker_ = thread;
        }
        return PluginTestProduct::ExecuteOn(thread, job, token, kind);
    }
    std::vector<PostedJob> Posted()
    {
        std::lock_guard lock(postedMutex_);
        return posted_;
    }
    void ClearPosted()
    {
        std::lock_guard lock(postedMutex_);
        posted_.clear();
    }
    // The thread jobs were last handed to: the presets plug-in's worker.
    ILumiraThread* Worker()
    {
        std::lock_guard lock(postedMutex_);
        return worker_;
    }

private:
    std::mutex postedMutex_;
    std::vector<PostedJob> posted_;
    ILumiraThread* worker_ = nullptr;
};

// The names of the plug-in's data events while it lives.
class Events {
public:
    explicit Events(IProduct& product) : product_(product)
    {
        product_.AddListener(EventType::Data, PluginIds::AppSync, &log_);
    }
    ~Events() { product_.RemoveListener(EventType::Data, PluginIds::AppSync, &log_); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& seen : log_.Seen()) {
            names.push_back(seen.name);
        }
        return names;
    }

private:
    IProduct& product_;
    mutable Testing::DataEventLog log_;
};

// The program's no-preset text, which the stored records carry.
inline std::map<UINT, std::string> NoPresetString() { return {{115, "No change"}}; }

inline std::string Text(const char16_t (&field)[_SETTING::TextUnits])
{
    return Platform::Utf16ToUtf8(AppSync::FieldText(field));
}

// The two-monitor machine of the product line (a supported adapter of
// monitor type 7) and its windows; the product's displays, on-screen-display
// double and the presets plug-in built as the product does (MakePresets).
class AppSyncPluginTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        TestSystemInfo::ResetForTest();
        AppSyncConfig::Release();
        Platform::SetExecutableStrings(NoPresetString());
        Platform::InstallKernel32Module();
        Platform::InstallPsapiModule();
        ASSERT_TRUE(Platform::SetCurrentMachine(Simulators::MakeTwoMonitorMachine()));

        using Simulators::AddProcess;
        AddProcess(desktop_, kChrome, "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
        AddProcess(desktop_, kNotepad, "C:\\Windows\\System32\\notepad.exe");
        AddProcess(desktop_, kVistrel, "C:\\Program Files\\Norvik Vistrel\\Vistrel.exe");
        AddProcess(desktop_, kFrameHost, "C:\\Windows\\System32\\ApplicationFrameHost.exe");
        AddProcess(desktop_, kExplorer, "C:\\Windows\\explorer.exe");
        chrome_ = Add("Chrome_WidgetWin_1", "New Tab - Google Chrome", RECT{100, 100, 900, 700}, kChrome);
        notepad_ = Add("Notepad", "Notes - Notepad", RECT{200, 100, 900, 700}, kNotepad);
        Add("VistrelMain", "Vistrel", RECT{300, 100, 900, 700}, kVistrel);
        frame_ = Add("ApplicationFrameWindow", "Settings", RECT{0, 0, 800, 600}, kFrameHost);
        folder_ = Add("CabinetWClass", "Documents", RECT{50, 50, 850, 650}, kExplorer);
        desktopWindow_ = Add("Progman", "Program Manager", RECT{0, 0, 1920, 1080}, kExplorer);
        ASSERT_TRUE(Platform::SetCurrentDesktop(desktop_));

        product_ = nullptr;
        app_ = std::make_unique<App>([this](App&) {
            auto product = std::make_unique<JobRecordingProduct>();
            product_ = product.get();
            return product;
        });
        app_->Init();
        ASSERT_NE(product_, nullptr);
        product_->dataFolder = "C:\\Users\\user\\AppData\\Roaming\\Lumira\\Glintel\\2.0\\NKVL";
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath(product_->dataFolder)));
        product_->Register(PluginIds::Displays, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            displays_ = new HdrDisplays(owner);
            return displays_;
        }));
        product_->Register(PluginIds::Osd, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            osd_ = new Testing::OsdDouble(owner);
            return osd_;
        }));
        product_->Register(PluginIds::AppSync, Testing::MakePluginFactory([this](IProduct* owner) -> IPlugin* {
            return MakePresets(owner);
        }));
        product_->GetPlugin(PluginIds::Displays);
        product_->GetPlugin(PluginIds::Osd);
        osd_->current = 5;
    }

    void TearDown() override
    {
        app_.reset();
        AppSyncConfig::Release();
        TestSystemInfo::ResetForTest();
    }

    std::uintptr_t Add(std::string className, std::string title, RECT rect, DWORD process)
    {
        return Simulators::AddWindow(desktop_, std::move(className), std::move(title), kShown, rect, process).handle;
    }

    virtual IPlugin* MakePresets(IProduct* owner) { return new AppSyncPlugin_NorvikAIO(owner); }

    AppSyncPlugin& Presets() { return *dynamic_cast<AppSyncPlugin*>(product_->GetPlugin(PluginIds::AppSync)); }

    AppSyncPlugin_NorvikAIO& Plugin()
    {
        return *dynamic_cast<AppSyncPlugin_NorvikAIO*>(product_->GetPlugin(PluginIds::AppSync));
    }

    // Ends the plug-in and the process's configuration, as the program's end does.
    void Restart()
    {
        product_->DeletePlugins();
        AppSyncConfig::Release();
        displays_ = nullptr;
        osd_ = nullptr;
        product_->GetPlugin(PluginIds::Displays);
        product_->GetPlugin(PluginIds::Osd);
        osd_->current = 5;
    }

    // The product's plug-ins again on a computer whose adapter is not the product's; with the test
    // marker it still counts as supported.
    void StartOnAnotherComputer(bool testMarker)
    {
        product_->DeletePlugins();
        AppSyncConfig::Release();
        TestSystemInfo::ResetForTest();
        Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
        machine.adapters.front().subSysId = 0x12341E2B;
        machine.adapters.front().pnpDeviceId.clear();
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        if (testMarker) {
            std::filesystem::create_directories(Root() / "drive_c" / "ProgramData" / "NorvikVistrel.test");
        }
        product_->GetPlugin(PluginIds::Displays);
        product_->GetPlugin(PluginIds::Osd);
    }

    std::vector<_SETTING> Settings()
    {
        auto& plugin = Presets();
        std::vector<_SETTING> records(static_cast<std::size_t>(plugin.GetSettingCount()));
        auto count = static_cast<std::int32_t>(records.size());
        EXPECT_TRUE(plugin.CopySettings(records.data(), count));
        records.resize(static_cast<std::size_t>(count));
        return records;
    }

    // A copy: the records are often a temporary.
    static std::optional<_SETTING> SettingNamed(const std::vector<_SETTING>& records, const std::string& name)
    {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const _SETTING& r) { return Text(r.displayName) == name; });
        return found == records.end() ? std::nullopt : std::optional<_SETTING>(*found);
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const _SETTING& record : Settings()) {
            names.push_back(Text(record.displayName));
        }
        return names;
    }

    // A configured application with `preset`, by its program path.
    std::int32_t Configure(const std::u16string& path, const std::u16string& preset)
    {
        auto& plugin = Presets();
        static_cast<void>(plugin.AddApplicationByPath(path)); // a default entry may hold it already
        _SETTING record;
        if (!AppSyncConfig::Instance()->GetSetting(&record, AppID(ToLowerPath(path), u"", u"", nullptr, 0))) {
            ADD_FAILURE() << "not configured";
            return 0;
        }
        EXPECT_TRUE(plugin.SetAction(record.id, preset, false));
        return record.id;
    }

    std::uint16_t ModeOf(const std::u16string& preset)
    {
        auto* action = dynamic_cast<AppSyncAction_NorvikAIO*>(Plugin().GetAction());
        return action != nullptr ? static_cast<std::uint16_t>(action->ModeIdOf(preset)) : 0;
    }

    std::vector<Testing::OsdWrite> ModeWrites() const
    {
        std::vector<Testing::OsdWrite> writes;
        for (const auto& write : osd_->written) {
            if (std::get<1>(write) == 0xDC) {
                writes.push_back(write);
            }
        }
        return writes;
    }

    void BringToFront(std::uintptr_t window)
    {
        ASSERT_TRUE(Platform::SetForegroundWindow(reinterpret_cast<HWND>(window)));
        // As the product's window-event hook reports it.
        Presets();
        product_->OnSystemEvent(SystemEventId::ForegroundChanged, nullptr);
    }

    std::vector<Testing::RecordedTimer> RecheckTimers() const
    {
        std::vector<Testing::RecordedTimer> timers;
        for (const auto& timer : product_->timers) {
            if (timer.id == AppSyncPlugin::RecheckTimerId) {
                timers.push_back(timer);
            }
        }
        return timers;
    }

    std::string UserString(const char* name) { return product_->strings[{"", name}]; }

    Platform::VirtualDesktop desktop_;
    std::unique_ptr<App> app_;
    JobRecordingProduct* product_ = nullptr;
    HdrDisplays* displays_ = nullptr;
    Testing::OsdDouble* osd_ = nullptr;
    std::uintptr_t chrome_ = 0;
    std::uintptr_t notepad_ = 0;
    std::uintptr_t frame_ = 0;
    std::uintptr_t folder_ = 0;
    std::uintptr_t desktopWindow_ = 0;
};

} // namespace Lumira::PresetsTests
