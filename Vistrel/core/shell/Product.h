// The product of the all-in-one line: its service and pipe names, the
// builders of its plug-ins and their start order, the WinEvent hooks, voice
// commands, session and monitor-power notices, its registry root and data
// folders. Everything reaches the plug-ins through GetPlugin.
#pragma once

#include "Vistrel/core/product/ProductBase.h"
#include "Vistrel/core/shell/WinEventHooks.h"

#include <memory>
#include <span>
#include <string>

namespace Lumira {

class Product : public ProductBase {
public:
    static constexpr std::string_view RegistryRoot = "Software\\Lumira\\Norvik Vistrel";
    static constexpr std::string_view DataFolderSuffix = "\\NKVL";
    static constexpr std::string_view VoiceCommandFile = "VistrelVoiceCommands.xml";

    explicit Product(IApp* app);
    // Removes hooks still installed.
    ~Product() override;

    IPlugin* GetPlugin(PluginID id) override;
    std::string GetName(std::int32_t kind) override;
    bool Initialize() override;
    void Shutdown() override;
    virtual void RegisterPlugins();

    // The machine hive goes through the display service (PluginIds::DisplayService).
    bool SetString(std::int32_t hive, std::string_view name, std::string_view text, std::string_view subKey) override;
    std::string GetRegistryRoot() override { return std::string(RegistryRoot); }
    // Kinds other than 0 get "\NKVL", made when missing.
    bool GetDataFolder(std::int32_t kind, std::string& path) override;

    // The common application-data folder, "\Lumira\Glintel\2.0\" and "NKVL".
    static std::string GetSharedDataFolder();

    // Requested by Initialize in this order; then 8 and 12 on other computers.
    static std::span<const PluginID> StartOrder();
    static std::span<const PluginID> OtherComputerStartOrder();

    const WinEventHooks& Hooks() const { return hooks_; }

protected:
    // The pages' global cookies, on the product's worker.
    bool LoadCookies() override;
    bool SaveCookies() override;
    // Every builder goes through here; a test may wrap them.
    virtual void RegisterBuilder(PluginID id, std::unique_ptr<IPluginFactory> factory);

private:
    WinEventHooks hooks_;
};

} // namespace Lumira
