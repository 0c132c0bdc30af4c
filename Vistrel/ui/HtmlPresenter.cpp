/*
 * Connects a web page in a browser window to the program. The page's reads, writes and calls
 * arrive by key in getData, setData and call, where ResolveViewModel picks a view model or leaves
 * the key to the presenter's own values and window commands. In the other direction, Call,
 * UpdateValue and broadcast text become jobs that RunOnWindowThread queues. Attach must run first,
 * as it supplies the window, the link those jobs hold and the data event listeners. Zoom changes
 * reported by the product are posted to the window and picked up in PreTranslateMessage, which
 * also carries on a drag begun by DragMove.
 */
#include "Vistrel/ui/HtmlPresenter.h"

#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/ui/JSJob.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"

#include "Platform/core/ScanNumbers.h"
#include "Platform/core/WholeNumber.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/MouseCapture.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/ShellExecute.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <algorithm>
#include <cstdlib>

namespace Lumira {

namespace {

// These are the system's WM_SYSCOMMAND values, which the receiving window procedure compares
// against, so they cannot be renumbered.
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// The window commands' arguments, read as the C library scans them: the
// numbers after the first text that does not fit stay 0.
constexpr std::string_view PositionFormat = "%d,%d,%u,%u";
constexpr std::string_view SizeFormat = "%u,%u";
constexpr std::string_view AreaFormat = "%d,%d,%d,%d";

// Without a helper the answer holds only "supported" as 0, so the page must test that before it
// reads the value or the limits.
std::string ZoomAnswer(HtmlDlgZoomHelper* helper)
{
    JsonHelper json("this.zoom");
    if (helper == nullptr) {
        json.AddInt("supported", 0);
    } else {
        json.AddInt("value", helper->GetZoom());
        json.AddInt("min", HtmlPresenter::MinimumZoom);
        json.AddInt("max", HtmlPresenter::MaximumZoom);
        json.AddInt("supported", 1);
    }
    return json.ToString();
}

// The work area of the monitor nearest to the window; false without one.
bool NearestWorkArea(HWND hwnd, RECT& work)
{
    Platform::MONITORINFOEXA info;
    // A window that lies wholly off every screen still gets a monitor this way, so Center and
    // AdjustPosition can bring it back.
    const HMONITOR monitor = Platform::MonitorFromWindow(hwnd, Platform::MONITOR_DEFAULTTONEAREST);
    if (monitor == nullptr || !Platform::GetMonitorInfoA(monitor, &info)) {
        return false;
    }
    work = info.rcWork;
    return true;
}

// The start of a span of `size` kept inside [low, high): one too large or
// before `low` starts at `low`, one past `high` ends there.
LONG KeptInside(LONG start, LONG size, LONG low, LONG high)
{
    // With a work area from 0 to 1920 and a size of 800, a start of 1500 would end at 2300 and
    // becomes 1120, while -50 becomes 0. Testing the size first guarantees that high - size below
    // is not less than low.
    if (size > high - low || start < low) {
        return low;
    }
    if (start + size > high) {
        return high - size;
    }
    return start;
}

} // namespace

// Cuts the text at its commas without trimming or unquoting. Empty pieces in the middle are kept,
// so "a,,b" gives three.
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        pieces.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    // Nothing is added after a trailing comma, so "a," gives one piece, and empty text gives an
    // empty list. A caller that takes the front piece must know that the text is not empty.
    if (start < text.size()) {
        pieces.emplace_back(text.substr(start));
    }
    return pieces;
}

// Accepts only http and https addresses that name a host. OpenLink depends on it before page text
// reaches the shell, so loosening a test here widens what a page can have opened.
bool IsWebLink(std::string_view url)
{
    std::size_t schemeEnd = 0;
    const auto startsWith = [&url](std::string_view scheme) {
        if (url.size() < scheme.size()) {
            return false;
        }
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) {
                return false;
            }
        }
        return true;
    };
    if (startsWith("https://")) {
        schemeEnd = 8;
    } else if (startsWith("http://")) {
        schemeEnd = 7;
    } else {
        return false;
    }
    const std::string_view rest = url.substr(schemeEnd);
    const std::size_t hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd).empty()) {
        return false;
    }
    // Control characters and blanks would let the shell read a second word.
    for (const char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '"') {
            return false;
        }
    }
    return true;
}

HtmlPresenter::~HtmlPresenter()
{
    StopBeingActive();
    // Jobs still queued for this page find the host gone; the cut waits,
    // outside the lock, for a page call running on another thread.
    std::unique_ptr<WeakLinkOwner<IGui>> link;
    {
        std::lock_guard lock(pageMutex_);
        link = std::move(guiLink_);
    }
    link.reset();
    // Once the product is gone its registrations went with it.
    if (GetProduct() != nullptr) {
        listener_.UnlistenAll();
        systemListener_.UnlistenAll();
    }
    if (dragging_) {
        static_cast<void>(Platform::ReleaseCapture());
    }
    // Done here rather than left to member destruction, so that a view model's destructor still
    // finds this class's members in place.
    ClearViewModels();
    dropHelper_.reset();
}

void HtmlPresenter::StopBeingActive()
{
    // The product waits here for a job it is handing to this presenter on
    // another thread; a page that became active meanwhile stays so.
    if (IProduct* product = GetProduct()) {
        product->ClearActivePresenter(this);
    }
}

// Answers the values the presenter holds itself, by the name left after "this." is removed. Any
// other name is false.
bool HtmlPresenter::GetValue(std::string_view name, std::string& out)
{
    if (name == "zoom") {
        out = ZoomAnswer(zoom_.get());
        return true;
    }
    if (name == "dpi") {
        // The DPI is given as a percentage, so 96 answers 100 and 144 answers 150. Without a zoom
        // helper the value is 0.
        JsonHelper json("this.dpi");
        // The helper follows the window's monitor; the pages are laid out at 96.
        json.AddInt("value", zoom_ ? static_cast<std::int32_t>(zoom_->GetDpi() * 100 / 96) : 0);
        return json.ToString(out);
    }
    return false;
}

// The only value a page can set on the presenter itself. The range is checked whether or not a
// helper exists, so a percentage in range is true even when there is nothing to zoom.
bool HtmlPresenter::Zoom(std::string_view name, std::string_view value)
{
    if (name != "zoom") {
        return false;
    }
    // The value's leading number, as the C library reads it.
    const std::int32_t percent = Platform::ReadLeadingWholeNumber(value).Exact().value_or(0);
    if (percent < MinimumZoom || percent > MaximumZoom) {
        return false;
    }
    if (zoom_) {
        zoom_->SetZoom(percent);
    }
    return true;
}

// Looks the command up by name and runs its handler on this presenter. False means either an
// unknown command or a handler that refused; several handlers answer true even when the window
// operation failed, so true only says the command was accepted.
bool HtmlPresenter::Execute(std::string_view command, std::string_view arguments, std::string& result)
{
    // Built at the first call and then shared by all presenters, which works because it holds
    // member pointers and no presenter's state. Some names share a handler, and those mapped to
    // Accept are acknowledged without doing anything.
    static const KeyEntry<Command> Commands[] = {
        {"zoom_in", &HtmlPresenter::ZoomIn},
        {"zoom_out", &HtmlPresenter::ZoomOut},
        {"dragmove", &HtmlPresenter::DragMove},
        {"center", &HtmlPresenter::Center},
        {"adjust_pos", &HtmlPresenter::AdjustPosition},
        {"tasktray_corner", &HtmlPresenter::TrayCorner},
        {"tasktray_update", &HtmlPresenter::TrayUpdate},
        {"set_dragdrop_area", &HtmlPresenter::SetDropArea},
        {"hook_dragdrop_handler", &HtmlPresenter::HookDropHandler},
        {"set_start_url", &HtmlPresenter::Accept},
        {"show_help", &HtmlPresenter::Accept},
        {"link", &HtmlPresenter::OpenLink},
        {"min_window", &HtmlPresenter::Minimize},
        {"minimize", &HtmlPresenter::Minimize},
        {"max_window", &HtmlPresenter::Maximize},
        {"restore_window", &HtmlPresenter::Restore},
        {"close", &HtmlPresenter::Close},
        {"show", &HtmlPresenter::Show},
        {"hide", &HtmlPresenter::Hide},
        {"resize", &HtmlPresenter::Resize},
        {"set_pos", &HtmlPresenter::SetPosition},
        {"getcookie", &HtmlPresenter::ReadCookie},
        {"broadcast", &HtmlPresenter::Broadcast},
        {"is_uwp", &HtmlPresenter::IsUwp},
    };
    const Command* run = FindKey(Commands, command);
    return run != nullptr && (this->**run)(arguments, result);
}

bool HtmlPresenter::ZoomIn(std::string_view, std::string&)
{
    if (zoom_) {
        const std::int32_t z = zoom_->GetZoom();
        // The test is on the product before the division, so the last step up is from 334, which
        // gives 40080 and a zoom of 400. From 335 on the zoom stays as it is.
        if (z * 120 < 40097) {
            zoom_->SetZoom(z * 120 / 100);
        }
    }
    return true;
}

bool HtmlPresenter::ZoomOut(std::string_view, std::string&)
{
    if (zoom_) {
        const std::int32_t z = zoom_->GetZoom();
        // The last step down is from 25, where 2000 passes and the zoom becomes 20. At 24 the
        // product is 1920 and nothing changes.
        if (z * 80 > 1984) {
            zoom_->SetZoom(z * 80 / 100);
        }
    }
    return true;
}

// Only starts the drag: it notes the cursor and captures the mouse, and PreTranslateMessage then
// moves the window until the button is released. A second call during a drag changes nothing, so
// the reference point is not lost.
bool HtmlPresenter::DragMove(std::string_view, std::string&)
{
    if (!dragging_ && Platform::GetCursorPos(&dragFrom_)) {
        // With the capture held, mouse messages keep coming to this window when the cursor outruns
        // it.
        static_cast<void>(Platform::SetCapture(hwnd_));
        dragging_ = true;
    }
    return true;
}

bool HtmlPresenter::TrayCorner(std::string_view, std::string&)
{
    // The size is set first because MoveToTrayCorner works out the corner from the window's
    // current size. TrayUpdate skips this step and keeps whatever size the window has.
    static_cast<void>(Platform::SetWindowPos(hwnd_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER));
    return MoveToTrayCorner();
}

bool HtmlPresenter::TrayUpdate(std::string_view, std::string&) { return MoveToTrayCorner(); }

bool HtmlPresenter::Accept(std::string_view, std::string&) { return true; }

// Posts the command instead of sending it, so the page's call returns before the window acts on
// it, which matters most for Close.
bool HtmlPresenter::PostSystemCommand(WPARAM command)
{
    // A window already gone needs no command.
    static_cast<void>(Platform::PostMessage(hwnd_, WM_SYSCOMMAND, command, 0));
    return true;
}

bool HtmlPresenter::Minimize(std::string_view, std::string&) { return PostSystemCommand(SC_MINIMIZE); }

bool HtmlPresenter::Maximize(std::string_view, std::string&) { return PostSystemCommand(SC_MAXIMIZE); }

bool HtmlPresenter::Restore(std::string_view, std::string&) { return PostSystemCommand(SC_RESTORE); }

bool HtmlPresenter::Close(std::string_view, std::string&) { return PostSystemCommand(SC_CLOSE); }

bool HtmlPresenter::Show(std::string_view, std::string&)
{
    static_cast<void>(Platform::ShowWindow(hwnd_, SW_SHOW));
    return true;
}

bool HtmlPresenter::Hide(std::string_view, std::string&)
{
    static_cast<void>(Platform::ShowWindow(hwnd_, SW_HIDE));
    return true;
}

bool HtmlPresenter::Resize(std::string_view arguments, std::string&)
{
    // Numbers that are absent stay 0, so "800" asks for a width of 800 and a height of 0.
    const Platform::ScannedNumbers size = Platform::ScanNumbers(arguments, SizeFormat);
    // The window takes the unsigned sizes as its signed ones.
    const auto width = static_cast<std::int32_t>(size.Unsigned(0));
    const auto height = static_cast<std::int32_t>(size.Unsigned(1));
    // With a helper the numbers are a logical size that it scales; without one they are taken as
    // window pixels.
    if (zoom_) {
        zoom_->Resize(width, height);
    } else {
        static_cast<void>(Platform::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER));
    }
    return true;
}

bool HtmlPresenter::SetPosition(std::string_view arguments, std::string&)
{
    const Platform::ScannedNumbers pos = Platform::ScanNumbers(arguments, PositionFormat);
    const std::int32_t x = pos.Signed(0);
    const std::int32_t y = pos.Signed(1);
    const auto width = static_cast<std::int32_t>(pos.Unsigned(2));
    const auto height = static_cast<std::int32_t>(pos.Unsigned(3));
    // "10,20" leaves both sizes 0, so the window only moves. "10,20,300" counts as sized, with a
    // height of 0.
    const bool sized = width != 0 || height != 0;
    if (sized && zoom_) {
        // The position as given, the size a logical one.
        static_cast<void>(zoom_->SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER));
        return true;
    }
    static_cast<void>(
        Platform::SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | (sized ? 0u : SWP_NOSIZE)));
    return true;
}

bool HtmlPresenter::ReadCookie(std::string_view name, std::string& result) { return GetCookie(name, result); }

bool HtmlPresenter::Broadcast(std::string_view text, std::string&)
{
    if (IProduct* product = GetProduct()) {
        // The arguments live in this stack frame, so a listener may use the pointer only during
        // the call. Attach registers this presenter for the same event.
        const DataEventArgs args{std::string(text)};
        product->RaiseData(BroadcastEventId, &args);
    }
    return true;
}

bool HtmlPresenter::IsUwp(std::string_view, std::string& result)
{
    result = "0";
    return true;
}

bool HtmlPresenter::Center(std::string_view, std::string&)
{
    RECT window{};
    RECT work{};
    if (!Platform::GetWindowRect(hwnd_, &window) || !NearestWorkArea(hwnd_, work)) {
        return true;
    }
    // In 64 bits: a page may have sized the window to the ends of the range.
    const SIZE size = Platform::RectSize(window);
    // A window of 800 in a work area from 0 to 1920 goes to 560. One of 2000 would go to -40, and
    // the maximum puts it at 0 so that its left edge stays on the screen.
    const LONG x = std::max(
        work.left, Platform::SaturatedLong(work.left + (std::int64_t{work.right} - work.left - size.cx) / 2));
    const LONG y = std::max(
        work.top, Platform::SaturatedLong(work.top + (std::int64_t{work.bottom} - work.top - size.cy) / 2));
    static_cast<void>(Platform::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    return true;
}

bool HtmlPresenter::AdjustPosition(std::string_view, std::string&)
{
    RECT window{};
    RECT work{};
    if (!Platform::GetWindowRect(hwnd_, &window) || !NearestWorkArea(hwnd_, work)) {
        return true;
    }
    const SIZE size = Platform::RectSize(window);
    const LONG x = KeptInside(window.left, size.cx, work.left, work.right);
    const LONG y = KeptInside(window.top, size.cy, work.top, work.bottom);
    if (x != window.left || y != window.top) {
        static_cast<void>(Platform::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    }
    return true;
}

// Puts the window's bottom right corner on that of the primary monitor's work area: with an area
// ending at 1920 by 1040, a window of 400 by 300 goes to 1520, 740.
bool HtmlPresenter::MoveToTrayCorner()
{
    RECT window{};
    RECT work{};
    if (Platform::GetWindowRect(hwnd_, &window) &&
        Platform::SystemParametersInfo(Platform::SPI_GETWORKAREA, 0, &work, 0)) {
        const SIZE size = Platform::RectSize(window);
        static_cast<void>(Platform::SetWindowPos(hwnd_, nullptr, Platform::SaturatedSum(work.right, -std::int64_t{size.cx}),
                                                 Platform::SaturatedSum(work.bottom, -std::int64_t{size.cy}), 0, 0,
                                                 SWP_NOSIZE | SWP_NOZORDER));
    }
    if (zoom_) {
        // The move may have changed monitors, so the zoom is worked out again, even when the move
        // could not be made.
        zoom_->OnDpiChanged();
    }
    return true;
}

// Sees messages before they are dispatched; true marks a message as handled and false lets it go
// on to the window. It drives the drag and is where the zoom helper hears of DPI changes.
bool HtmlPresenter::PreTranslateMessage(const MSG& message)
{
    switch (message.message) {
    case WM_MOUSEMOVE: {
        if (!dragging_) {
            return false;
        }
        // The screen position is read afresh because the message's own coordinates are relative to
        // the window, which moves during the drag.
        POINT cursor{};
        if (!Platform::GetCursorPos(&cursor)) {
            return true;
        }
        const std::int64_t dx = static_cast<std::int64_t>(cursor.x) - dragFrom_.x;
        const std::int64_t dy = static_cast<std::int64_t>(cursor.y) - dragFrom_.y;
        RECT window{};
        // A jump beyond the limit on either axis does not move the window. The reference point
        // below still advances, so the drag goes on from the new cursor position without catching
        // up.
        if (std::llabs(dx) <= MaximumDragStep && std::llabs(dy) <= MaximumDragStep &&
            Platform::GetWindowRect(hwnd_, &window)) {
            static_cast<void>(Platform::SetWindowPos(hwnd_, nullptr, Platform::SaturatedSum(window.left, dx),
                                                     Platform::SaturatedSum(window.top, dy), 0, 0,
                                                     SWP_NOSIZE | SWP_NOZORDER));
        }
        dragFrom_ = cursor;
        return true;
    }
    case WM_LBUTTONUP:
        if (!dragging_) {
            return false;
        }
        EndDrag();
        // The end of a drag needs the same zoom check as the end of the system's own move. The
        // false below still lets the window see the button release.
        [[fallthrough]];
    case WM_EXITSIZEMOVE:
        // The window may now be on another monitor.
        if (zoom_) {
            zoom_->OnDpiChanged();
        }
        return false;
    case WM_DPICHANGED:
    case ReevaluateDpiMessage:
        if (!zoom_) {
            return false;
        }
        zoom_->OnDpiChanged();
        return true;
    default:
        return false;
    }
}

void HtmlPresenter::EndDrag()
{
    dragging_ = false;
    static_cast<void>(Platform::ReleaseCapture());
}

bool HtmlPresenter::OpenLink(std::string_view url, std::string&)
{
    // Page text must not start programs or open files through the shell.
    if (!IsWebLink(url)) {
        return false;
    }
    static_cast<void>(Platform::ShellExecute(hwnd_, "open", url, "", SW_SHOWNORMAL));
    return true;
}

bool HtmlPresenter::SetDropArea(std::string_view arguments, std::string&)
{
    const Platform::ScannedNumbers area = Platform::ScanNumbers(arguments, AreaFormat);
    double scaleX = 1.0;
    double scaleY = 1.0;
    if (zoom_) {
        zoom_->GetScale(scaleX, scaleY);
    }
    // The page gives its area in logical pixels; the window may be scaled.
    const auto scaled = [](std::int32_t value, double scale) { return Platform::TruncatedLong(value * scale); };
    // At a scale of 1.5 the area "10,20,110,220" becomes 15, 30, 165, 330. Zeros stay zeros, so
    // four of them still disable dropping.
    dropHelper_->SetArea(scaled(area.Signed(0), scaleX), scaled(area.Signed(1), scaleY),
                         scaled(area.Signed(2), scaleX), scaled(area.Signed(3), scaleY));
    return true;
}

// Registers the drop target on the window the page names by number, or on the dialog itself when
// the number is 0 or unreadable. If nothing matches, no registration is made and the answer is
// still true.
bool HtmlPresenter::HookDropHandler(std::string_view arguments, std::string&)
{
    const HWND host = hwnd_;
    HWND window = host;
    const std::uint64_t wanted = Platform::ParseWholeNumber<std::uint64_t>(arguments).value_or(0);
    if (wanted != 0) {
        // A page names only windows of its own dialog; the number is matched
        // against them, never taken as a handle.
        window = nullptr;
        // Walks the dialog and all its descendants, using the vector as a stack, until one has the
        // wanted number.
        std::vector<HWND> pending{host};
        while (!pending.empty() && window == nullptr) {
            const HWND next = pending.back();
            pending.pop_back();
            // This catches a presenter without a window. A null parent would make FindWindowEx
            // list the desktop's top-level windows, outside the page's own dialog.
            if (next == nullptr) {
                continue;
            }
            if (reinterpret_cast<std::uintptr_t>(next) == wanted) {
                window = next;
                break;
            }
            for (HWND child = Platform::FindWindowEx(next, nullptr, std::nullopt, std::nullopt); child != nullptr;
                 child = Platform::FindWindowEx(next, child, std::nullopt, std::nullopt)) {
                pending.push_back(child);
            }
        }
    }
    if (window != nullptr) {
        // Goes down to the innermost child because that is the window lying under the cursor when
        // a file is dragged over the page.
        dropHelper_->RegisterDropTarget(DragDropHelper::FindInnermostChild(window));
    }
    return true;
}

bool HtmlPresenter::getData(std::string_view key, std::string& out)
{
    std::string prefix;
    std::string rest;
    if (ViewModelBase* model = ResolveViewModel(key, prefix, rest)) {
        return model->GetData(rest, out);
    }
    return GetValue(rest, out);
}

bool HtmlPresenter::setData(std::string_view key, std::string_view value)
{
    std::string prefix;
    std::string rest;
    if (ViewModelBase* model = ResolveViewModel(key, prefix, rest)) {
        return model->SetData(rest, value);
    }
    return Zoom(rest, value);
}

std::string HtmlPresenter::call(std::string_view key, std::string_view argument)
{
    std::string prefix;
    std::string rest;
    std::string out;
    if (ViewModelBase* model = ResolveViewModel(key, prefix, rest)) {
        // A failure gives an empty string, as does a success without output, and anything a failed
        // call wrote to `out` is dropped.
        return model->Call(rest, argument, out) ? out : std::string();
    }
    return Execute(rest, argument, out) ? out : std::string();
}

bool HtmlPresenter::GetCookie(std::string_view name, std::string& value) const { return cookies_.Get(name, value); }

void HtmlPresenter::SetCookie(std::string_view name, std::string_view value)
{
    // True here means a global name, which must also reach the file; the page's own names end with
    // it.
    if (!cookies_.Set(name, value)) {
        return;
    }
    // Saves queued back to back run once.
    IProduct* product = GetProduct();
    // Casting a null product gives null, so without a product the cookie is kept in memory and no
    // save is queued.
    auto* executor = dynamic_cast<IExecute*>(product);
    auto* storage = dynamic_cast<IStorage*>(product);
    if (executor != nullptr && storage != nullptr) {
        auto job = std::make_shared<ActionJob>([storage](ActionJob&, JobResult&, IWorkToken*) { Cookies::Save(storage); });
        job->SetJobId(SaveCookiesJobId);
        executor->ExecuteAsync(Delegate(job), nullptr, PostKind::Normal);
    }
}

void HtmlPresenter::Attach(IGui* gui)
{
    gui_ = gui;
    hwnd_ = gui != nullptr ? gui->GetHwnd() : nullptr;
    // Declared outside the locked block so that the old thread and link are destroyed after the
    // mutex is released. Cutting the link can wait for a running page call, which must not happen
    // while pageMutex_ is held.
    std::unique_ptr<WindowThread> previous;
    std::unique_ptr<WeakLinkOwner<IGui>> previousLink;
    {
        std::lock_guard lock(pageMutex_);
        previousLink = std::move(guiLink_);
        guiLink_ = std::make_unique<WeakLinkOwner<IGui>>(gui);
        previous = std::move(windowThread_);
        windowThread_ = hwnd_ != nullptr ? WindowThread::Create(hwnd_) : nullptr;
    }
    CreateViewModels();
    // Dropping the earlier registrations keeps a second Attach from receiving an event twice.
    listener_.UnlistenAll();
    if (IProduct* product = GetProduct()) {
        listener_.ListenTyped(product, PluginIds::Preferences, static_cast<IDataEvent*>(this));
        listener_.ListenTyped(product, BroadcastEventId, static_cast<IDataEvent*>(this));
    }
}

void HtmlPresenter::Call(std::string_view function, std::string_view argument)
{
    // The strings are copied into the job because the views may be gone when it runs. Link() locks
    // pageMutex_ and releases it before RunOnWindowThread takes it again. Without a window the
    // call is dropped silently.
    RunOnWindowThread(Delegate(std::make_shared<JSJob>(Link(), std::string(function),
                                                       std::vector<std::string>{std::string(argument)})),
                      nullptr);
}

void HtmlPresenter::UpdateValue(std::int32_t code, std::int32_t value, std::string_view text)
{
    RunOnWindowThread(Delegate(std::make_shared<JS_VcpUpdateJob>(
                          Link(), "update_Data", std::vector<std::string>{std::string(text)}, code, value)),
                      nullptr);
}

// Edits the list of prefixes that FindViewModel consults while restricted_ is set; true takes the
// prefix off and false puts it on.
void HtmlPresenter::SetValue(bool remove, std::string_view prefix)
{
    std::lock_guard lock(allowedMutex_);
    if (remove) {
        if (auto found = allowedPrefixes_.find(prefix); found != allowedPrefixes_.end()) {
            allowedPrefixes_.erase(found);
        }
    } else {
        allowedPrefixes_.emplace(prefix);
    }
}

bool HtmlPresenter::RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token)
{
    // Held until the job is queued, so that Attach cannot replace the window thread in between. A
    // caller must not already hold this mutex.
    std::lock_guard lock(pageMutex_);
    // Without a window nothing would ever run the job.
    if (!windowThread_) {
        return false;
    }
    if (IExecute* executor = GetExecutor()) {
        return executor->ExecuteOn(windowThread_.get(), job, token, PostKind::Priority);
    }
    // Without an executor the job goes straight to the window thread, with the same priority.
    windowThread_->Post(PostKind::Priority, job, token);
    return true;
}

void HtmlPresenter::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (args == nullptr) {
        return;
    }
    if (sourceId == BroadcastEventId) {
        OnBroadcast(args->name);
    } else if (sourceId == PluginIds::Preferences) {
        OnPreferenceChanged(args->name);
    }
}

void HtmlPresenter::OnPreferenceChanged(std::string_view name)
{
    if (name != "always_on_top" && name != "transparency") {
        return;
    }
    auto* preferences = PluginAs<IPreference>(GetProduct(), PluginIds::Preferences);
    const HWND hwnd = hwnd_;
    if (preferences == nullptr || hwnd == nullptr) {
        return;
    }
    if (name == "always_on_top") {
        static_cast<void>(Platform::SetWindowPos(hwnd, preferences->GetAlwaysOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST,
                                                 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        return;
    }
    // Values outside the range are clamped before the cast, so 300 becomes 255, fully opaque,
    // instead of wrapping round to 44.
    const auto alpha = static_cast<BYTE>(std::clamp(preferences->GetTransparency(), 0, 255));
    const auto exStyle = Platform::GetWindowLongPtr(hwnd, GWL_EXSTYLE);
    if (alpha == 255) {
        Platform::SetWindowLongPtr(hwnd, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    } else {
        // The layered style must be on before the alpha is set, since the system refuses the
        // attributes for a window without it.
        Platform::SetWindowLongPtr(hwnd, GWL_EXSTYLE, exStyle | static_cast<LONG_PTR>(WS_EX_LAYERED));
    }
    // A window no longer layered keeps no alpha; it is opaque.
    static_cast<void>(Platform::SetLayeredWindowAttributes(hwnd, 0, alpha, LWA_ALPHA));
    static_cast<void>(Platform::UpdateWindow(hwnd));
}

// Passes display and DPI events to the window as a posted message, since the zoom helper belongs
// to the window's thread. A display change, or a DPI event without message arguments, posts zeros.
void HtmlPresenter::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (eventId == SystemEventId::DpiChanged) {
        if (const auto* message = dynamic_cast<const WmNotificationArgs*>(args)) {
            wParam = message->wParam;
            lParam = message->lParam;
        }
    } else if (eventId != SystemEventId::DisplayChange) {
        return;
    }
    // A window already gone needs no zoom.
    static_cast<void>(Platform::PostMessage(hwnd_, ReevaluateDpiMessage, wParam, lParam));
}

void HtmlPresenter::OnBroadcast(std::string_view text)
{
    // Broadcasts without this prefix are not meant for page functions. The test also ensures that
    // the text is not empty, so SplitList below has a front piece.
    if (text.substr(0, 3) != "js_") {
        return;
    }
    // "js_refresh,1,2" calls js_refresh with the arguments "1" and "2". The prefix stays part of
    // the function's name.
    std::vector<std::string> pieces = SplitList(text);
    std::string function = std::move(pieces.front());
    pieces.erase(pieces.begin());
    RunOnWindowThread(Delegate(std::make_shared<JSJob>(Link(), std::move(function), std::move(pieces))), nullptr);
}

WeakLink<IGui> HtmlPresenter::Link() const
{
    std::lock_guard lock(pageMutex_);
    return guiLink_ ? guiLink_->Link() : WeakLink<IGui>();
}

void HtmlPresenter::SetZoomHelper(std::unique_ptr<HtmlDlgZoomHelper> helper)
{
    zoom_ = std::move(helper);
    // These registrations have a listener of their own, so the UnlistenAll in Attach leaves them
    // alone and the two methods can run in either order.
    systemListener_.UnlistenAll();
    if (IProduct* product = GetProduct()) {
        systemListener_.ListenTyped(product, SystemEventId::DisplayChange, static_cast<ISystemEvent*>(this));
        systemListener_.ListenTyped(product, SystemEventId::DpiChanged, static_cast<ISystemEvent*>(this));
    }
}

// Splits the key at its first dot and finds who answers it. "this.zoom" gives null with `rest` as
// "zoom", so the caller uses the presenter itself. A null result for any other key means that
// neither its prefix nor "default" gave a model.
ViewModelBase* HtmlPresenter::ResolveViewModel(std::string_view key, std::string& prefix, std::string& rest)
{
    const std::size_t dot = key.find('.');
    if (dot != std::string_view::npos) {
        prefix = std::string(key.substr(0, dot));
        rest = std::string(key.substr(dot + 1));
        if (prefix == "this") {
            return nullptr;
        }
        if (ViewModelBase* model = FindViewModel(prefix)) {
            return model;
        }
    } else {
        prefix.clear();
    }
    // An unknown or disallowed prefix is treated as part of the name, so "foo.bar" goes to the
    // default model whole, not as "bar".
    rest = std::string(key);
    return FindViewModel("default");
}

ViewModelBase* HtmlPresenter::FindViewModel(std::string_view prefix) const
{
    ViewModelBase* model = ViewModel(prefix);
    if (model == nullptr || !restricted_.load()) {
        return model;
    }
    std::lock_guard lock(allowedMutex_);
    // The name is checked as the page wrote it, so a second name needs its own entry even when its
    // target is allowed. "default" needs one too.
    return allowedPrefixes_.find(prefix) != allowedPrefixes_.end() ? model : nullptr;
}

// Looks among the models first and then among the second names, so a model's own name wins. A
// second name is followed once only; one that points to another second name finds nothing.
ViewModelBase* HtmlPresenter::ViewModel(std::string_view name) const
{
    std::lock_guard lock(modelsMutex_);
    auto found = models_.find(name);
    if (found == models_.end()) {
        auto second = secondNames_.find(name);
        if (second == secondNames_.end()) {
            return nullptr;
        }
        found = models_.find(second->second);
        if (found == models_.end()) {
            return nullptr;
        }
    }
    // The pointer is used after the lock is released. The model it names stays in the map until
    // ClearViewModels.
    return found->second.get();
}

void HtmlPresenter::ClearViewModels()
{
    // The models are swapped out and destroyed after the lock is released, so a destructor that
    // looks up a view model does not meet a mutex already held.
    std::map<std::string, std::unique_ptr<ViewModelBase>, std::less<>> models;
    {
        std::lock_guard lock(modelsMutex_);
        models.swap(models_);
        secondNames_.clear();
    }
}

void HtmlPresenter::AddViewModel(std::string name, std::unique_ptr<ViewModelBase> model)
{
    std::lock_guard lock(modelsMutex_);
    // The first model under a name stays and a later one is discarded. Replacing it would destroy
    // a model whose pointer ViewModel may already have handed out.
    models_.try_emplace(std::move(name), std::move(model));
}

void HtmlPresenter::AddSecondName(std::string name, std::string target)
{
    std::lock_guard lock(modelsMutex_);
    // The first target given to a name is kept. The target need not exist yet, since it is looked
    // up at each use.
    secondNames_.try_emplace(std::move(name), std::move(target));
}

} // namespace Lumira
