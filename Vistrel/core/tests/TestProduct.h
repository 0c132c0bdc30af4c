// A product on the real product base for the core's tests, in place of the
// product line's own: it registers the factories a test gives it, finds or
// makes plug-ins through the service locator, and records its life-cycle
// steps and cookie jobs with the thread each ran on.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/plugins/PluginBuilder.h"
#include "Vistrel/core/product/ProductBase.h"

#include "Platform/desktop/ThreadIds.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Lumira::Testing {

// What happened, in order, across the product and its plug-ins.
class StepLog {
public:
    void Add(std::string step)
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
        threads_.push_back(Platform::GetCurrentThreadId());
    }
    std::vector<std::string> Steps() const
    {
        std::lock_guard lock(mutex_);
        return steps_;
    }
    // The thread of the first step of that name; 0 when there is none.
    DWORD ThreadOf(const std::string& step) const
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            if (steps_[i] == step) {
                return threads_[i];
            }
        }
        return 0;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> steps_;
    std::vector<DWORD> threads_;
};

// A plug-in that logs its stop and its deletion.
class LoggingPlugin : public PlugInBase {
public:
    LoggingPlugin(IProduct* owner, PluginID id, StepLog& log) : PlugInBase(owner, id), log_(log) {}
    ~LoggingPlugin() override { log_.Add("delete " + std::to_string(GetId())); }
    using PlugInBase::GetOwner;
    // onStart runs first, before the plug-in is ready.
    std::int32_t SetReady() override
    {
        if (onStart) {
            onStart(*this);
        }
        return PlugInBase::SetReady();
    }
    std::function<void(LoggingPlugin&)> onStart;
    void OnStop() override
    {
        log_.Add("stop " + std::to_string(GetId()));
        if (onStop) {
            onStop(*this);
        }
    }
    std::function<void(LoggingPlugin&)> onStop;

private:
    StepLog& log_;
};

template <class Make>
class FunctionFactory : public IPluginFactory {
public:
    explicit FunctionFactory(Make make) : make_(std::move(make)) {}
    IPlugin* Create(IProduct* owner) override { return make_(owner); }

private:
    Make make_;
};

template <class Make>
std::unique_ptr<IPluginFactory> MakeFactory(Make make)
{
    return std::make_unique<FunctionFactory<Make>>(std::move(make));
}

class TestProduct : public ProductBase {
public:
    TestProduct(IApp* app, StepLog& log) : ProductBase(app), log_(log) { log_.Add("construct"); }
    ~TestProduct() override { log_.Add("destroy"); }

    // Registered with the locator during Initialize, after the base started.
    void AddFactory(PluginID id, std::unique_ptr<IPluginFactory> factory)
    {
        pending_.emplace_back(id, std::move(factory));
    }

    IPlugin* GetPlugin(PluginID id) override
    {
        auto locator = GetServiceLocator();
        IPlugin* plugin = nullptr;
        return locator && locator->GetPlugin(id, plugin) ? plugin : nullptr;
    }
    std::string GetName(std::int32_t kind) override { return kind == 0 ? "NKVLService" : std::string(); }
    bool Initialize() override
    {
        log_.Add("initialize");
        Start();
        if (auto locator = GetServiceLocator()) {
            for (auto& [id, factory] : pending_) {
                locator->Register(id, std::move(factory));
            }
        }
        pending_.clear();
        return true;
    }
    void Shutdown() override
    {
        log_.Add("shutdown");
        Stop();
    }

    using ProductBase::GetMainWindowThread;
    using ProductBase::GetWorkerThread;

    // The displays manager's stand-in, made by the factory the base registers.
    bool registerDisplaysFactory = true;
    // Runs last in the cookie save, on the worker.
    std::function<void()> onSaveCookies;

protected:
    bool LoadCookies() override
    {
        log_.Add("load cookies");
        return true;
    }
    bool SaveCookies() override
    {
        log_.Add("save cookies");
        if (onSaveCookies) {
            onSaveCookies();
        }
        return true;
    }
    std::unique_ptr<IPluginFactory> CreateDisplaysManagerFactory() override
    {
        if (!registerDisplaysFactory) {
            return nullptr;
        }
        StepLog* log = &log_;
        return MakeFactory([log](IProduct* owner) -> IPlugin* { return new LoggingPlugin(owner, 3, *log); });
    }

private:
    StepLog& log_;
    std::vector<std::pair<PluginID, std::unique_ptr<IPluginFactory>>> pending_;
};

} // namespace Lumira::Testing
