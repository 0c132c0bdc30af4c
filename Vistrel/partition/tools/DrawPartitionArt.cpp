// draw_partition_art: draws the layout menu's pictures at build time, so the
// source tree carries no binary art.
//   draw_partition_art <folder>
// Writes one "deskpart_*.ico" per picture name of the layout table (an ICO
// holding one 32 x 32 PNG: a screen with the layout's cells as light
// rectangles, highlighted in the "on" pictures), "deskpart_titlemenu_old.ico"
// (the menu's window icon), "check4.png" (the mark of the current layout) and
// the snap toolbar's 200 % art: "dp_background_200.png" and each button's
// "_off_200.png", "_over_200.png" and "_down_200.png".
#include "Vistrel/partition/layout/BuiltInLayouts.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/PartitionLayoutIcons.h"

#include "Platform/gdiplus/IcoFile.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Lumira::DPRect;
using Lumira::DPRects;

// The drawing code below uses fixed coordinates chosen for a 32 pixel canvas, so changing this
// enlarges or crops the canvas without scaling the picture. CheckSize has the same bond with the
// points in DrawCheck.
constexpr int IconSize = 32;
constexpr int CheckSize = 16;

struct Rgb {
    double r, g, b;
};

// Cairo channels run from 0 to 1, not 0 to 255. The Off and On pairs are the fill and edge of a
// cell; Frame also colours the marks in "off" pictures.
constexpr Rgb Frame{0.31, 0.31, 0.31};
constexpr Rgb OffFill{0.91, 0.91, 0.91};
constexpr Rgb OffEdge{0.63, 0.63, 0.63};
constexpr Rgb OnFill{0.61, 0.80, 0.94};
constexpr Rgb OnEdge{0.12, 0.47, 0.78};

void SetColour(cairo_t* cr, Rgb colour) { cairo_set_source_rgb(cr, colour.r, colour.g, colour.b); }

// Cairo's write callback: the PNG may arrive in several pieces, so each one is appended behind the
// last. The closure must be the byte vector that WriteIco passes, since the cast cannot check it.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Appends the lowest byte first whatever the host's byte order: 54 in 4 bytes becomes 36 00 00 00
// in hex. At most 4 bytes may be asked for, because a 32-bit value cannot be shifted by 32 or
// more.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also lands here: it sets the stream's fail state, and the write then does
    // nothing.
    if (!out) {
        std::cerr << "draw_partition_art: cannot write " << file << std::endl;
        return false;
    }
    return true;
}

// One PNG image in an ICO container.
bool WriteIco(cairo_surface_t* surface, const std::filesystem::path& file)
{
    std::vector<unsigned char> png;
    // A surface that could not be created carries its error along, and drawing on it has no
    // effect, so this status also reports a failed creation.
    if (cairo_surface_write_to_png_stream(surface, &AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    return WriteBytes(file, Platform::IcoFromPng(png, cairo_image_surface_get_width(surface),
                                                 cairo_image_surface_get_height(surface)));
}

// The screen's inside, in pixels: a frame with a stand below.
constexpr double ScreenLeft = 2, ScreenTop = 4, ScreenRight = 30, ScreenBottom = 25;

void DrawScreen(cairo_t* cr)
{
    SetColour(cr, Frame);
    // The rectangle lies 1.5 outside the screen's inside, so the 1 pixel line is centred on half
    // coordinates and stays sharp. On the left it is centred on 0.5 and covers pixel column 0,
    // which leaves column 1 empty before the cells begin at 2.
    cairo_rectangle(cr, ScreenLeft - 1.5, ScreenTop - 1.5, ScreenRight - ScreenLeft + 3, ScreenBottom - ScreenTop + 3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, 13, ScreenBottom + 2, 6, 2);
    cairo_rectangle(cr, 10, ScreenBottom + 4, 12, 1.5);
    cairo_fill(cr);
}

// Cells are fractions of the screen's inside, which is 28 x 21 pixels. Each outline is pulled in
// by half a pixel so that its line stays within the cell: a cell from 0 to 0.5 across gives x =
// 2.5 and w = 13, and its line covers 2 to 16. The neighbour's line then starts at 16, beside it
// and not on top of it.
void DrawCells(cairo_t* cr, const DPRects& cells, bool on)
{
    const double width = ScreenRight - ScreenLeft;
    const double height = ScreenBottom - ScreenTop;
    for (const DPRect& cell : cells) {
        const double x = ScreenLeft + cell.left * width + 0.5;
        const double y = ScreenTop + cell.top * height + 0.5;
        const double w = (cell.right - cell.left) * width - 1;
        const double h = (cell.bottom - cell.top) * height - 1;
        cairo_rectangle(cr, x, y, w, h);
        SetColour(cr, on ? OnFill : OffFill);
        // Preserving the path lets the stroke reuse it. The edge goes on after the fill, which
        // would otherwise cover its inner half, and the stroke clears the path for the next cell.
        cairo_fill_preserve(cr);
        SetColour(cr, on ? OnEdge : OffEdge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

// Layouts without built-in cells: the user's grid, its templates and the factory default.
DPRects CellsOf(std::int32_t type)
{
    DPRects cells;
    // The built-in table has the first say; the lists below serve only the types it turns down.
    if (Lumira::BuiltInLayouts::GetFullLayoutRects(type, cells)) {
        return cells;
    }
    switch (type) {
    case Lumira::LayoutTypes::CustomGrid:
        // Like the templates below, these cells split the whole 0 to 1 square without gaps or
        // overlaps.
        return {{0, 0, 0.6f, 1}, {0.6f, 0, 1, 0.4f}, {0.6f, 0.4f, 1, 1}};
    case Lumira::LayoutTypes::Template1:
        return {{0, 0, 0.7f, 1}, {0.7f, 0, 1, 1}};
    case Lumira::LayoutTypes::Template2:
        return {{0, 0, 1, 0.3f}, {0, 0.3f, 0.5f, 1}, {0.5f, 0.3f, 1, 1}};
    case Lumira::LayoutTypes::Template3:
        return {{0, 0, 0.3f, 0.5f}, {0, 0.5f, 0.3f, 1}, {0.3f, 0, 1, 0.6f}, {0.3f, 0.6f, 1, 1}};
    default:
        // A type not named above still gets a picture, with one cell filling the screen.
        return {{0, 0, 1, 1}};
    }
}

// The templates carry their number as dots, the factory default a reset mark.
void DrawMarks(cairo_t* cr, std::int32_t type, bool on)
{
    SetColour(cr, on ? OnEdge : Frame);
    if (type >= Lumira::LayoutTypes::Template1 && type <= Lumira::LayoutTypes::Template3) {
        // Relies on the three template values being consecutive. Template1 gets one dot at x = 30,
        // Template3 gets dots at 30, 27 and 24. The third ends at 22.8, just clear of the stand's
        // foot, which reaches to 22; a fourth would run into it.
        for (int dot = 0; dot <= type - Lumira::LayoutTypes::Template1; ++dot) {
            cairo_arc(cr, 30 - dot * 3, 29.5, 1.2, 0, 6.2832);
            cairo_fill(cr);
        }
    } else if (type == Lumira::LayoutTypes::DefaultGrid) {
        cairo_set_line_width(cr, 2);
        // An open ring around the middle of the screen's inside. Angles are in radians and grow
        // clockwise, as y points down, so the gap is on the right and the triangle below sits at
        // the ring's upper end.
        cairo_arc(cr, 16, 14.5, 5, 0.6, 5.6);
        cairo_stroke(cr);
        cairo_move_to(cr, 21.5, 8.5);
        cairo_line_to(cr, 21.5, 13);
        cairo_line_to(cr, 17, 13);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

bool DrawLayoutIcon(const std::filesystem::path& file, std::int32_t type, bool on)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, IconSize, IconSize);
    cairo_t* cr = cairo_create(surface);
    // Later steps paint over earlier ones, so the marks must come last to stay visible on the
    // cells. What none of them touches stays transparent, as a new ARGB32 surface starts out
    // clear.
    DrawScreen(cr);
    DrawCells(cr, CellsOf(type), on);
    DrawMarks(cr, type, on);
    // The context only holds a reference to the surface, so it can go first; the surface itself
    // must live until its pixels are written.
    cairo_destroy(cr);
    const bool written = WriteIco(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

// A window with a title bar that holds a small grid: the partition window's icon.
bool DrawWindowIcon(const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, IconSize, IconSize);
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, OffFill);
    cairo_rectangle(cr, 2, 4, 28, 24);
    cairo_fill(cr);
    SetColour(cr, OnEdge);
    cairo_rectangle(cr, 2, 4, 28, 6);
    cairo_fill(cr);
    // Drawn after the fill and title bar so that the border lies over both. Its line covers the
    // outermost pixel of the 28 x 24 window, and the width set here also serves the small cells
    // below.
    SetColour(cr, Frame);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 2.5, 4.5, 27, 23);
    cairo_stroke(cr);
    for (const auto& [x, y] : {std::pair{8.5, 14.5}, std::pair{17.5, 14.5}, std::pair{8.5, 21.0}, std::pair{17.5, 21.0}}) {
        cairo_rectangle(cr, x, y, 7, 5);
        SetColour(cr, OnFill);
        cairo_fill_preserve(cr);
        SetColour(cr, OnEdge);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    const bool written = WriteIco(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

// Writes a bare PNG, without the ICO container of the other icons.
bool DrawCheck(const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, CheckSize, CheckSize);
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, OnEdge);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 3, 8.5);
    cairo_line_to(cr, 6.5, 12);
    cairo_line_to(cr, 13, 4);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // Cairo takes a char file name, which c_str() yields only where native paths are made of char,
    // so the tool has to be built on such a platform.
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// The snap toolbar at 200 %: a 428 x 80 panel and 60 x 60 buttons. Buttons
// are opaque, since the toolbar draws each look over the one before.
constexpr int ToolbarWidth = 428;
constexpr int ToolbarHeight = 80;
// The glyph functions place their points for this size and do not scale with it.
constexpr int ButtonSize = 60;

constexpr Rgb PanelFill{0.16, 0.16, 0.17};
constexpr Rgb PanelEdge{0.38, 0.38, 0.40};
constexpr Rgb Glyph{0.96, 0.96, 0.96};

// Leaves a closed path for the caller to fill or stroke. Only the corners are given, clockwise
// from the top right: cairo joins each arc to the one before with a straight line, and closing the
// path adds the top edge. For a button, the first arc's centre is (51, 9). The radius must not
// exceed half the shorter side.
void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // Without this, a current point left by earlier drawing would be joined to the first arc by a
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -1.5708, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, 1.5708);
    cairo_arc(cr, x + radius, y + height - radius, radius, 1.5708, 3.1416);
    cairo_arc(cr, x + radius, y + radius, radius, 3.1416, 4.7124);
    cairo_close_path(cr);
}

bool DrawToolbarBackground(const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ToolbarWidth, ToolbarHeight);
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, PanelFill);
    cairo_paint(cr);
    SetColour(cr, PanelEdge);
    cairo_set_line_width(cr, 2);
    // A 2 pixel line centred 1 pixel inside covers exactly the outer two pixels, so none of it is
    // cut off.
    cairo_rectangle(cr, 1, 1, ToolbarWidth - 2, ToolbarHeight - 2);
    cairo_stroke(cr);
    // Save stands apart from the editing buttons.
    cairo_move_to(cr, 108, 17);
    cairo_line_to(cr, 108, 77);
    cairo_stroke(cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Like the other glyph functions, this relies on DrawToolbarButton having set the colour, the line
// width of 3 and the round caps and joins. It ends with an empty path.
void DrawSaveGlyph(cairo_t* cr)
{
    cairo_rectangle(cr, 16, 16, 28, 28);
    cairo_stroke(cr);
    cairo_rectangle(cr, 22, 16, 14, 9);
    cairo_fill(cr);
    cairo_rectangle(cr, 21, 32, 18, 12);
    cairo_stroke(cr);
}

void DrawUndoGlyph(cairo_t* cr)
{
    // The end angle passes the full turn of about 6.28, so the arc runs over the top and stops at
    // the lower right. Its start, near (22, 29), is where the arrowhead is placed.
    cairo_arc(cr, 32, 34, 11, 3.6, 7.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 14, 24);
    cairo_line_to(cr, 24, 20);
    cairo_line_to(cr, 22, 31);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void DrawRemoveGlyph(cairo_t* cr)
{
    cairo_move_to(cr, 17, 20);
    cairo_line_to(cr, 43, 20);
    // Moving without drawing starts a separate piece of the same path, so one stroke draws both
    // the lid and its handle.
    cairo_move_to(cr, 26, 20);
    cairo_line_to(cr, 26, 16);
    cairo_line_to(cr, 34, 16);
    cairo_line_to(cr, 34, 20);
    cairo_stroke(cr);
    cairo_move_to(cr, 20, 24);
    cairo_line_to(cr, 22, 45);
    cairo_line_to(cr, 38, 45);
    cairo_line_to(cr, 40, 24);
    cairo_stroke(cr);
    // The three bars are gathered into one path and stroked together after the loop.
    for (const double x : {26.0, 30.0, 34.0}) {
        cairo_move_to(cr, x, 28);
        cairo_line_to(cr, x, 41);
    }
    cairo_stroke(cr);
}

void DrawExitGlyph(cairo_t* cr)
{
    cairo_move_to(cr, 19, 19);
    cairo_line_to(cr, 41, 41);
    cairo_move_to(cr, 41, 19);
    cairo_line_to(cr, 19, 41);
    cairo_stroke(cr);
}

void DrawEraseAllGlyph(cairo_t* cr)
{
    cairo_rectangle(cr, 15, 17, 30, 24);
    cairo_stroke(cr);
    cairo_move_to(cr, 30, 17);
    cairo_line_to(cr, 30, 41);
    cairo_move_to(cr, 15, 29);
    cairo_line_to(cr, 45, 29);
    cairo_stroke(cr);
    // The cross is centred on (41, 43), over the lower right corner of the four-cell grid.
    cairo_move_to(cr, 36, 38);
    cairo_line_to(cr, 46, 48);
    cairo_move_to(cr, 46, 38);
    cairo_line_to(cr, 36, 48);
    cairo_stroke(cr);
}

struct ToolbarButtonArt {
    const char* base;
    void (*glyph)(cairo_t*);
};

// Each row yields one file per entry of ButtonLooks, named base plus suffix, such as
// "dp_btn_undo_over_200.png". A new row needs no other change here.
constexpr ToolbarButtonArt ToolbarButtons[] = {
    {"dp_btn_remove", DrawRemoveGlyph}, {"dp_btn_undo", DrawUndoGlyph},         {"dp_btn_save", DrawSaveGlyph},
    {"dp_btn_exit", DrawExitGlyph},     {"dp_btn_eraseall", DrawEraseAllGlyph},
};

// A look changes only the button's fill; the glyph is drawn alike in each.
struct ButtonLook {
    const char* suffix;
    Rgb fill;
};

constexpr ButtonLook ButtonLooks[] = {
    {"_off_200.png", {0.27, 0.27, 0.29}},
    {"_over_200.png", {0.0, 0.52, 0.76}},
    {"_down_200.png", {0.0, 0.32, 0.47}},
};

bool DrawToolbarButton(const std::filesystem::path& file, const ToolbarButtonArt& art, const ButtonLook& look)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ButtonSize, ButtonSize);
    cairo_t* cr = cairo_create(surface);
    // Fills the corners outside the rounded shape with the panel's own colour, which keeps the
    // image opaque and lets it blend into the background picture.
    SetColour(cr, PanelFill);
    cairo_paint(cr);
    RoundedRectangle(cr, 1, 1, ButtonSize - 2, ButtonSize - 2, 8);
    SetColour(cr, look.fill);
    cairo_fill(cr);
    SetColour(cr, Glyph);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    art.glyph(cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// A 24-bit bottom-up BMP of the surface's pixels (the surface is opaque).
bool WriteBmp(cairo_surface_t* surface, const std::filesystem::path& file)
{
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // BMP rows are padded to a multiple of 4 bytes. For a width of 270, 810 + 3 = 813 is rounded
    // down to 812, which means 2 bytes of padding.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<unsigned char> bytes{'B', 'M'};
    // From here the fields must keep their order and sizes: a 14 byte file header, "BM" included,
    // then a 40 byte info header. For the 270 x 158 picture the file size is 54 + 128296 = 128350.
    PutLe(bytes, 14 + 40 + pixelBytes, 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, 14 + 40, 4);
    PutLe(bytes, 40, 4);
    PutLe(bytes, static_cast<std::uint32_t>(width), 4);
    // A positive height declares the rows bottom-up, which the loop below must match.
    PutLe(bytes, static_cast<std::uint32_t>(height), 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, 24, 2);
    PutLe(bytes, 0, 4);
    PutLe(bytes, pixelBytes, 4);
    // The resolution in pixels per metre, across and then down; 2835 is about 72 per inch.
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        // The stride counts bytes and may be larger than the row's pixels need, so rows are found
        // through it and not through the width.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Each pixel is a 32-bit word with red above green above blue. The mask drops the top
            // byte, and writing the lowest byte first gives the blue, green, red order of a BMP:
            // 0xE0E3E8 becomes E8 E3 E0. The surface must therefore be RGB24 or ARGB32.
            PutLe(bytes, row[x] & 0xFFFFFF, 3);
        }
        bytes.resize(bytes.size() + (rowBytes - static_cast<std::uint32_t>(width) * 3), 0);
    }
    return WriteBytes(file, bytes);
}

// The send-to panel's screen picture when the plug-in gives no look of its own.
bool DrawPopupBackground(const std::filesystem::path& file)
{
    constexpr int Width = 270;
    constexpr int Height = 158;
    // Light, so that the screen's name (near black) reads on it.
    constexpr Rgb Fill{0.88, 0.89, 0.91};
    constexpr Rgb Edge{0.55, 0.56, 0.60};
    // RGB24 has no alpha, which suits WriteBmp, as it drops the top byte.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, Fill);
    cairo_paint(cr);
    SetColour(cr, Edge);
    cairo_set_line_width(cr, 4);
    // The 4 pixel line covers 4 to 8 from each side, so a strip of the fill remains around it.
    cairo_rectangle(cr, 6, 6, Width - 12, Height - 12);
    cairo_stroke(cr);
    cairo_destroy(cr);
    const bool written = WriteBmp(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

bool DrawToolbarArt(const std::filesystem::path& folder)
{
    bool ok = DrawToolbarBackground(folder / "dp_background_200.png");
    for (const ToolbarButtonArt& art : ToolbarButtons) {
        for (const ButtonLook& look : ButtonLooks) {
            // The call stands before "&& ok" so that it runs even after an earlier failure; the
            // other order would skip the remaining pictures. The same holds in main.
            ok = DrawToolbarButton(folder / (std::string(art.base) + look.suffix), art, look) && ok;
        }
    }
    return ok;
}

} // namespace

// Returns 2 for wrong usage, 1 if at least one picture could not be written and 0 otherwise, so a
// build step can tell the cases apart.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: draw_partition_art <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // Taking an error code keeps this from throwing. The code is not read: if the folder is
    // missing afterwards, the writes into it fail and lead to the exit code 1.
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    // Holds views, not copies, so the table's names must outlive it. When rows share a picture
    // name, the first one decides which layout is drawn.
    std::set<std::string_view> drawn;
    for (const Lumira::LayoutIconEntry& row : Lumira::PartitionLayoutIcons) {
        // A name given twice (on and off alike) is drawn once, as "off".
        if (drawn.insert(row.offIcon).second) {
            ok = DrawLayoutIcon(folder / std::string(row.offIcon), row.layout, false) && ok;
        }
        if (drawn.insert(row.onIcon).second) {
            ok = DrawLayoutIcon(folder / std::string(row.onIcon), row.layout, true) && ok;
        }
    }
    ok = DrawWindowIcon(folder / "deskpart_titlemenu_old.ico") && ok;
    ok = DrawToolbarArt(folder) && ok;
    ok = DrawPopupBackground(folder / "deskpart_popup_off.bmp") && ok;
    ok = DrawCheck(folder / "check4.png") && ok;
    return ok ? 0 : 1;
}
