/*
 * Creates on disk what the default desktop's processes refer to: icons, a package manifest with
 * its logo, and small program files. Pictures are drawn with cairo, encoded as PNG in memory and,
 * for the icons, wrapped as ICO. All content then goes through Write, which maps the Windows path
 * to a host path before writing. The paths come from the constants in DesktopBuilders.h, which the
 * processes there are built from as well, so both sides stay in step.
 */
#include "Simulators/machine/DesktopFiles.h"

#include "Simulators/machine/DesktopBuilders.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/IcoFile.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Simulators {

namespace {

constexpr int IconSize = 48;

struct Rgb {
    double r, g, b;
};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A rounded tile of the application's colour with its mark: a ring, a
// mountain under a sun, or a sun behind a cloud.
Surface DrawIcon(std::string_view name, int size)
{
    // The unique_ptrs release the cairo objects on every way out. The context is declared second
    // and so goes first.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), &cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), &cairo_destroy);
    const double s = size;
    // A name other than "chrome" and "viewer" gets the weather colours and, below, the weather
    // mark.
    const Rgb tile = name == "chrome" ? Rgb{0.86, 0.27, 0.22} : name == "viewer" ? Rgb{0.13, 0.55, 0.45}
                                                                                : Rgb{0.20, 0.45, 0.85};
    // Lengths are fractions of the size, so one drawing serves 48 and 50 pixels; at 48 the corner
    // radius is 8.64.
    const double r = s * 0.18;
    cairo_new_sub_path(cr.get());
    // Cairo's y axis points down, so growing angles run clockwise. The corners go top right,
    // bottom right, bottom left, top left, and cairo_arc itself draws the straight edge from the
    // previous arc's end.
    cairo_arc(cr.get(), s - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr.get(), s - r, s - r, r, 0, M_PI / 2);
    cairo_arc(cr.get(), r, s - r, r, M_PI / 2, M_PI);
    cairo_arc(cr.get(), r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr.get());
    cairo_set_source_rgb(cr.get(), tile.r, tile.g, tile.b);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    if (name == "chrome") {
        cairo_set_line_width(cr.get(), s * 0.12);
        cairo_arc(cr.get(), s / 2, s / 2, s * 0.28, 0, 2 * M_PI);
        cairo_stroke(cr.get());
        // The stroke above cleared the path, so the dot starts afresh with no line from the ring.
        cairo_arc(cr.get(), s / 2, s / 2, s * 0.1, 0, 2 * M_PI);
        cairo_fill(cr.get());
    } else if (name == "viewer") {
        cairo_move_to(cr.get(), s * 0.15, s * 0.8);
        cairo_line_to(cr.get(), s * 0.42, s * 0.4);
        cairo_line_to(cr.get(), s * 0.6, s * 0.62);
        cairo_line_to(cr.get(), s * 0.7, s * 0.5);
        cairo_line_to(cr.get(), s * 0.85, s * 0.8);
        cairo_close_path(cr.get());
        cairo_fill(cr.get());
        cairo_arc(cr.get(), s * 0.7, s * 0.28, s * 0.09, 0, 2 * M_PI);
        cairo_fill(cr.get());
    } else {
        cairo_set_source_rgb(cr.get(), 1.0, 0.82, 0.2);
        cairo_arc(cr.get(), s * 0.62, s * 0.38, s * 0.18, 0, 2 * M_PI);
        cairo_fill(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        // Both circles go into one path and are filled together. They turn the same way, so under
        // cairo's default winding rule their overlap is filled too. The rectangle below then
        // flattens the cloud's base.
        cairo_arc(cr.get(), s * 0.38, s * 0.62, s * 0.16, 0, 2 * M_PI);
        cairo_arc(cr.get(), s * 0.58, s * 0.6, s * 0.18, 0, 2 * M_PI);
        cairo_fill(cr.get());
        cairo_rectangle(cr.get(), s * 0.22, s * 0.62, s * 0.56, s * 0.16);
        cairo_fill(cr.get());
    }
    cairo_surface_flush(surface.get());
    return surface;
}

// Cairo hands over the PNG in pieces, one call each; `closure` is the vector that Png passes in,
// and the pieces are appended in order.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<std::uint8_t>*>(closure)->insert(static_cast<std::vector<std::uint8_t>*>(closure)->end(),
                                                             data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> Png(cairo_surface_t* surface)
{
    std::vector<std::uint8_t> png;
    // A failed encoding may have left some bytes behind. They are dropped, so that Write gets
    // empty content for the logo and refuses it.
    if (cairo_surface_write_to_png_stream(surface, &AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        png.clear();
    }
    return png;
}

bool Write(const std::string& windowsPath, std::string_view bytes)
{
    const auto path = Platform::MapWindowsPath(windowsPath);
    // The checks run left to right: a path that cannot be mapped or empty content stops here
    // before a folder is created.
    return path && !bytes.empty() && Platform::CreateDirectoryChain(path->parent_path()) &&
           Platform::WriteFileAtomic(*path, bytes);
}

// A view only: the vector must outlive it.
std::string_view Text(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Tied to the constants in DesktopBuilders.h: name, version and architecture recur in
// kPackageRoot, and the Id "App" is the part of kPackagedAumid after the "!". The executable and
// the logo path name files that WriteDefaultDesktopFiles puts into the same folder.
constexpr const char* Manifest = R"xml(<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10">
  <Identity Name="Norvik.Weather" Publisher="CN=Norvik" Version="1.2.0.0" ProcessorArchitecture="x64"/>
  <Properties>
    <DisplayName>Norvik Weather</DisplayName>
    <PublisherDisplayName>Norvik</PublisherDisplayName>
    <Logo>Assets\StoreLogo.png</Logo>
  </Properties>
  <Applications>
    <Application Id="App" Executable="Weather.exe" EntryPoint="Weather.App"/>
  </Applications>
</Package>
)xml";

} // namespace

bool WriteDefaultDesktopFiles()
{
    bool written = true;
    for (const char* name : kIconNames) {
        const Surface icon = DrawIcon(name, IconSize);
        const std::vector<std::uint8_t> ico = Platform::IcoFromPng(Png(icon.get()), IconSize, IconSize);
        // Write stands before `written`, so it still runs after an earlier failure, and one false
        // result is kept to the end.
        written = Write(std::string(kIconFolder) + "\\" + name + ".ico", Text(ico)) && written;
    }
    const Surface logo = DrawIcon("weather", 50);
    // The PNG is a temporary that lives until the end of this statement, long enough for the view
    // on it.
    written = Write(std::string(kPackageRoot) + "\\Assets\\StoreLogo.png", Text(Png(logo.get()))) && written;
    written = Write(std::string(kPackageRoot) + "\\AppxManifest.xml", Manifest) && written;
    // The programs themselves, so a picker or a drop finds them where their processes run from.
    for (const std::string& program : {std::string(kBrowserImage), std::string(kPackageRoot) + "\\Weather.exe"}) {
        // The content must not be empty, since Write refuses that.
        written = Write(program, "MZ") && written;
    }
    return written;
}

} // namespace Simulators
