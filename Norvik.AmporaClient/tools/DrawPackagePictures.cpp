// draw_package_pictures: draws the pictures the application's markup names
// into the package content folder at build time, so the package carries no
// binary files in the source tree.
//   draw_package_pictures <package folder>
// Writes Assets/SplashScreen.png (light on the accent colour) and
// Assets/contrast-white/SplashScreen.scale-150.png (dark on white).
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

struct Rgb {
    double r, g, b;
};

// A battery outline with its charge bar and a leaf-shaped notch: the
// application's mark, at any size.
bool DrawSplash(const std::filesystem::path& file, int width, int height, Rgb background, Rgb ink)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, background.r, background.g, background.b);
    cairo_paint(cr);

    const double unit = height / 10.0;
    const double bodyW = unit * 5.2, bodyH = unit * 2.8;
    const double x = (width - bodyW) / 2.0 - unit * 0.2, y = (height - bodyH) / 2.0;
    const double radius = unit * 0.45;
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    cairo_set_line_width(cr, unit * 0.32);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + bodyW - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + bodyW - radius, y + bodyH - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + bodyH - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_stroke(cr);
    // The terminal.
    cairo_rectangle(cr, x + bodyW + unit * 0.16, y + bodyH * 0.32, unit * 0.45, bodyH * 0.36);
    cairo_fill(cr);
    // The charge: four fifths full.
    const double inset = unit * 0.42;
    cairo_rectangle(cr, x + inset, y + inset, (bodyW - 2 * inset) * 0.8, bodyH - 2 * inset);
    cairo_fill(cr);

    cairo_destroy(cr);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written)
        std::cerr << "draw_package_pictures: cannot write " << file << std::endl;
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: draw_package_pictures <package folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path package = argv[1];
    const Rgb accent{0.0, 0.404, 0.753}, white{1, 1, 1}, nearBlack{0.1, 0.1, 0.1};
    // The system splash's size (620 x 300) and its 150 % form.
    bool ok = DrawSplash(package / "Assets" / "SplashScreen.png", 620, 300, accent, white);
    ok = DrawSplash(package / "Assets" / "contrast-white" / "SplashScreen.scale-150.png", 930, 450, white, nearBlack) && ok;
    return ok ? 0 : 1;
}
