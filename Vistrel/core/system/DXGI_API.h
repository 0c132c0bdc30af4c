// Whether a display output currently shows high-dynamic-range content, asked
// of DXGI through "dxgi.dll".
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Lumira {

class DXGI_API {
public:
    // "dxgi.dll" from the system folder, never along a search path; null when
    // it cannot be loaded. The caller keeps the handle.
    static HMODULE LoadModule();

    // `dxgi` is the loaded "dxgi.dll" (or null); it is not freed here.
    explicit DXGI_API(HMODULE dxgi) : module_(dxgi) {}

    // True when the output whose device name ("\\.\DISPLAY1", compared exactly)
    // uses full-range RGB with the ST 2084 transfer and BT.2020 primaries.
    // False for every failure and when no output matches.
    bool EnumOutputs(std::string_view deviceName) const;

private:
    HMODULE module_;
};

} // namespace Lumira
