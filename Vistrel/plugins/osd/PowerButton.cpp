/*
 * Switches the power button off and back by rewriting its WMI setting instances. Disable and
 * restore both hand a callback to ChangeButtonSettings, which connects, reads the settings, calls
 * back for those of the power button and reactivates the current plan if one was written.
 * Disabling records the old values and saves them to the file after the writes; restoring works
 * from a copy of that record. The mutex covers the record alone and is never held during a WMI
 * call or file access.
 */
#include "Vistrel/plugins/osd/PowerButton.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/wmi/Wbem.h"

#include <vector>

namespace Lumira {

namespace {

constexpr std::int32_t CommonDataFolder = 1;
constexpr std::string_view PowerNamespace = "root\\CIMV2\\power";

// Every object of the query, read one at a time; nothing when it did not run.
std::optional<std::vector<Platform::WbemClassObject>> Select(Platform::WbemServices& services, std::string_view query)
{
    std::unique_ptr<Platform::WbemEnumerator> enumerator;
    // With these flags the call returns before the query has finished and the result can be walked
    // once, forwards. Some query errors therefore show up only in Next, where they end the loop
    // like the end of the data does.
    if (FAILED(services.ExecQuery("WQL", query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, &enumerator)) ||
        !enumerator) {
        return std::nullopt;
    }
    std::vector<Platform::WbemClassObject> objects;
    ULONG returned = 0;
    while (enumerator->Next(WBEM_INFINITE, 1, &objects, &returned) == WBEM_S_NO_ERROR && returned == 1) {
    }
    return objects;
}

std::optional<std::string> Text(const Platform::WbemClassObject& object, std::string_view name)
{
    VARIANT value;
    if (FAILED(object.Get(name, &value)) || value.vt != VT_BSTR) {
        return std::nullopt;
    }
    return value.bstrVal.ToUtf8();
}

std::optional<std::int32_t> Integer(const Platform::WbemClassObject& object, std::string_view name)
{
    VARIANT value;
    // WMI delivers 32-bit integers as VT_I4, unsigned ones included. Reading lVal under another
    // type would take the wrong member of the union, so other types count as no value.
    if (FAILED(object.Get(name, &value)) || value.vt != VT_I4) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value.lVal);
}

// The instance identifier of a power-button setting; nothing for any other setting.
std::optional<std::string> ButtonSetting(const Platform::WbemClassObject& object)
{
    auto id = Text(object, "InstanceID");
    // The setting's GUID is part of the instance identifier, next to the plan and the power
    // source, so one button yields several instances. The comparison is case-sensitive and
    // SettingGuid must stay in lower case.
    if (!id || id->find(PowerButton::SettingGuid) == std::string::npos) {
        return std::nullopt;
    }
    return id;
}

VARIANT IntVariant(std::int32_t number)
{
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

// Puts the value and writes the object back, each failure traced.
void WriteSetting(Platform::WbemServices& services, Platform::WbemClassObject& object, std::int32_t value,
                  bool restoring)
{
    if (FAILED(object.Put("SettingIndexValue", IntVariant(value)))) {
        if (restoring) {
            DebugPrintW("Failed to restore power button.\n");
        } else {
            DebugPrintW("Failed to disable power button.\n");
        }
    }
    if (FAILED(services.PutInstance(object))) {
        DebugPrintW("Failed to update WMI instance.\n");
    }
}

} // namespace

PowerButton::PowerButton(IProduct* product)
{
    auto* storage = dynamic_cast<IStorage*>(product);
    std::string folder;
    if (storage != nullptr && storage->GetDataFolder(CommonDataFolder, folder)) {
        // Without storage or a data folder path_ stays empty. SaveConfig and LoadConfig then
        // answer false and the record lives in memory only.
        path_ = Platform::MapWindowsPath(Platform::JoinWindowsPath(folder, FileName));
    }
    if (path_) {
        LoadConfig();
    }
}

std::unique_ptr<Platform::WbemServices> PowerButton::Connect()
{
    std::unique_ptr<Platform::WbemLocator> locator;
    std::unique_ptr<Platform::WbemServices> services;
    // The order matters: each step uses the pointer the one before it filled in, and the
    // short-circuit stops at the first failure. The proxy security is set before the connection is
    // handed out, so that later calls run with impersonation.
    if (FAILED(Platform::WbemLocator::Create(&locator)) || FAILED(locator->ConnectServer(PowerNamespace, &services)) ||
        FAILED(services->SetProxyBlanket(RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, RPC_C_AUTHN_LEVEL_CALL,
                                         RPC_C_IMP_LEVEL_IMPERSONATE, EOAC_NONE))) {
        return nullptr;
    }
    return services;
}

// Three answers are possible: nothing when connecting or querying failed, false when no setting
// was written, true when at least one was. The settings are read in full before the first is
// changed.
std::optional<bool> PowerButton::ChangeButtonSettings(const SettingChange& change)
{
    auto services = Connect();
    if (!services) {
        return std::nullopt;
    }
    auto settings = Select(*services, "SELECT * FROM Win32_PowerSettingDataIndex");
    if (!settings) {
        return std::nullopt;
    }
    bool changed = false;
    for (auto& setting : *settings) {
        const auto id = ButtonSetting(setting);
        if (id && change(*services, setting, *id)) {
            changed = true;
        }
    }
    if (changed) {
        activateCurrentPowerPlan();
    }
    return changed;
}

bool PowerButton::DisablePowerButton()
{
    const auto changed =
        ChangeButtonSettings([this](Platform::WbemServices& services, Platform::WbemClassObject& setting,
                                    const std::string& id) {
            const auto value = Integer(setting, "SettingIndexValue");
            // Without a readable old value there would be nothing to restore, so such a setting is
            // left alone.
            if (!value) {
                return false;
            }
            {
                std::lock_guard lock(mutex_);
                // A button already doing nothing was most likely switched off here
                // before: the value recorded then is the user's.
                if (*value != DoNothing || recorded_.find(id) == recorded_.end()) {
                    recorded_[id] = *value;
                }
            }
            WriteSetting(services, setting, DoNothing, false);
            return true;
        });
    // The first test asks whether the settings could be read, the second whether one was written.
    // The file is rewritten only in the latter case.
    if (changed && *changed) {
        SaveConfig();
    }
    return changed.has_value();
}

bool PowerButton::RestorePowerButton()
{
    // Working from a copy keeps the mutex free during the slow WMI calls. Settings without a
    // recorded value are skipped.
    const PowerButtonSettings recorded = Recorded();
    return ChangeButtonSettings([&recorded](Platform::WbemServices& services, Platform::WbemClassObject& setting,
                                            const std::string& id) {
               const auto found = recorded.find(id);
               if (found == recorded.end()) {
                   return false;
               }
               WriteSetting(services, setting, found->second, true);
               return true;
           })
        .has_value();
}

bool PowerButton::activateCurrentPowerPlan()
{
    auto services = Connect();
    if (!services) {
        return false;
    }
    const auto plans = Select(*services, "SELECT * FROM Win32_PowerPlan");
    if (!plans) {
        return false;
    }
    // The answer tells whether the plans could be listed. A plan that cannot be read or activated
    // does not change it.
    for (const auto& plan : *plans) {
        VARIANT active;
        if (FAILED(plan.Get("IsActive", &active))) {
            continue;
        }
        if (active.vt != VT_BOOL) {
            DebugPrintW("[PowerButton::activateCurrentPowerPlan] failed. IsActive is not BOOL type.\n ");
            continue;
        }
        // VARIANT_TRUE is -1, not 1, so the test is made against VARIANT_FALSE.
        if (active.boolVal == VARIANT_FALSE) {
            continue;
        }
        // ExecMethod needs the object path of the instance, which WMI supplies in the system
        // property __PATH.
        const auto path = Text(plan, "__PATH");
        if (!path || FAILED(services->ExecMethod(*path, "Activate", {}))) {
            DebugPrintW("Failed to Activate power plan.\n");
        }
    }
    return true;
}

bool PowerButton::SaveConfig()
{
    if (!path_) {
        return false;
    }
    // A failed write leaves the file as it was, never half written.
    return Platform::WriteFileAtomic(*path_, FormatPowerButtonConfig(Recorded()));
}

bool PowerButton::LoadConfig()
{
    if (!path_) {
        return false;
    }
    // Reading and parsing happen before the lock is taken. A missing or unreadable file returns
    // early and keeps the present record, while a good one replaces it as a whole, without
    // merging.
    const auto text = Platform::ReadWholeFile(*path_);
    auto settings = text ? ParsePowerButtonConfig(*text) : std::nullopt;
    if (!settings) {
        return false;
    }
    std::lock_guard lock(mutex_);
    recorded_ = std::move(*settings);
    return true;
}

// Returns a copy, so callers can iterate while another thread records. The mutex is not recursive:
// do not call this, or SaveConfig which uses it, with the lock held.
PowerButtonSettings PowerButton::Recorded() const
{
    std::lock_guard lock(mutex_);
    return recorded_;
}

} // namespace Lumira
