/*
 * Keeps a process-wide list of injected failures and answers whether one applies to a given
 * operation, hive and key. Setting a fault splits its path into the hive and the levels below it;
 * a lookup compares those levels with the front of the key asked about, which is how a fault
 * reaches a whole subtree. One mutex guards the list for setting, clearing and lookup.
 */
#include "Platform/registry/RegistryFaults.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/registry/HiveDocument.h"

#include <mutex>
#include <vector>

namespace Platform {

namespace {

struct Fault {
    RegistryFault kind;
    RegistryHive hive;
    // Levels below the hive, without the hive itself; empty when the fault covers the whole hive.
    std::vector<std::string> key;
    LSTATUS status;
};

std::mutex g_faultsMutex;
std::vector<Fault> g_faults;
const bool g_faultsReset = (RegisterProcessReset(ClearRegistryFaultsForTest), true);

std::optional<RegistryHive> HiveNamed(std::string_view name)
{
    if (EqualsIgnoreCase(name, "HKCR") || EqualsIgnoreCase(name, "HKEY_CLASSES_ROOT")) {
        return RegistryHive::ClassesRoot;
    }
    if (EqualsIgnoreCase(name, "HKCU") || EqualsIgnoreCase(name, "HKEY_CURRENT_USER")) {
        return RegistryHive::CurrentUser;
    }
    if (EqualsIgnoreCase(name, "HKLM") || EqualsIgnoreCase(name, "HKEY_LOCAL_MACHINE")) {
        return RegistryHive::LocalMachine;
    }
    return std::nullopt;
}

} // namespace

bool SetRegistryFaultForTest(RegistryFault fault, std::string_view keyPath, DWORD status)
{
    auto levels = RegistryDetail::SplitKeyPath(keyPath);
    if (!levels || levels->empty()) {
        return false;
    }
    const auto hive = HiveNamed(levels->front());
    if (!hive) {
        return false;
    }
    levels->erase(levels->begin());
    std::lock_guard lock(g_faultsMutex);
    g_faults.push_back({fault, *hive, std::move(*levels), static_cast<LSTATUS>(status)});
    return true;
}

void ClearRegistryFaultsForTest()
{
    std::lock_guard lock(g_faultsMutex);
    g_faults.clear();
}

std::optional<LSTATUS> RegistryFaultFor(RegistryFault fault, RegistryHive hive, RegistryPath key)
{
    std::lock_guard lock(g_faultsMutex);
    for (const auto& f : g_faults) {
        // The size test also keeps key[i] in range in the loop below.
        if (f.kind != fault || f.hive != hive || f.key.size() > key.size()) {
            continue;
        }
        bool covered = true;
        // Levels {"SOFTWARE"} cover {"software", "App"} but not {"System"}. The earliest fault set
        // that matches decides the status.
        for (std::size_t i = 0; i < f.key.size() && covered; ++i) {
            covered = EqualsIgnoreCase(f.key[i], key[i]);
        }
        if (covered) {
            return f.status;
        }
    }
    return std::nullopt;
}

} // namespace Platform
