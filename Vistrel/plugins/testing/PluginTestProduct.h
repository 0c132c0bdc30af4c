// A product for the plug-ins' tests: the core's fake product with user-hive
// strings kept in memory, hot keys it can refuse, system events it records,
// an executor that runs posted jobs at once and keeps timers for the test to
// fire (a token asked for refers to a timer job that tells whether it runs
// and with which interval), a program folder, the other data folders and a
// shared folder.
#pragma once

#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/tests/FakeProduct.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace Lumira::Testing {

template <class Make>
class PluginFactory : public IPluginFactory {
public:
    explicit PluginFactory(Make make) : make_(std::move(make)) {}
    IPlugin* Create(IProduct* owner) override { return make_(owner); }

private:
    Make make_;
};

template <class Make>
std::unique_ptr<IPluginFactory> MakePluginFactory(Make make)
{
    return std::make_unique<PluginFactory<Make>>(std::move(make));
}

struct RecordedTimer {
    UINT_PTR id = 0;
    std::uint32_t intervalMs = 0;
    bool repeat = false;
    std::shared_ptr<ILumiraJob> job;
    // The timer job under this id, when the caller asked for a token.
    std::shared_ptr<TimerJob> timer;
};

class PluginTestProduct : public FakeProduct, public IStorage, public IExecute {
public:
    PluginTestProduct() { SetExecutor(this); }
    // The plug-ins' workers may still use the storage and executor parts.
    ~PluginTestProduct() override
    {
        DeletePlugins();
        ClearExecutor(this);
    }

    // Strings and DWORDs by (sub-key, name).
    std::map<std::pair<std::string, std::string>, std::string> strings;
    std::map<std::pair<std::string, std::string>, DWORD> dwords;
    std::string programFolder = "C:\\Program Files\\Vistrel";
    // The other data folders; none while empty.
    std::string dataFolder;
    // The shared folder, made in the state root when asked for; none while empty.
    std::string sharedFolder;
    // What GetApp answers.
    IApp* app = nullptr;
    IApp* GetApp() override { return app; }
    bool refuseHotKeys = false;
    std::vector<std::tuple<std::int32_t, UINT, UINT>> hotKeys;
    std::vector<std::int32_t> unregisteredHotKeys;
    std::vector<std::uint32_t> systemEvents;
    std::vector<RecordedTimer> timers;
    int jobsRun = 0;
    // Jobs for a given thread are posted to it rather than run at once.
    bool postToThreads = false;
    int jobsPosted = 0;

    void OnSystemEvent(std::uint32_t id, const SystemEventArgs* args) override
    {
        systemEvents.push_back(id);
        FakeProduct::OnSystemEvent(id, args);
    }
    bool RegisterHotKey(std::int32_t id, UINT modifiers, UINT virtualKey) override
    {
        hotKeys.emplace_back(id, modifiers, virtualKey);
        return !refuseHotKeys;
    }
    bool UnregisterHotKey(std::int32_t id) override
    {
        unregisteredHotKeys.push_back(id);
        return true;
    }

    bool SetBinary(std::int32_t, std::string_view, std::span<const BYTE>, std::string_view) override { return false; }
    bool SetDword(std::int32_t, std::string_view name, DWORD value, std::string_view subKey) override
    {
        std::lock_guard lock(storageMutex_);
        dwords[{std::string(subKey), std::string(name)}] = value;
        return true;
    }
    bool SetString(std::int32_t, std::string_view name, std::string_view text, std::string_view subKey) override
    {
        std::lock_guard lock(storageMutex_);
        strings[{std::string(subKey), std::string(name)}] = std::string(text);
        return true;
    }
    bool GetBinary(std::int32_t, std::string_view, std::span<BYTE>, DWORD&, std::string_view) override { return false; }
    DWORD GetDword(std::int32_t, std::string_view name, DWORD defaultValue, std::string_view subKey) override
    {
        std::lock_guard lock(storageMutex_);
        const auto found = dwords.find({std::string(subKey), std::string(name)});
        return found == dwords.end() ? defaultValue : found->second;
    }
    bool GetString(std::int32_t, std::string_view name, std::string& text, std::string_view subKey) override
    {
        std::lock_guard lock(storageMutex_);
        const auto found = strings.find({std::string(subKey), std::string(name)});
        if (found == strings.end()) {
            return false;
        }
        text = found->second;
        return true;
    }
    bool SetDwordAt(std::int32_t, std::string_view, std::string_view, DWORD) override { return false; }
    bool SetStringAt(std::int32_t, std::string_view, std::string_view, std::string_view) override { return false; }
    bool GetDwordAt(std::int32_t, std::string_view, std::string_view, DWORD&) override { return false; }
    bool GetStringAt(std::int32_t, std::string_view, std::string_view, std::string&) override { return false; }
    std::string GetRegistryRoot() override { return "Software\\Lumira\\Norvik Vistrel"; }
    bool GetDataFolder(std::int32_t kind, std::string& path) override
    {
        if (kind != ProgramFolder) {
            path = dataFolder;
            return !dataFolder.empty();
        }
        path = programFolder;
        return true;
    }
    bool GetSharedFolder(std::string& path) override { return !sharedFolder.empty() && MadeFolder(sharedFolder, path); }

    bool ExecuteOnUi(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override
    {
        return ExecuteOn(nullptr, job, token, kind);
    }
    bool ExecuteAsync(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) override
    {
        return ExecuteOn(nullptr, job, token, kind);
    }
    bool ExecuteOn(ILumiraThread* thread, const Delegate& job, std::shared_ptr<IWorkToken>* token,
                   PostKind kind) override
    {
        if (postToThreads && thread) {
            ++jobsPosted;
            thread->Post(kind, job, token);
            return true;
        }
        ++jobsRun;
        job.Invoke(nullptr);
        return true;
    }
    bool RunOnNewThread(const Delegate& job) override { return ExecuteOn(nullptr, job, nullptr, PostKind::Normal); }
    bool SetTimer(UINT_PTR timerId, std::uint32_t intervalMs, bool repeat, std::shared_ptr<ILumiraJob> job,
                  TimerToken* token) override
    {
        std::shared_ptr<TimerJob> timer;
        if (token != nullptr) {
            // As the product does: a timer id already in use is restarted with the new interval.
            const auto known = std::find_if(timers.rbegin(), timers.rend(),
                                            [&](const RecordedTimer& t) { return t.id == timerId && t.timer; });
            if (known != timers.rend()) {
                timer = known->timer;
                timer->Restart(intervalMs);
            } else {
                timer = std::make_shared<TimerJob>(job, nullptr, timerId, intervalMs, repeat);
                timer->Start();
            }
            *token = TimerToken(timer);
        }
        timers.push_back({timerId, intervalMs, repeat, std::move(job), std::move(timer)});
        return true;
    }
    bool InvokeOnPresenter(Object*, const std::function<void(IPresenter2&)>&) override { return false; }

private:
    static bool MadeFolder(const std::string& folder, std::string& path)
    {
        const auto mapped = Platform::MapWindowsPath(folder);
        if (!mapped || !Platform::CreateDirectoryChain(*mapped)) {
            return false;
        }
        path = folder;
        return true;
    }

    // The DDC plug-in's worker stores values while the test reads them.
    std::mutex storageMutex_;
};

} // namespace Lumira::Testing
