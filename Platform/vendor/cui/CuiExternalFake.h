// The stand-in of the Intel common-user-interface object, over the simulated
// machine's Intel adapters (vendor 0x8086 or 0x8088): their outputs' monitors
// are the devices it enumerates, each monitor's EDID its EDID blocks, its
// controls the MCCS answers, and every I2C transfer goes to the machine's
// DDC/CI bus. The graphics driver's own state (gamma ramps, colour-space and
// colour blocks, 3D tables, the view) is kept here per monitor id. Every call
// is logged; any method can be made to answer an HRESULT of the test's choice.
#pragma once

#include "Platform/core/WinTypes.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Cui {

// The class id the stand-in registers under "IgfxExt.CUIExternal".
inline constexpr GUID CLSID_CUIExternal{0x3B7A1C62, 0x55D0, 0x4E1B, {0x9A, 0x61, 0x0C, 0x2E, 0x7F, 0x48, 0xB3, 0x1D}};

struct CuiInstallOptions {
    bool offersInterface = true; // false: the object answers only IUnknown
};

// Registers the class in the COM class registry (again after its reset).
void InstallCuiExternal(CuiInstallOptions options = {});

struct CuiCall {
    int position = 0;
    std::string method;
    GUID kind{};              // data kind, where the method takes one
    std::vector<DWORD> args;  // the scalar arguments in order
    std::vector<BYTE> block;  // the block (or header) as the caller passed it
    std::vector<BYTE> data;   // the data buffer of positions 45 and 46, 25 and 26
    std::string text;         // the adapter name of positions 3 and 12
};

std::vector<CuiCall> CuiCallLog();
// The logged calls of one position (and data kind, when given).
std::vector<CuiCall> CuiCallsOf(int position, std::optional<GUID> kind = std::nullopt);
void ClearCuiCallLog();

// Method `position` (for 43 to 46 only with data kind `kind`, when given)
// answers `result` and does nothing else, for the next `times` calls (every
// call when -1); nullopt restores it.
void SetCuiAnswer(int position, std::optional<HRESULT> result, std::optional<GUID> kind = std::nullopt,
                  int times = -1);
// The error out-parameter every successful call reports (0 normally).
void SetCuiErrorCode(DWORD error);

// The monitor id of the index-th monitor of a source, or 0 when it is not on an Intel adapter.
DWORD CuiMonitorId(const std::string& source, std::size_t index);

// Scripted answers of the next supported-code requests, one each, in order;
// after them the monitor's capability string answers again. `count` is what
// the answer reports (the codes' number when not given).
struct CuiCodeAnswer {
    std::vector<DWORD> codes;
    DWORD error = 0;
    std::optional<DWORD> count{};
};
void SetCuiCodeAnswers(std::vector<CuiCodeAnswer> answers);
// The count reported for the possible values of a code (the capability string's otherwise).
void SetCuiValueCount(std::optional<DWORD> count);

// The current view: mode, and the displays' ids and sizes.
struct CuiView {
    DWORD mode = 5;
    DWORD firstId = 0, secondId = 0;
    DWORD firstWidth = 1920, firstHeight = 1080, secondWidth = 1920, secondHeight = 1080;
};
void SetCuiView(CuiView view);
// The 132-byte view block last read or written.
std::vector<BYTE> CuiViewBlock();
// Entries {kind, value 1, value 2} of the configuration list; `count` as reported.
void SetCuiConfigList(std::vector<std::array<DWORD, 3>> entries, std::optional<DWORD> count = std::nullopt);
// The value EnumDeviceStatus reports with a monitor's id (1 otherwise).
void SetCuiDeviceStatus(DWORD monitorId, DWORD value);

// The graphics driver's per-monitor state.
std::vector<BYTE> CuiGammaRamp(DWORD monitorId);
std::vector<BYTE> CuiCscBlock(DWORD monitorId);
std::vector<BYTE> CuiColorBlock(DWORD monitorId);
void SetCuiColorBlock(DWORD monitorId, std::vector<BYTE> block);
// The last table written of a 3D LUT kind, empty when none.
std::vector<BYTE> CuiLutTable(const GUID& kind);
// The LUT size a software-table read reports in its header.
void SetCuiReportedLutSize(DWORD size);
// MCCS handles open now.
std::size_t CuiOpenMccsHandles();

void ResetCuiExternalForTest();

} // namespace Platform::Cui
