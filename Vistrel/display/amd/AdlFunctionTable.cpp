/*
 * Loads the ADL library from the system folder, resolves its entries by name into a table and
 * keeps one such table for the process behind a mutex. OpenAdl and CloseAdl change the shared
 * table under that lock. AdlTable hands out a copy instead, so callers use the entries without
 * holding the lock, and a copy does not follow a later open or close.
 */
#include "Vistrel/display/amd/AdlFunctionTable.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/modules/Kernel32Module.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <cstdlib>
#include <mutex>

namespace {

struct SharedTable {
    std::mutex mutex;
    AdlFunctionTable table;
};

SharedTable& Shared()
{
    static SharedTable shared;
    // The static initialiser registers the reset callback once, at first use. The callback takes
    // the same mutex, so it cannot swap the table while another thread is copying or loading it.
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(shared.mutex);
        shared.table = AdlFunctionTable{};
    }), true);
    (void)registered;
    return shared;
}

bool RunsUnderWow64()
{
    HMODULE kernel32 = Platform::LoadLibrary("kernel32", Platform::LoadScope::SystemFolder);
    if (!kernel32) {
        return false;
    }
    BOOL wow64 = FALSE;
    using IsWow64 = BOOL(HANDLE, BOOL*);
    // If the entry is not found the flag stays FALSE, and LoadAdl then asks for atiadlxx.dll.
    if (auto* isWow64 = reinterpret_cast<IsWow64*>(Platform::GetProcAddress(kernel32, "IsWow64Process"))) {
        isWow64(Platform::GetCurrentProcess(), &wow64);
    }
    Platform::FreeLibrary(kernel32);
    return wow64 != FALSE;
}

void Close(AdlFunctionTable& table)
{
    // The destroy entry is code inside the library, so it has to run before FreeLibrary unmaps it.
    if (auto* destroy = table.Get<Adl::MainControlDestroy>("ADL_Main_Control_Destroy"); destroy && table.library) {
        destroy();
    }
    if (table.library) {
        Platform::FreeLibrary(table.library);
        table.library = nullptr;
    }
}

} // namespace

bool LoadAdl(AdlFunctionTable* table)
{
    const bool wow64 = RunsUnderWow64();
    if (!table) {
        return false;
    }
    if (table->library) {
        Platform::FreeLibrary(table->library);
        table->library = nullptr;
    }
    table->library = Platform::LoadLibrary(wow64 ? "atiadlxy.dll" : "atiadlxx.dll", Platform::LoadScope::SystemFolder);
    if (!table->library) {
        if (const auto reason = Platform::FormatSystemMessage(Platform::GetLastError())) {
            SdkDebugLog("Unable to load atiadlxx.dll! Reason: %s\n", reason->c_str());
        } else {
            SdkDebugLog("Unable to load atiadlxx.dll!\n");
        }
        return false;
    }
    for (std::size_t i = 0; i < kAdlEntryNames.size(); ++i) {
        table->entries[i] = Platform::GetProcAddress(table->library, kAdlEntryNames[i]);
    }
    return true;
}

// The sign is tested before the cast, because -1 as a size_t would ask malloc for an enormous
// block.
void* AdlMemoryAlloc(int size) { return size > 0 ? std::malloc(static_cast<std::size_t>(size)) : nullptr; }

AdlFunctionTable AdlTable()
{
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.table;
}

bool OpenAdl()
{
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (LoadAdl(&shared.table)) {
        return true;
    }
    Close(shared.table);
    return false;
}

void CloseAdl()
{
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    Close(shared.table);
}
