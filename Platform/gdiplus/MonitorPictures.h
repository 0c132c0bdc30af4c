// Pictures of the monitors as a person would see them: each monitor's area
// with the other applications' windows of desktop.json (plain frames with
// their titles; taskbars dark) and this process's shown windows above them in
// z-order, with the pixels their painting left and their layered alpha (the
// constant alpha and colour key of SetLayeredWindowAttributes, or the
// per-pixel image of UpdateLayeredWindow). Written as
// <StateRoot()>/desktop/monitor<N>.png, N counting from 1 in source order,
// each replaced atomically, for the start page and scripts to show.
#pragma once

#include "Platform/gdiplus/GdiSurfaces.h"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace Platform {

std::filesystem::path MonitorPicturePath(std::size_t number);

// The picture of monitor `number` (from 1), straight (not premultiplied)
// ARGB; nullopt for a monitor that is not there.
std::optional<GdiPixels> DrawMonitorPicture(std::size_t number);

// Writes monitor `number`'s picture; false for a monitor that is not there or a failed write.
[[nodiscard]] bool WriteMonitorPicture(std::size_t number);
// Writes every monitor's picture; answers how many were written.
std::size_t WriteMonitorPictures();

} // namespace Platform
