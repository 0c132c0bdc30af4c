// draw_package_pictures: draws the pictures the application's markup names
// into the package content folder at build time, so the package carries no
// binary files in the source tree.
//   draw_package_pictures <package folder>
// Writes Assets/SplashScreen.png (light on the accent colour),
// Assets/contrast-white/SplashScreen.scale-150.png (dark on white) and the
// menu's line icons under Image/, white and black, on a transparent ground.
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Each part runs from 0 to 1, the range cairo takes, not 0 to 255.
struct Rgb {
    double r, g, b;
};

// The error from creating the folder is dropped on purpose of order: if the folder is really
// absent, the write below fails and is reported. Drawing errors surface here too, because cairo
// keeps a failed status in the surface and returns it on writing. The surface stays the caller's
// to destroy.
bool WritePng(cairo_surface_t* surface, const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!written)
        std::cerr << "draw_package_pictures: cannot write " << file << std::endl;
    return written;
}

// A battery outline with its charge bar and a leaf-shaped notch: the
// application's mark, at any size.
bool DrawSplash(const std::filesystem::path& file, int width, int height, Rgb background, Rgb ink)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, background.r, background.g, background.b);
    cairo_paint(cr);

    // All measures derive from a tenth of the height, so the mark keeps its proportions at any
    // size. At 620 x 300 the unit is 30, the body 156 x 84, and its corner lies at x = 232 - 6 =
    // 226 and y = 108.
    const double unit = height / 10.0;
    const double bodyW = unit * 5.2, bodyH = unit * 2.8;
    // The body sits 0.2 units left of centre to offset part of the terminal, which reaches 0.61
    // units past its right edge.
    const double x = (width - bodyW) / 2.0 - unit * 0.2, y = (height - bodyH) / 2.0;
    const double radius = unit * 0.45;
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    // A stroke lies half on each side of its path, so 0.16 units fall outside the body. The
    // terminal starts at just that distance and so touches the outline without a gap.
    cairo_set_line_width(cr, unit * 0.32);
    // Starts without a current point, so no stray line leads into the first arc. Each later arc is
    // joined to the one before by a straight line, which draws the sides. Angles grow clockwise
    // because y points down, hence the order top right, bottom right, bottom left, top left.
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

    // Destroying the context leaves the surface alive, since the function still holds its own
    // reference until the picture is written.
    cairo_destroy(cr);
    const bool written = WritePng(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

// A new value needs a case in DrawIconShape. The switch there has no default, so a value without a
// case would be written as an empty transparent picture and still count as a success.
enum class Icon { BatteryStatus, ChargeManager, SystemControls, About, Help, Settings, Back,
                  Veyra, Cool, Quiet, Performance, Info, Close, Notice, Warning };

// The icons are drawn on a 24-unit grid, twice the size the menu shows them.
constexpr int kIconPixels = 48;
// Dividing by 24.0 keeps the scale a floating-point number; at 48 pixels it is 2.
constexpr double kIconScale = kIconPixels / 24.0;

// The terminal adds 2 units to the width and covers the middle 40 % of the height: for y = 7.5 and
// h = 9 it runs from 10.2 to 13.8. Stroke and fill both clear the path, so the caller starts its
// next shape afresh.
void BatteryOutline(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + w, y + h * 0.3, 2, h * 0.4);
    cairo_fill(cr);
}

// Expects the caller to have set scale, colour, line width and round caps. Every shape must end in
// a stroke or fill, which empties the path; a path left open would be joined to whatever is drawn
// next.
void DrawIconShape(cairo_t* cr, Icon icon)
{
    switch (icon) {
    case Icon::BatteryStatus:
        BatteryOutline(cr, 2.5, 7.5, 17, 9);
        cairo_rectangle(cr, 5, 10, 9, 4);
        cairo_fill(cr);
        break;
    case Icon::ChargeManager:
        BatteryOutline(cr, 2.5, 7.5, 17, 9);
        // A charging bolt inside the battery.
        cairo_move_to(cr, 12, 8.5);
        cairo_line_to(cr, 8, 12.5);
        cairo_line_to(cr, 11, 12.5);
        cairo_line_to(cr, 10, 15.5);
        cairo_line_to(cr, 14, 11.5);
        cairo_line_to(cr, 11, 11.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Icon::SystemControls:
        for (int row = 0; row < 3; ++row) {
            // The rows lie at y = 6, 12 and 18, with their knobs at x = 8, 15 and 12.
            const double y = 6 + row * 6, knob = row == 1 ? 15 : (row == 0 ? 8 : 12);
            cairo_move_to(cr, 3, y);
            cairo_line_to(cr, 21, y);
            cairo_stroke(cr);
            cairo_arc(cr, knob, y, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        break;
    case Icon::Back:
        // An arrow pointing left.
        cairo_move_to(cr, 20, 12);
        cairo_line_to(cr, 4, 12);
        // Shaft and head are two parts of one path. The head passes through the shaft's end at (4,
        // 12), so the tip gets a proper join instead of two loose line ends.
        cairo_move_to(cr, 10, 6);
        cairo_line_to(cr, 4, 12);
        cairo_line_to(cr, 10, 18);
        cairo_stroke(cr);
        break;
    case Icon::Help:
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The hook of the question mark runs clockwise from the left, over the top, to 54 degrees
        // past the right-hand point, near (13.8, 11.9). The line to (12, 14) then continues from
        // there as the stem.
        cairo_arc(cr, 12, 9.5, 3, M_PI, 2.3 * M_PI);
        cairo_line_to(cr, 12, 14);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 17, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Icon::Settings:
        // A gear: eight teeth round a ring with a hole.
        for (int tooth = 0; tooth < 8; ++tooth) {
            // The teeth stand 45 degrees apart, from radius 6.5 to 9.5. They gather in one path
            // and are stroked together after the loop.
            const double angle = tooth * M_PI / 4;
            cairo_move_to(cr, 12 + 6.5 * std::cos(angle), 12 + 6.5 * std::sin(angle));
            cairo_line_to(cr, 12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle));
        }
        // The wider line is for the teeth only; the restore brings back the caller's width for the
        // two circles. Round caps add 1.5 units, so the teeth reach radius 11 and stay within the
        // 12 available.
        cairo_save(cr);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_restore(cr);
        cairo_arc(cr, 12, 12, 6, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 12, 2.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
    case Icon::Veyra:
        // A figure: head, shoulders and a spark beside it.
        cairo_arc(cr, 10, 7, 3, 0, 2 * M_PI);
        cairo_stroke(cr);
        // From pi to 2 pi is the upper half of the circle, as y points down. It spans x = 3 to 17
        // and peaks at y = 13.
        cairo_arc(cr, 10, 20, 7, M_PI, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 19, 4);
        cairo_line_to(cr, 19, 10);
        cairo_move_to(cr, 16, 7);
        cairo_line_to(cr, 22, 7);
        cairo_stroke(cr);
        break;
    case Icon::Cool:
        // A snowflake: three crossing bars with small forks.
        for (int bar = 0; bar < 3; ++bar) {
            // Each bar runs right through the centre, so three bars 60 degrees apart give six arms
            // of length 9.
            const double angle = bar * M_PI / 3;
            const double dx = 9 * std::cos(angle), dy = 9 * std::sin(angle);
            cairo_move_to(cr, 12 - dx, 12 - dy);
            cairo_line_to(cr, 12 + dx, 12 + dy);
        }
        cairo_stroke(cr);
        cairo_arc(cr, 12, 12, 2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Icon::Quiet:
        // A crescent moon.
        cairo_arc(cr, 12, 12, 8, 0.35 * M_PI, 1.65 * M_PI);
        // The inner edge must run backwards, through the left side again, to carve the crescent.
        // The outer arc reaches x = 4 and the inner one x = 9, so the moon is 5 units thick at its
        // widest; short straight lines close the two horns.
        cairo_arc_negative(cr, 15, 12, 6, 1.45 * M_PI, 0.55 * M_PI);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Icon::Performance:
        // A gauge with its needle up and to the right.
        cairo_arc(cr, 12, 15, 8, M_PI, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 12, 15);
        // The needle is about 7.8 units long, just short of the dial's radius of 8.
        cairo_line_to(cr, 17, 9);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 15, 1.6, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Icon::About:
    case Icon::Info:
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 7.5, 1.3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, 12, 11);
        cairo_line_to(cr, 12, 17);
        cairo_stroke(cr);
        break;
    case Icon::Close:
        cairo_move_to(cr, 6, 6);
        cairo_line_to(cr, 18, 18);
        cairo_move_to(cr, 18, 6);
        cairo_line_to(cr, 6, 18);
        cairo_stroke(cr);
        break;
    case Icon::Notice:
        // This is the information icon turned upside down: the stem at 11 to 17 becomes 7 to 13,
        // and the dot at 7.5 becomes 16.5.
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, 12, 7);
        cairo_line_to(cr, 12, 13);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 16.5, 1.3, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Icon::Warning:
        cairo_move_to(cr, 12, 3);
        cairo_line_to(cr, 22, 20);
        cairo_line_to(cr, 2, 20);
        cairo_close_path(cr);
        // Only outlined, so the exclamation mark can use the same ink. DrawMark fills its triangle
        // and needs a second colour.
        cairo_stroke(cr);
        cairo_move_to(cr, 12, 9);
        cairo_line_to(cr, 12, 14);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 17, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
}

// Nothing paints a background, so the untouched pixels of the new surface stay transparent. Line
// widths pass through the scale as well: 1.5 units come out 3 pixels wide.
bool DrawIcon(const std::filesystem::path& file, Icon icon, Rgb ink)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconPixels, kIconPixels);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kIconScale, kIconScale);
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    DrawIconShape(cr, icon);
    cairo_destroy(cr);
    const bool written = WritePng(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

// The battery status page's charge level: a battery 96 x 48 filled to its
// step, with a bolt while on external power.
bool DrawChargeLevel(const std::filesystem::path& file, int step, bool charging)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 48);
    cairo_t* cr = cairo_create(surface);
    // Of the steps main passes in, 0 and 10 are red, and 20 upwards are green.
    const Rgb ink = step <= 10 ? Rgb{0.77, 0.17, 0.11} : Rgb{0.06, 0.55, 0.25};
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    cairo_rectangle(cr, 3, 6, 82, 36);
    cairo_stroke(cr);
    cairo_rectangle(cr, 86, 17, 7, 14);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    // Coordinates are plain pixels here, without the icon grid. A full bar is 74 wide, from 7 to
    // 81, and leaves 2.5 pixels to the outline on every side. Step 30 gives 22.2, and step 0 a
    // width of nothing.
    cairo_rectangle(cr, 7, 10, 74.0 * step / 100.0, 28);
    cairo_fill(cr);
    if (charging) {
        cairo_set_source_rgb(cr, 1, 0.8, 0.1);
        cairo_move_to(cr, 50, 8);
        cairo_line_to(cr, 36, 26);
        cairo_line_to(cr, 46, 26);
        cairo_line_to(cr, 40, 40);
        cairo_line_to(cr, 56, 21);
        cairo_line_to(cr, 46, 21);
        cairo_close_path(cr);
        // Keeps the path after filling, so the stroke below can outline the same bolt. The dark
        // edge sets it off from both the filled and the empty part of the battery.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    const bool written = WritePng(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

enum class Mark { Close, Warning, Shadow, LargeBattery };

// The charge manager's, About dialog's and warnings' pictures, 48 x 48.
bool DrawMark(const std::filesystem::path& file, Mark mark, Rgb ink)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconPixels, kIconPixels);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kIconScale, kIconScale);
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (mark) {
    case Mark::Close:
        cairo_move_to(cr, 6, 6);
        cairo_line_to(cr, 18, 18);
        cairo_move_to(cr, 18, 6);
        cairo_line_to(cr, 6, 18);
        cairo_stroke(cr);
        break;
    case Mark::Warning:
        cairo_move_to(cr, 12, 3);
        cairo_line_to(cr, 22, 21);
        cairo_line_to(cr, 2, 21);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The exclamation mark is white whatever the ink, and has to come after the filled
        // triangle to be seen.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, 12, 9);
        cairo_line_to(cr, 12, 15);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 18, 1.1, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case Mark::Shadow:
        // A unit circle under this scale becomes an ellipse 20 units wide and 5 high. Its points
        // are transformed as they are added and the path is not part of the saved state, so the
        // shape survives the restore.
        cairo_save(cr);
        cairo_translate(cr, 12, 12);
        cairo_scale(cr, 10, 2.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        break;
    case Mark::LargeBattery:
        // An upright battery: the cap sits on top of the body from y = 2 to 4, and the charge
        // fills the lower part from 11 to 19.
        cairo_rectangle(cr, 7, 4, 10, 17);
        cairo_stroke(cr);
        cairo_rectangle(cr, 10, 2, 4, 2);
        cairo_fill(cr);
        cairo_rectangle(cr, 9, 11, 6, 8);
        cairo_fill(cr);
        break;
    }
    cairo_destroy(cr);
    const bool written = WritePng(surface, file);
    cairo_surface_destroy(surface);
    return written;
}

} // namespace

// Exits with 2 for a wrong argument count, 1 if any picture could not be written, and 0 when all
// were.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: draw_package_pictures <package folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path package = argv[1];
    const Rgb accent{0.0, 0.404, 0.753}, white{1, 1, 1}, nearBlack{0.1, 0.1, 0.1}, black{0, 0, 0};
    const Rgb grey{0.5, 0.5, 0.5}, orange{0.97, 0.55, 0.1};
    // The system splash's size (620 x 300) and its 150 % form.
    bool ok = DrawSplash(package / "Assets" / "SplashScreen.png", 620, 300, accent, white);
    // Half as large again on both sides: 930 x 450. The drawing call stands before "&& ok", here
    // and in the loops below, so an earlier failure never skips a later picture.
    ok = DrawSplash(package / "Assets" / "contrast-white" / "SplashScreen.scale-150.png", 930, 450, white, nearBlack) && ok;
    // The menu's icons by the names its markup gives them (white for the dark pane, black for the light one).
    const struct {
        const char* name;
        Icon icon;
        Rgb ink;
    } icons[] = {
        {"MyBattery_Status_white.png", Icon::BatteryStatus, white},
        {"MyBattery_black.png", Icon::BatteryStatus, black},
        {"SmartBattery_Manager_white.png", Icon::ChargeManager, white},
        {"SmartBattery_Manager_black.png", Icon::ChargeManager, black},
        {"SystemControls_White.png", Icon::SystemControls, white},
        {"SystemControls_Black.png", Icon::SystemControls, black},
        {"About.png", Icon::About, white},
        {"About_black.png", Icon::About, black},
        {"HelpIcon.png", Icon::Help, white},
        {"Help_Icon.png", Icon::Help, black},
        {"Settings.png", Icon::Settings, white},
        {"settings_black.png", Icon::Settings, black},
        {"BackButtonIcon.png", Icon::Back, black},
        {"BackButtonIcon_white.png", Icon::Back, white},
        // The system controls page: mode cards, information icons, tip close buttons and notices.
        {"VeyraHumanoidLogoWhite.png", Icon::Veyra, white},
        {"VeyraHumanoidLogoBlack.png", Icon::Veyra, black},
        {"VeyraHumanoidLogoGray.png", Icon::Veyra, grey},
        {"Cool_white.png", Icon::Cool, white},
        {"Cool_black.png", Icon::Cool, black},
        {"CoolIconGray.png", Icon::Cool, grey},
        {"QuietWhite.png", Icon::Quiet, white},
        {"Quiet_black.png", Icon::Quiet, black},
        {"Quiet_Grey.png", Icon::Quiet, grey},
        {"PerformanceWhite.png", Icon::Performance, white},
        {"Performance_black.png", Icon::Performance, black},
        {"PerfromanceIconGray.png", Icon::Performance, grey},
        {"SystemControlInfoIconWhite.png", Icon::Info, white},
        {"SystemControlInfoIconBlack.png", Icon::Info, black},
        {"SystemControlInfoIconGray.png", Icon::Info, grey},
        {"CloseButtonBlack.png", Icon::Close, black},
        {"Close_White.png", Icon::Close, white},
        {"NoticeIcon.png", Icon::Notice, accent},
        {"SystemControlWarningMessageIconBlack.png", Icon::Notice, black},
        {"WarningIconOrange.png", Icon::Warning, orange},
        // The battery pages' and the About dialog's pictures.
        {"MyBattery_white.png", Icon::BatteryStatus, white},
        {"SmartBattery_Managerlogo.png", Icon::ChargeManager, accent},
        {"helpIcon.png", Icon::Help, white},
    };
    for (const auto& icon : icons)
        ok = DrawIcon(package / "Image" / icon.name, icon.icon, icon.ink) && ok;
    const Rgb warningOrange{0.85, 0.45, 0.0}, red{0.77, 0.17, 0.11}, shadowGrey{0.6, 0.6, 0.6}, darkGrey{0.25, 0.25, 0.25};
    // These go into the same folder as the icons, so a name used in both tables would overwrite
    // the earlier picture.
    const struct {
        const char* name;
        Mark mark;
        Rgb ink;
    } marks[] = {
        {"Close.png", Mark::Close, black},
        {"ReplacementIcon.png", Mark::Warning, warningOrange},
        {"RedWarningIcon.png", Mark::Warning, red},
        {"batteryBottomShadow.png", Mark::Shadow, shadowGrey},
        {"batteryBottomShadowDarkVersion.png", Mark::Shadow, darkGrey},
        {"LightVersionBattery.png", Mark::LargeBattery, accent},
        {"DarkVersionBattery.png", Mark::LargeBattery, white},
    };
    for (const auto& mark : marks)
        ok = DrawMark(package / "Image" / mark.name, mark.mark, mark.ink) && ok;
    // Eleven steps in two forms make 22 pictures, from battery_level_0.png to
    // battery_nocharging_100.png. The step is part of the file name.
    for (int step = 0; step <= 100; step += 10) {
        const std::string level = std::to_string(step) + ".png";
        ok = DrawChargeLevel(package / "Image" / ("battery_level_" + level), step, true) && ok;
        ok = DrawChargeLevel(package / "Image" / ("battery_nocharging_" + level), step, false) && ok;
    }
    return ok ? 0 : 1;
}
