/*
 * Keeps one process-wide record of the view's settings and lets the static ApplicationView methods
 * read and change it. Each accessor hands a small lambda to Locked, which fetches the record from
 * View, takes its mutex and runs the lambda on it. Getters return copies, so callers hold nothing
 * that a later change could alter. The first use of the record also registers a process reset that
 * puts the starting values back.
 */
#include "Platform/xaml/ApplicationView.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <mutex>

namespace Platform::Xaml {
namespace {

struct ViewState {
    std::mutex mutex;
    TitleBarColors titleBar;
    bool fullScreen = false;
    ApplicationViewWindowingMode launchMode = ApplicationViewWindowingMode::Auto;
    std::optional<Size> minSize;
    bool leftEdge = false;
    bool rightEdge = false;
};

ViewState& View()
{
    static ViewState state;
    // A static initializer runs once, so the reset is registered a single time, on first use. The
    // lambda needs no capture because state is static.
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(state.mutex);
                                        state.titleBar = {};
                                        state.fullScreen = false;
                                        state.launchMode = ApplicationViewWindowingMode::Auto;
                                        state.minSize.reset();
                                        state.leftEdge = state.rightEdge = false;
                                    }),
                                    true);
    (void)registered;
    return state;
}

// The result is returned by value, so no reference to the guarded state leaves the lock. The mutex
// is not recursive: work must not call another ApplicationView method, or the thread would block
// on itself.
template <class F>
auto Locked(F&& work)
{
    auto& view = View();
    std::lock_guard lock(view.mutex);
    return work(view);
}

} // namespace

TitleBarColors ApplicationView::TitleBar()
{
    return Locked([](ViewState& v) { return v.titleBar; });
}

void ApplicationView::TitleBar(const TitleBarColors& colors)
{
    Locked([&](ViewState& v) { v.titleBar = colors; });
}

bool ApplicationView::IsFullScreenMode()
{
    return Locked([](ViewState& v) { return v.fullScreen; });
}

void ApplicationView::ExitFullScreenMode()
{
    Locked([](ViewState& v) { v.fullScreen = false; });
}

void ApplicationView::SetFullScreenForTest(bool on)
{
    Locked([on](ViewState& v) { v.fullScreen = on; });
}

ApplicationViewWindowingMode ApplicationView::PreferredLaunchWindowingMode()
{
    return Locked([](ViewState& v) { return v.launchMode; });
}

void ApplicationView::PreferredLaunchWindowingMode(ApplicationViewWindowingMode mode)
{
    Locked([mode](ViewState& v) { v.launchMode = mode; });
}

std::optional<Size> ApplicationView::PreferredMinSize()
{
    return Locked([](ViewState& v) { return v.minSize; });
}

void ApplicationView::SetPreferredMinSize(Size size)
{
    // The system holds the minimum between 192 x 48 and 500 x 500.
    Locked([size](ViewState& v) {
        // Each side is clamped on its own: 100 x 600 is stored as 192 x 500, and PreferredMinSize
        // reads back that adjusted size.
        v.minSize = Size{std::clamp(size.Width, 192.0, 500.0), std::clamp(size.Height, 48.0, 500.0)};
    });
}

bool ApplicationView::AdjacentToLeftDisplayEdge()
{
    return Locked([](ViewState& view) { return view.leftEdge; });
}

bool ApplicationView::AdjacentToRightDisplayEdge()
{
    return Locked([](ViewState& view) { return view.rightEdge; });
}

void ApplicationView::SetDisplayEdgesForTest(bool left, bool right)
{
    Locked([left, right](ViewState& view) {
        view.leftEdge = left;
        view.rightEdge = right;
    });
}

} // namespace Platform::Xaml
