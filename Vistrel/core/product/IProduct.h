// The product as plug-ins, view models and the application object reach it:
// plug-ins by identifier, events, hot keys and the active page presenter.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IEvent.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/jobs/Object.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/events/SystemEventArgs.h"

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Lumira {

class IApp;

class IProduct {
public:
    // Run states.
    static constexpr std::int32_t Constructed = -1;
    static constexpr std::int32_t Starting = 0;
    static constexpr std::int32_t Running = 1;
    static constexpr std::int32_t Stopping = 2;
    static constexpr std::int32_t Stopped = 3;

    virtual ~IProduct() = default;

    virtual std::int32_t GetRunState() const = 0;
    virtual std::int32_t GetProductValue() const = 0;
    // Finds the plug-in, creating it when a factory is registered; null otherwise.
    virtual IPlugin* GetPlugin(PluginID id) = 0;
    // The live plug-in only, never created here.
    virtual IPlugin* FindPlugin(PluginID id) = 0;
    // Names of the product's services and pipes by kind.
    virtual std::string GetName(std::int32_t kind) = 0;
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) = 0;
    virtual void RaiseData(std::uint32_t sourceId, const DataEventArgs* args) = 0;
    virtual void RaiseData2(std::uint32_t sourceId, const DataEventArgs* args) = 0;
    virtual void RaisePluginEvent(std::uint32_t pluginId, std::int32_t state) = 0;
    // Keeps the object as the active presenter when it is one.
    virtual void SetActivePresenter(Object* object) = 0;
    // Clears the active presenter only while it is the object's, checked and
    // cleared in one step: a presenter that ends never clears one that took
    // its place meanwhile.
    virtual void ClearActivePresenter(Object* object) = 0;
    virtual bool RegisterHotKey(std::int32_t id, UINT modifiers, UINT virtualKey) = 0;
    virtual bool UnregisterHotKey(std::int32_t id) = 0;
    // Takes a finished text and writes it nowhere.
    virtual void FormatText(std::string_view text) = 0;
    virtual IApp* GetApp() = 0;
    virtual void AddListener(EventType type, std::uint32_t id, IEvent* listener) = 0;
    virtual void RemoveListener(EventType type, std::uint32_t id, IEvent* listener) = 0;
};

} // namespace Lumira
