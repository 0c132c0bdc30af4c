// The per-application presets page's view model ("appsync"): the feature's
// switches, the configured applications with their presets, the program
// picker, and the filter, each forwarded to the presets plug-in (`IAppSync`).
//
// Pushes: the configuration after the plug-in's "setting_changed", and once
// per view model, when the plug-in first turns ready, "evt.appsync_ready"
// then the configuration (never when it was ready already at creation).
//
// Threads: page calls on the page's thread, events on the plug-ins'; the
// picker job on the product's choice of thread. The job holds the view model
// weakly: one that runs after the page closed does nothing.
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IAppSync;
class IProduct;

class AppSyncVM : public ViewModelBase {
public:
    static constexpr const char* SettingChangedEvent = "setting_changed";

    AppSyncVM(HtmlPresenter* presenter, IProduct* product);
    ~AppSyncVM() override;

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;

    void OnDataEvent(std::uint32_t source, const DataEventArgs* args) override;
    void OnPluginState(std::uint32_t source, std::int32_t state) override;

    // The page's "config" object: the preset names of display `kind` and every
    // configured application, texts JSON-escaped.
    virtual void BuildConfig(std::int32_t kind, std::string& out);

    // Asks the user for a program: its path (a shortcut's target) is appended.
    // False when the dialog was cancelled or gave no path.
    [[nodiscard]] static bool PickProgramFile(std::vector<std::u16string>& paths);

private:
    // The page's keys and commands, each served by one member of a table; the
    // plug-in is there when they run.
    using Getter = std::string (AppSyncVM::*)();
    using Setter = void (AppSyncVM::*)(std::string_view value);
    using Command = bool (AppSyncVM::*)(std::string_view argument, std::string& out);
    std::string SupportedJson();
    std::string EnabledJson();
    std::string ConfigText();
    std::string RestoreEnabledJson();
    std::string RestoreActionJson();
    void SetEnabled(std::string_view value);
    void SetRestoreEnabled(std::string_view value);
    void SetRestoreAction(std::string_view value);
    bool GetInfo(std::string_view argument, std::string& out);
    bool IsEnabled(std::string_view argument, std::string& out);
    bool Enable(std::string_view argument, std::string& out);
    bool Refresh(std::string_view argument, std::string& out);
    bool Browse(std::string_view argument, std::string& out);
    bool Delete(std::string_view argument, std::string& out);
    bool SetAction(std::string_view argument, std::string& out);
    bool GetConfig(std::string_view argument, std::string& out);
    bool ClearFilter(std::string_view argument, std::string& out);
    bool IsFilterOn(std::string_view argument, std::string& out);

    IAppSync* appSync_ = nullptr;
    std::atomic<bool> ready_{false};
    // The picker job's weak link to the plug-in; it ends with the view model.
    std::shared_ptr<IAppSync> pickerTarget_;
};

} // namespace Lumira
