/*
 * Shows the about window as a popup whose content is an HTML page, and runs its own message loop
 * until a timer, a close command or WM_QUIT ends it. DoModal creates the window, InitDialog opens
 * the page, fills its fields and starts the timer, and End stores the result that DoModal returns.
 * Calls from the page enter through the static ForwardPageCall, which finds the active window in
 * globals under a mutex and sends it a message, so that OnPageCall answers on the window's thread.
 * The page host is borrowed when one is available; otherwise the dialog starts and later stops its
 * own.
 */
#include "Vistrel/core/shell/AboutDialog.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/PageHostStop.h"
#include "Vistrel/core/shell/PageScriptMethods.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/ui/Links.h"
#include "Vistrel/ui/PageHooks.h"
#include "Vistrel/ui/RunJScript.h"

#include "Platform/core/WholeNumber.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Timers.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/files/WindowsPath.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>

namespace Lumira {

namespace {

constexpr std::string_view AboutClass = "NorvikVistrelAbout";
constexpr UINT PageCallMessage = WM_APP + 0x1A0;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr LONG_PTR ClosedResult = 2;

// The host used by a dialog that was given none. It is not owned here, so it must outlive such a
// dialog.
std::atomic<Platform::HtmlHost*> g_programHost{nullptr};
// Guards the active dialog and its window, which are set and cleared together.
std::mutex g_activeMutex;
About* g_active = nullptr;
HWND g_activeWindow = nullptr;
std::function<void(About&)> g_onOpened;

// One page call on its way to the window. The method and arguments are borrowed from
// ForwardPageCall's caller, which is safe to do because SendMessage does not return before the
// window has handled the call.
struct PageCall {
    const std::string* method;
    const std::vector<std::string>* args;
    std::string answer;
};

// Null until WM_NCCREATE has stored the pointer.
About* AboutOf(HWND hwnd)
{
    return reinterpret_cast<About*>(Platform::GetWindowLongPtr(hwnd, GWLP_USERDATA));
}

LRESULT AboutWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The create parameter is the dialog that DoModal passed to CreateWindowEx. Messages that
        // arrive before this one find no dialog and get the default handling.
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        Platform::SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (About* about = AboutOf(hwnd)) {
        return about->WindowProc(message, wParam, lParam);
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterAboutClass()
{
    WNDCLASSEX windowClass;
    windowClass.lpfnWndProc = &AboutWndProc;
    windowClass.lpszClassName = std::string(AboutClass);
    // A second dialog finds the class already there.
    static_cast<void>(Platform::RegisterClassEx(windowClass));
}

// Page answers are JSON, so a text is quoted and escaped: en becomes "en" with its quotes.
std::string Text(const std::string& value) { return nlohmann::json(value).dump(); }

// The page may pass fewer arguments than expected; a missing one reads as an empty text.
std::string Arg(const std::vector<std::string>& args, std::size_t index)
{
    return index < args.size() ? args[index] : std::string();
}

} // namespace

std::string PanelTypeText(std::string_view panelId)
{
    constexpr std::string_view head = " (Panel ID: ";
    // Leaves room for the 12 characters of the head, the closing bracket and one spare, so the
    // whole text has at most PanelTextLimit - 1 characters. A longer id is cut, and the bracket is
    // kept.
    const std::size_t room = About::PanelTextLimit - 1 - head.size() - 1;
    return std::string(head) + std::string(panelId.substr(0, room)) + ")";
}

// The high byte is the major number and the low byte the minor, both written in decimal: 0x0105
// gives "1.05" and 0x020A gives "2.10". Zero stands for an unknown level.
std::string FirmwareText(std::uint16_t level)
{
    if (level == 0) {
        return "n/a";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", (level >> 8) & 0xFF, level & 0xFF);
    return text;
}

void SetProgramPageHost(Platform::HtmlHost* host) { g_programHost.store(host); }

void About::SetOnOpenedForTest(std::function<void(About&)> opened) { g_onOpened = std::move(opened); }

About::About(Platform::HtmlHost* host) : host_(host != nullptr ? host : g_programHost.load()) {}

About::~About()
{
    {
        std::lock_guard lock(g_activeMutex);
        // Another dialog may have become the active one since, and its entry must stay.
        if (g_active == this) {
            g_active = nullptr;
            g_activeWindow = nullptr;
        }
    }
    // Page calls can no longer find the window at this point, so it can be unhooked and destroyed.
    // The presenter goes after it, as messages sent during destruction still pass through
    // WindowProc, and before the dialog's own host. A borrowed host is left running.
    if (window_ != nullptr) {
        UnhookPageWindow(window_);
        Platform::DestroyWindow(window_);
    }
    presenter_.reset();
    if (ownHost_) {
        StopPageHostWhilePumping(*ownHost_);
    }
}

void About::SetField(const std::string& id, const std::string& text)
{
    // The field is recorded even without a host. Entries are appended, so setting the same id
    // twice leaves two of them.
    fields_.emplace_back(id, text);
    if (host_ != nullptr) {
        host_->SetElementText(id, text);
    }
}

void About::InitDialog()
{
    // The page that the navigation opens reads the fields that follow it.
    if (host_ != nullptr) {
        // The hook is taken off for the navigation and put back at the end of this method, once
        // the presenter exists.
        UnhookPageWindow(window_);
        host_->Navigate(StartPage);
    }
    AppInfo& info = *AppInfo::Get();
    SetField("prod_name", "Norvik Vistrel");
    SetField("prod_version", GetVersionString(info));
    SetField("prod_build", GetBuildInfo(info));
    std::string scaler;
    IProduct* product = GetProduct();
    // Without the DDC plug-in the field stays empty; with the plug-in but no cached level it reads
    // "n/a".
    if (auto* ddc = PluginAs<IDdc>(product, PluginIds::Ddc)) {
        std::int32_t minimum = 0, maximum = 0, current = 0;
        // The firmware level the DDC plug-in cached: the dialog must not wait behind queued monitor work.
        if (!ddc->GetCachedVCP(TestSystemInfo::GetProductDisplayIndex(), VcpCode::FirmwareLevel, minimum, maximum,
                               current)) {
            // A failed call may have changed the output, so it is set back to the unknown level.
            current = 0;
        }
        scaler = FirmwareText(current);
    }
    SetField("prod_scaler", scaler);
    // This line builds no colour-space plug-in: the panel id is empty.
    SetField("prod_type", PanelTypeText(""));
    if (product != nullptr) {
        auto* preferences = PluginAs<IPreference>(product, PluginIds::Preferences);
        if (preferences != nullptr && preferences->GetAlwaysOnTop() && window_ != nullptr) {
            RECT rect;
            // A dialog whose window has gone needs no place on top.
            if (Platform::GetWindowRect(window_, &rect)) {
                // Passes the position and size just read, so only the place above other windows
                // changes.
                static_cast<void>(Platform::SetWindowPos(window_, HWND_TOPMOST, rect.left, rect.top,
                                                         rect.right - rect.left, rect.bottom - rect.top, 0));
            }
        }
    }
    // No presenter exists yet, so this sizes the window directly and CreatePresenter meets it at
    // its final size. The second call goes through the presenter's zoom helper when it has one.
    Resize(DialogWidth, DialogHeight);
    presenter_ = CreatePresenter(this);
    Resize(DialogWidth, DialogHeight);
    // The page has loaded: whatever the page announces comes after the
    // navigation, so the zoom and the hook hold from here on.
    if (host_ != nullptr) {
        if (HtmlDlgZoomHelper* zoom = presenter_->GetZoomHelper()) {
            static_cast<void>(zoom->SetDpiZoom(0)); // the DPI percent applied; nothing to check
        }
        HookPageWindow(window_);
    }
    // Without the timer the dialog stays until the user closes it.
    static_cast<void>(Platform::SetTimer(window_, CloseTimer, CloseAfterMs));
}

// Returns the value given to End, or -1 when the window cannot be created. The owner is not used.
LONG_PTR About::DoModal(HWND)
{
    if (host_ == nullptr) {
        ownHost_ = std::make_unique<Platform::HtmlHost>();
        auto folder = Platform::MapWindowsPath(GetUIFolder());
        // If the host does not start, host_ stays null and the dialog runs without a page; the
        // timer still closes it.
        if (folder && ownHost_->Start(*folder, &About::ForwardPageCall)) {
            host_ = ownHost_.get();
        }
    }
    RegisterAboutClass();
    // Created without the visible style: the window stays hidden until the page calls jsShowUI.
    window_ = Platform::CreateWindowEx(0, AboutClass, "Norvik Vistrel", WS_POPUP, 0, 0, 500, 350, nullptr, nullptr,
                                       nullptr, this);
    if (window_ == nullptr) {
        return -1;
    }
    {
        // Must come before InitDialog, because the page it opens may call back at once, and
        // without an active window it would be answered "null".
        std::lock_guard lock(g_activeMutex);
        g_active = this;
        g_activeWindow = window_;
    }
    InitDialog();
    if (g_onOpened) {
        g_onOpened(*this);
    }
    MSG message;
    // The null window filter takes the messages of all windows on this thread, so the others keep
    // working while the dialog is open.
    while (!ended_ && Platform::GetMessage(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(message)) {
            Platform::TranslateMessage(&message);
            Platform::DispatchMessage(&message);
        }
    }
    if (!ended_) {
        // WM_QUIT ends the application's loop too.
        Platform::PostQuitMessage(static_cast<int>(message.wParam));
    }
    return result_;
}

void About::Resize(std::int32_t width, std::int32_t height)
{
    // With a zoom helper the size is handed to it, so that it can take the zoom into account;
    // otherwise it is applied as given.
    if (presenter_ && presenter_->GetZoomHelper() != nullptr) {
        presenter_->GetZoomHelper()->Resize(width, height);
    } else {
        // Only our own window is resized; one that is gone needs no size.
        static_cast<void>(Platform::SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER));
    }
}

// True means the message is swallowed and DoModal does not dispatch it. Messages for other windows
// pass untouched.
bool About::PreTranslateMessage(MSG& message)
{
    if (message.hwnd != window_) {
        return false;
    }
    if (message.message == WM_KEYDOWN) {
        switch (message.wParam) {
        case 27: case 116: case 107: case 109: case 145: case 187: case 189:
            return true;
        default:
            // Both ends are included: 166 and 172 are swallowed, 165 and 173 go on to the page's
            // filter.
            if (message.wParam >= 166 && message.wParam <= 172) {
                return true;
            }
        }
    }
    // The page's accelerators: what the filter swallows never reaches it.
    if (IsKeyMessage(message.message) && FilterPageKey(message) == 0) {
        return true;
    }
    // Posted by WindowProc when the timer fires. A window timer repeats, so it is stopped before
    // the dialog ends with result 1.
    if (message.message == WM_COMMAND && message.wParam == CloseTimer) {
        Platform::KillTimer(window_, CloseTimer);
        End(1);
        return true;
    }
    // Tests one bit of the parameter: 0x00780008 is swallowed, 0x00780000 is not.
    if (message.message == 0x020A && (message.wParam & 0x0008) != 0) {
        return true;
    }
    return false;
}

// Marks the loop as finished without destroying the window, which is left to the destructor. Page
// calls that arrive from here on find no active window.
void About::End(LONG_PTR result)
{
    ended_ = true;
    result_ = result;
    {
        std::lock_guard lock(g_activeMutex);
        if (g_active == this) {
            g_active = nullptr;
            g_activeWindow = nullptr;
        }
    }
    // A borrowed host goes back to the program's main page; the dialog's own host is stopped by
    // the destructor.
    if (host_ != nullptr && host_ != ownHost_.get()) {
        UnhookPageWindow(window_);
        host_->Navigate("index.html");
    }
}

LRESULT About::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted and sent alike, the presenter sees the message first: a DPI change
    // reaches its zoom helper.
    if (presenter_) {
        MSG msg;
        msg.hwnd = window_;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        if (presenter_->PreTranslateMessage(msg)) {
            return 0;
        }
    }
    switch (message) {
    case WM_TIMER:
        // The timer does not end the dialog here: it posts a command that PreTranslateMessage
        // picks up in the message loop.
        if (wParam == CloseTimer) {
            // A dialog already gone needs no close.
            static_cast<void>(Platform::PostMessage(window_, WM_COMMAND, CloseTimer, 0));
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) {
            End(ClosedResult);
            return 0;
        }
        break;
    case PageCallMessage: {
        // The structure lives on the stack of the waiting sender. The result 1 tells it that the
        // answer was filled in, where 0 means nobody handled the call.
        auto* call = reinterpret_cast<PageCall*>(lParam);
        call->answer = OnPageCall(*call->method, *call->args);
        return 1;
    }
    default:
        break;
    }
    return Platform::DefWindowProc(window_, message, wParam, lParam);
}

// The dialog answers its own methods first and offers the others to the presenter. What neither
// knows gets "null", so the page receives an answer in every case.
std::string About::OnPageCall(const std::string& method, const std::vector<std::string>& args)
{
    if (method == "jsShowUI") {
        shown_.store(true);
        Platform::ShowWindow(window_, SW_SHOW);
        return "null";
    }
    if (method == "jsResizeUI") {
        const auto width = Platform::ParseWholeNumber(Arg(args, 0));
        const auto height = Platform::ParseWholeNumber(Arg(args, 1));
        // Sizes that are no whole numbers or are negative are ignored: "640" and "480" resize the
        // window, "-1" and "480" do not.
        if (width && height && *width >= 0 && *height >= 0) {
            Resize(*width, *height);
        }
        return "null";
    }
    if (method == "jsGetLangCode") {
        return Text(GetUILanguageCode());
    }
    if (auto answer = AnswerPresenterCall(presenter_.get(), method, args)) {
        return *answer;
    }
    return "null";
}

std::string About::ForwardPageCall(const std::string& method, const std::vector<std::string>& args)
{
    HWND window = nullptr;
    {
        // The lock is held for the copy alone. If it were held across SendMessage, the window's
        // thread could be waiting for it in End and never handle the message.
        std::lock_guard lock(g_activeMutex);
        window = g_activeWindow;
    }
    if (window == nullptr) {
        return "null";
    }
    PageCall call{&method, &args, "null"};
    if (Platform::SendMessage(window, PageCallMessage, 0, reinterpret_cast<LPARAM>(&call)) == 0) {
        return "null";
    }
    return call.answer;
}

bool About::CallScript(const std::string& function, const std::vector<std::string>& args)
{
    return RunJScript(PageDocument{host_, std::nullopt}, function, args);
}

std::int32_t About::Zoom(std::int32_t percent)
{
    // Zero only asks for the current value: after Zoom(125), Zoom(0) returns 125 and runs no
    // script. The value is kept even when there is no host to apply it.
    if (percent != 0) {
        zoom_ = percent;
        if (host_ != nullptr) {
            // A page that did not announce jsZoom keeps its zoom.
            static_cast<void>(host_->RunScript("jsZoom", {std::to_string(percent)}));
        }
    }
    return zoom_;
}

void ShowAboutDialog(HWND owner)
{
    // Blocks until the dialog has ended; its destructor then removes the window and stops a host
    // of its own.
    About dialog;
    dialog.DoModal(owner);
}

} // namespace Lumira
