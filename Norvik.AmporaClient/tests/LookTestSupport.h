// What the looks tests read: the looks a page is shown under (both themes,
// without high contrast and under a dark, a numbered and the white scheme),
// the colour an element is drawn on, the colour a package picture is drawn
// in, and whether the one stands out from the other.
#pragma once

#include "Platform/winrt/PackageContent.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Color.h"
#include "Platform/xaml/Element.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Testing {

struct Look {
    const char* scheme; // empty: high contrast off
    bool darkTheme;     // the dark theme, whose home page opens the dark twins
    bool darkPage;      // the page it gives: the scheme's under high contrast, else the theme's

    bool Contrast() const { return *scheme != '\0'; }
    Platform::Xaml::ApplicationTheme Theme() const
    {
        return darkTheme ? Platform::Xaml::ApplicationTheme::Dark : Platform::Xaml::ApplicationTheme::Light;
    }
    // Switches the system's high contrast to this look's.
    void Apply() const { Platform::Xaml::SetHighContrastForTest(Contrast(), Contrast() ? scheme : "High Contrast Black"); }
    std::string Name() const { return std::string(Contrast() ? scheme : "no high contrast") + (darkTheme ? ", dark" : ", light"); }
};

inline constexpr Look Looks[] = {
    {"", false, false},
    {"", true, true},
    {"High Contrast Black", false, true},
    {"High Contrast Black", true, true},
    {"High Contrast #1", false, true},
    {"High Contrast #1", true, true},
    {"High Contrast White", false, false},
    {"High Contrast White", true, false},
};

// Perceived brightness, 0 to 255.
inline double Brightness(Platform::Xaml::Color colour)
{
    return (colour.R * 299 + colour.G * 587 + colour.B * 114) / 1000.0;
}

inline bool IsDark(Platform::Xaml::Color colour) { return Brightness(colour) < 128; }

// Far enough apart in brightness to tell a picture or text from its ground:
// black and white are 255 apart, the accent logo and a light page 160, and
// black on the dark theme's slate-grey card only 69.
inline bool StandsOut(Platform::Xaml::Color ink, Platform::Xaml::Color ground)
{
    constexpr double ApartEnough = 100;
    return std::abs(Brightness(ink) - Brightness(ground)) >= ApartEnough;
}

// The element's own background, else the nearest one behind it that shows (a
// transparent one does not); white, the window's, when none does.
inline Platform::Xaml::Color ColourBehind(const Platform::Xaml::Element& element)
{
    if (const auto own = element.Background(); own && own->Color.A != 0)
        return own->Color;
    for (auto at = element.Parent(); at; at = at->Parent())
        if (const auto brush = at->Background(); brush && brush->Color.A != 0)
            return brush->Color;
    return Platform::Xaml::Colors::White;
}

// The first image in the element's tree, the element itself included.
inline std::shared_ptr<Platform::Xaml::Element> PictureIn(const std::shared_ptr<Platform::Xaml::Element>& element)
{
    if (!element || element->Type() == "Image")
        return element;
    for (const auto& child : element->Children())
        if (auto found = PictureIn(child))
            return found;
    return nullptr;
}

// The colour a package picture ("/Image/A.png", "Image/A.png") is drawn in:
// the mean of its pixels that are more than half opaque; none when the file
// cannot be read or nothing in it shows.
inline std::optional<Platform::Xaml::Color> InkOf(std::string_view source)
{
    while (source.starts_with('/'))
        source.remove_prefix(1);
    const auto path = Platform::WinRT::PackageContentPath("ms-appx:///" + std::string(source));
    if (!path)
        return std::nullopt;
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create_from_png(path->c_str()), cairo_surface_destroy);
    const cairo_format_t format = cairo_image_surface_get_format(picture.get());
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS ||
        (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return std::nullopt;
    cairo_surface_flush(picture.get());
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int width = cairo_image_surface_get_width(picture.get());
    const int height = cairo_image_surface_get_height(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    double red = 0, green = 0, blue = 0;
    long shown = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof pixel);
            const double alpha = format == CAIRO_FORMAT_RGB24 ? 255 : pixel >> 24;
            if (alpha < 128)
                continue;
            // Cairo keeps its channels multiplied by the alpha.
            red += ((pixel >> 16) & 0xFF) * 255 / alpha;
            green += ((pixel >> 8) & 0xFF) * 255 / alpha;
            blue += (pixel & 0xFF) * 255 / alpha;
            ++shown;
        }
    }
    if (shown == 0)
        return std::nullopt;
    auto channel = [shown](double sum) { return static_cast<std::uint8_t>(std::lround(std::min(255.0, sum / shown))); };
    return Platform::Xaml::Color{255, channel(red), channel(green), channel(blue)};
}

// Whether the picture an image shows stands out from what it is drawn on.
inline ::testing::AssertionResult PictureStandsOut(const Platform::Xaml::Element& image)
{
    const std::string source = image.StringOr("Source", "");
    const auto ink = InkOf(source);
    if (!ink)
        return ::testing::AssertionFailure() << "no picture " << source;
    const auto ground = ColourBehind(image);
    if (!StandsOut(*ink, ground))
        return ::testing::AssertionFailure() << source << " (brightness " << Brightness(*ink) << ") vanishes on "
                                             << Brightness(ground) << " behind " << image.Name();
    return ::testing::AssertionSuccess();
}

} // namespace Norvik::AmporaClient::Testing
