#include "Vistrel/core/shell/PageDialog.h"

#include "Vistrel/core/shell/PageScriptMethods.h"
#include "Vistrel/core/shell/Presenter_NorvikAIO.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/ui/PageHooks.h"
#include "Vistrel/ui/RunJScript.h"

#include "Platform/core/WholeNumber.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/htmlhost/TrayStartPage.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

namespace Lumira {

namespace {

constexpr std::string_view PageClass = "NorvikVistrelPage";
constexpr std::string_view DispatchClass = "NorvikVistrelPageDispatch";
constexpr UINT OpenMessage = WM_APP + 0x1A1;
constexpr UINT CallMessage = WM_APP + 0x1A2;
constexpr UINT EndMessage = WM_APP + 0x1A3;

struct Opened {
    std::uint64_t page;
    const std::string* name;
};

struct Call {
    std::uint64_t page;
    const std::string* method;
    const std::vector<std::string>* args;
    std::string answer = "null";
};

// Touched only on the owning thread; the window handle is read by host threads.
struct Dialogs {
    Platform::HtmlHost* host = nullptr;
    std::map<std::uint64_t, std::unique_ptr<PageDialog>> open;
};
Dialogs g_dialogs;
std::mutex g_windowMutex;
HWND g_dispatch = nullptr;

std::string Arg(const std::vector<std::string>& args, std::size_t index)
{
    return index < args.size() ? args[index] : std::string();
}

PageDialog* DialogOf(HWND hwnd) { return reinterpret_cast<PageDialog*>(Platform::GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

LRESULT PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        Platform::SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Posted and sent alike, the presenter sees the message first.
    if (PageDialog* dialog = DialogOf(hwnd)) {
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        if (dialog->PreTranslateMessage(msg)) {
            return 0;
        }
        // The accelerator hook: browser keys never reach the page.
        if (IsKeyMessage(message) && FilterPageKey(msg) == 0) {
            return 0;
        }
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DispatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OpenMessage) {
        const auto* opened = reinterpret_cast<const Opened*>(lParam);
        if (g_dialogs.host != nullptr && g_dialogs.open.count(opened->page) == 0) {
            g_dialogs.open[opened->page] = std::make_unique<PageDialog>(g_dialogs.host, opened->page, *opened->name);
        }
        return 1;
    }
    if (message == CallMessage) {
        auto* call = reinterpret_cast<Call*>(lParam);
        auto found = g_dialogs.open.find(call->page);
        if (found != g_dialogs.open.end()) {
            call->answer = found->second->OnPageCall(*call->method, *call->args);
        }
        return 1;
    }
    if (message == EndMessage) {
        g_dialogs.open.erase(static_cast<std::uint64_t>(wParam));
        return 1;
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// Nothing when the owning thread is gone.
void SendToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = nullptr;
    {
        std::lock_guard lock(g_windowMutex);
        window = g_dispatch;
    }
    if (window != nullptr) {
        static_cast<void>(Platform::SendMessage(window, message, wParam, lParam));
    }
}

void RegisterClasses()
{
    WNDCLASSEX page;
    page.lpfnWndProc = &PageProc;
    page.lpszClassName = std::string(PageClass);
    // A second attach finds the classes already there.
    static_cast<void>(Platform::RegisterClassEx(page));
    WNDCLASSEX dispatch;
    dispatch.lpfnWndProc = &DispatchProc;
    dispatch.lpszClassName = std::string(DispatchClass);
    static_cast<void>(Platform::RegisterClassEx(dispatch));
}

} // namespace

PageDialog::PageDialog(Platform::HtmlHost* host, std::uint64_t page, std::string name)
    : host_(host), page_(page), name_(std::move(name))
{
    window_ = Platform::CreateWindowEx(0, PageClass, name_, WS_POPUP, 0, 0, 500, 350, nullptr, nullptr, nullptr,
                                       this);
    presenter_ = CreatePresenter(this);
    // The page has loaded once its stream opened, which made this dialog: its
    // zoom follows the monitor's DPI from now on and its window is hooked.
    if (HtmlDlgZoomHelper* zoom = presenter_->GetZoomHelper()) {
        static_cast<void>(zoom->SetDpiZoom(0)); // the DPI percent applied; nothing to check
    }
    HookPageWindow(window_);
}

PageDialog::~PageDialog()
{
    // The presenter first: its jobs and view models use the window.
    presenter_.reset();
    if (window_ != nullptr) {
        UnhookPageWindow(window_);
        // Its last messages find no dialog.
        Platform::SetWindowLongPtr(window_, GWLP_USERDATA, 0);
        Platform::DestroyWindow(window_);
    }
}

bool PageDialog::PreTranslateMessage(const MSG& message)
{
    return presenter_ && presenter_->PreTranslateMessage(message);
}

bool PageDialog::CallScript(const std::string& function, const std::vector<std::string>& args)
{
    return RunJScript(PageDocument{host_, page_}, function, args);
}

std::int32_t PageDialog::Zoom(std::int32_t percent)
{
    if (percent != 0) {
        zoom_ = percent;
        // A page that did not announce jsZoom keeps its zoom.
        static_cast<void>(host_ != nullptr && host_->RunScript(page_, "jsZoom", {std::to_string(percent)}));
    }
    return zoom_;
}

std::string PageDialog::OnPageCall(const std::string& method, const std::vector<std::string>& args)
{
    if (method == "jsShowUI") {
        Platform::ShowWindow(window_, SW_SHOW);
        return "null";
    }
    if (method == "jsResizeUI") {
        const auto width = Platform::ParseWholeNumber(Arg(args, 0));
        const auto height = Platform::ParseWholeNumber(Arg(args, 1));
        if (width && height && *width >= 0 && *height >= 0) {
            if (presenter_ && presenter_->GetZoomHelper() != nullptr) {
                presenter_->GetZoomHelper()->Resize(*width, *height);
            } else {
                static_cast<void>(
                    Platform::SetWindowPos(window_, nullptr, 0, 0, *width, *height, SWP_NOMOVE | SWP_NOZORDER));
            }
        }
        return "null";
    }
    if (method == "jsGetLangCode") {
        return nlohmann::json(GetUILanguageCode()).dump();
    }
    return AnswerPresenterCall(presenter_.get(), method, args).value_or("null");
}

namespace PageDialogs {

void Attach(Platform::HtmlHost& host)
{
    RegisterClasses();
    g_dialogs.host = &host;
    HWND window = Platform::CreateWindowEx(0, DispatchClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                           nullptr);
    {
        std::lock_guard lock(g_windowMutex);
        g_dispatch = window;
    }
    host.SetPageHandlers(
        [](std::uint64_t page, const std::string& name) {
            // The start page is the tray's, with no dialog of its own.
            if (name == Platform::TrayStartPageName) {
                return;
            }
            Opened opened{page, &name};
            SendToOwner(OpenMessage, 0, reinterpret_cast<LPARAM>(&opened));
        },
        [](std::uint64_t page, const std::string& method, const std::vector<std::string>& args) {
            Call call{page, &method, &args};
            SendToOwner(CallMessage, 0, reinterpret_cast<LPARAM>(&call));
            return call.answer;
        },
        [](std::uint64_t page) { SendToOwner(EndMessage, static_cast<WPARAM>(page), 0); });
}

void Detach()
{
    HWND window = nullptr;
    {
        std::lock_guard lock(g_windowMutex);
        window = g_dispatch;
        g_dispatch = nullptr;
    }
    g_dialogs.open.clear();
    g_dialogs.host = nullptr;
    if (window != nullptr) {
        Platform::DestroyWindow(window);
    }
}

std::vector<std::uint64_t> Pages()
{
    std::vector<std::uint64_t> pages;
    for (const auto& entry : g_dialogs.open) {
        pages.push_back(entry.first);
    }
    return pages;
}

PageDialog* Find(std::uint64_t page)
{
    auto found = g_dialogs.open.find(page);
    return found == g_dialogs.open.end() ? nullptr : found->second.get();
}

} // namespace PageDialogs

} // namespace Lumira
