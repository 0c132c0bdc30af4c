// ShellExecuteW: recorded, never launches anything.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct ShellExecution {
    std::string verb;
    std::string file;
    std::string parameters;
};

// Always a value above 32 (success).
HINSTANCE ShellExecute(HWND hwnd, std::string_view verb, std::string_view file, std::string_view parameters,
                       int show);
std::vector<ShellExecution> ShellExecutions();
void ResetShellExecutionsForTest();

} // namespace Platform
