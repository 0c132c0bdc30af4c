// The display-service client for Vistrel (PluginIds::DisplayService). Every call blocks for
// its pipe round trips and reports failure only by its result; outputs keep
// their values on failure. Window operations run on this desktop when the
// service's helper window is missing.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowPosition.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Lumira {

class ILumiraService {
public:
    virtual ~ILumiraService() = default;

    // Three texts of up to 299, 99 and 99 bytes; longer ones are cut.
    virtual bool SendTexts3(std::string_view first, std::string_view second, std::string_view third) = 0;
    // At most 199 bytes; longer ones are cut.
    virtual bool SendCommandText(std::string_view text) = 0;
    // Has the service write a text value; `key` is "HKLM\" and the
    // application's machine key or one below it.
    virtual bool WriteMachineRegistryString(std::string_view key, std::string_view name, std::string_view value) = 0;
    virtual bool GetAsyncKeyState(std::int32_t virtualKey, std::int16_t& state) = 0;
    virtual bool HitTestCursor(HWND window, std::uint32_t& result) = 0;
    virtual bool HitTestPoint(HWND window, std::int32_t x, std::int32_t y, std::uint32_t& result) = 0;
    virtual bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) = 0;
    virtual bool SetWindowPlacement(HWND window, const WINDOWPLACEMENT& placement) = 0;
    virtual bool RestoreWindow(HWND window) = 0;
    virtual bool SetTopMost(HWND window, bool topMost) = 0;
    virtual bool ShowWindow(HWND window, int command) = 0;
    // Requests of the second session pipe, which this product does not name:
    // they fail after their tries.
    virtual bool SendValues15(std::uint32_t first, std::uint32_t second) = 0;
    virtual bool QueryPair25(std::uint32_t& first, std::uint32_t& second) = 0;
    virtual bool SendValue16(std::int16_t value) = 0;
    virtual bool SendValue17(std::uint32_t value) = 0;
    virtual bool SendRequest18() = 0;
    virtual bool SendValues19(std::uint32_t first, std::uint32_t second, std::uint32_t third) = 0;
    // Hands the scaler-input helper up to eight rectangles; the rest are dropped.
    virtual bool SendScalerRects(std::span<const RECT> rects) = 0;
    virtual bool RestartInputDevices(std::int32_t keyboard, std::int32_t mouse) = 0;
    // Asked once per process.
    virtual bool IsServiceInstalled() = 0;
    virtual bool IsHelperWindowPresent() = 0;
    // At most 199 UTF-16 units; longer texts are cut.
    virtual bool genCertificate(std::string_view text) = 0;
    virtual bool SendFlag13(bool flag) = 0;
    virtual bool SendFlag14(bool flag) = 0;
    virtual bool SendFlag20(bool flag) = 0;
    virtual bool SendFlag21(bool flag) = 0;
    virtual bool SendFlag22(bool flag) = 0;
    virtual bool SendFlag23(bool flag) = 0;
    virtual bool SendFlag24(bool flag) = 0;
    virtual bool SendRect26(std::uint32_t value, const RECT& rect) = 0;
    virtual bool SendRect27(const RECT& rect) = 0;
    virtual bool SendValues28(std::uint32_t first, std::uint32_t second, std::uint32_t third, std::uint32_t fourth,
                              std::uint32_t fifth) = 0;
    virtual bool SendValues29(std::uint32_t first, std::uint32_t second) = 0;
    virtual bool SendValues30(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                              std::uint32_t fourth) = 0;
    virtual bool SendFlag31(bool flag) = 0;
};

} // namespace Lumira
