// The AMD display library as the AMD drivers reach it: one process-wide table
// of the library handle and its entries, resolved by name when the library is
// loaded, and the allocator the library hands its answers out with.
#pragma once

#include "Platform/modules/ModuleLoader.h"
#include "Platform/vendor/adl/Adl.h"

#include <array>
#include <string_view>

struct AdlFunctionTable {
    HMODULE library = nullptr;
    std::array<Platform::FARPROC, kAdlEntryNames.size()> entries{};

    // The entry of that name in its calling form; null when the library lacks it.
    template <class Function>
    Function* Get(std::string_view name) const
    {
        for (std::size_t i = 0; i < kAdlEntryNames.size(); ++i) {
            if (kAdlEntryNames[i] == name) {
                return reinterpret_cast<Function*>(entries[i]);
            }
        }
        return nullptr;
    }
};

// Loads "atiadlxx.dll" ("atiadlxy.dll" for a 32-bit process on a 64-bit
// system) into the table and resolves every entry; an entry the library lacks
// stays null. False without a table or when the library does not load (the
// reason is logged).
bool LoadAdl(AdlFunctionTable* table);

// The library's allocator: the C heap; answers are released with std::free.
void* AdlMemoryAlloc(int size);

// The process-wide table, as a copy taken under its lock.
AdlFunctionTable AdlTable();
// Loads the process-wide table (again).
bool OpenAdl();
// Destroys the library's context when it can, frees the library, clears the handle.
void CloseAdl();
