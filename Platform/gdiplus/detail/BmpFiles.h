// BMP files on disk for the GDI+ bitmap and LoadImageW: read whole (when of
// a size a picture can have) and decoded by BmpFile.h.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"

#include <cairo.h>

#include <filesystem>
#include <optional>

namespace Platform::GdiDetail {

enum class BmpRead { Ok, Missing, NotBmp, Damaged };

// Whether the file starts as a BMP; false for a missing or unreadable one.
bool IsBmpFile(const std::filesystem::path& path);
// The pixels; `outcome` says why there are none.
std::optional<GdiPixels> ReadBmpFile(const std::filesystem::path& path, BmpRead* outcome);
// A new ARGB32 surface holding the pixels; the caller destroys it. Null when
// Cairo cannot make one.
cairo_surface_t* SurfaceOfPixels(const GdiPixels& pixels);

} // namespace Platform::GdiDetail
