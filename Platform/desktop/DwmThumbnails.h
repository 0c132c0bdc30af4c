// DWM thumbnails, recorded: a relation between a destination window of this
// process and a source window (any application's), its properties as last
// updated, and the source's size from its window rectangle. Nothing is drawn.
// A thumbnail whose destination is gone is gone with it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <vector>

using HTHUMBNAIL = struct HTHUMBNAIL__*;

inline constexpr DWORD DWM_TNP_RECTDESTINATION = 0x00000001;
inline constexpr DWORD DWM_TNP_RECTSOURCE = 0x00000002;
inline constexpr DWORD DWM_TNP_OPACITY = 0x00000004;
inline constexpr DWORD DWM_TNP_VISIBLE = 0x00000008;
inline constexpr DWORD DWM_TNP_SOURCECLIENTAREAONLY = 0x00000010;

struct DWM_THUMBNAIL_PROPERTIES {
    DWORD dwFlags = 0;
    RECT rcDestination;
    RECT rcSource;
    BYTE opacity = 255;
    BOOL fVisible = FALSE;
    BOOL fSourceClientAreaOnly = FALSE;
};

namespace Platform {

// E_INVALIDARG for a null `thumbnail`, a destination that is not a top-level
// window of this process, a source that is gone, or the two being the same.
[[nodiscard]] HRESULT DwmRegisterThumbnail(HWND destination, HWND source, HTHUMBNAIL* thumbnail);
// E_INVALIDARG for an unknown thumbnail.
HRESULT DwmUnregisterThumbnail(HTHUMBNAIL thumbnail);
// Takes the fields `dwFlags` names; E_INVALIDARG for an unknown thumbnail or
// a null record.
HRESULT DwmUpdateThumbnailProperties(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties);
// The source's window size; E_INVALIDARG for an unknown thumbnail, a source
// that is gone or a null size.
[[nodiscard]] HRESULT DwmQueryThumbnailSourceSize(HTHUMBNAIL thumbnail, SIZE* size);

struct DwmThumbnailRecord {
    HTHUMBNAIL thumbnail = nullptr;
    HWND destination = nullptr;
    HWND source = nullptr;
    DWM_THUMBNAIL_PROPERTIES properties; // what the updates gave, merged; dwFlags their union
    int updates = 0;
};
// Registered and not yet unregistered, oldest first.
std::vector<DwmThumbnailRecord> RegisteredThumbnails();
std::optional<DwmThumbnailRecord> ThumbnailRecord(HTHUMBNAIL thumbnail);

} // namespace Platform
