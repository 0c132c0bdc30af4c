// The application's view as the system keeps it (ApplicationView): the title
// bar's colours, full-screen mode, the preferred launch windowing mode and
// the preferred minimum size, and which side edges of the display the view
// touches (none at start). One per process; tests read back what was set
// and start a launch in full screen with SetFullScreenForTest.
#pragma once

#include "Platform/xaml/Color.h"

#include <optional>

namespace Platform::Xaml {

enum class ApplicationViewWindowingMode { Auto, PreferredLaunchViewSize, FullScreen };

struct Size {
    double Width = 0, Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Unset colours are the system's own.
struct TitleBarColors {
    std::optional<Color> BackgroundColor;
    std::optional<Color> ForegroundColor;
    std::optional<Color> InactiveForegroundColor;
    std::optional<Color> InactiveBackgroundColor;
    std::optional<Color> ButtonBackgroundColor;
    std::optional<Color> ButtonForegroundColor;
    friend bool operator==(const TitleBarColors&, const TitleBarColors&) = default;
};

class ApplicationView {
public:
    static TitleBarColors TitleBar();
    static void TitleBar(const TitleBarColors& colors);

    static bool IsFullScreenMode();
    static void ExitFullScreenMode();
    static void SetFullScreenForTest(bool on);

    static ApplicationViewWindowingMode PreferredLaunchWindowingMode();
    static void PreferredLaunchWindowingMode(ApplicationViewWindowingMode mode);

    static std::optional<Size> PreferredMinSize();
    static void SetPreferredMinSize(Size size);

    static bool AdjacentToLeftDisplayEdge();
    static bool AdjacentToRightDisplayEdge();
    static void SetDisplayEdgesForTest(bool left, bool right);
};

} // namespace Platform::Xaml
