// One registry value as it is stored and as it is read back: its name, its
// type (REG_SZ, REG_DWORD, ...) and its exact bytes.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <vector>

namespace Platform {

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

} // namespace Platform
