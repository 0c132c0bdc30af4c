// GDI+ start-up and shut-down: each start hands out a token, and its
// notification hook a second one; both are recorded until shut down.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace Platform::Gdiplus {

using Status = int;
inline constexpr Status Ok = 0;
inline constexpr Status GenericError = 1;
inline constexpr Status InvalidParameter = 2;

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;
    NotificationUnhookProc NotificationUnhook = nullptr;
};

// Version 1 only. With SuppressBackgroundThread the output's hooks must be
// called by the caller (and `output` must be given).
[[nodiscard]] Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// Started tokens not yet shut down, and hook tokens not yet unhooked.
std::size_t LiveStartupTokens();
std::size_t LiveHookTokens();
void ResetGdiplusForTest();

} // namespace Platform::Gdiplus
