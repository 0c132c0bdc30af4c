// The icon shown for a program file.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Lumira {

// The shell's large icon of the file, else its small one (both the caller's
// to destroy), else the shared standard application icon; never null.
HICON GetFileIcon(std::u16string_view path);

} // namespace Lumira
