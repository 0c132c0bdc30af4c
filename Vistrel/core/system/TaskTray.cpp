#include "Vistrel/core/system/TaskTray.h"

#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T3.h"

#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/AppRegistryValues.h"

#include "Platform/core/Clock.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/NotifyIcons.h"

namespace Lumira {

TaskTray::TaskTray() : thread_(std::make_unique<LumiraThread>()) { thread_->Start(); }

TaskTray::~TaskTray() { StopThread(); }

bool TaskTray::HasThread() const
{
    std::lock_guard lock(mutex_);
    return thread_ != nullptr;
}

void TaskTray::StopThread()
{
    std::unique_ptr<LumiraThread> thread;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
    }
    LumiraThread::StopAndDelete(thread);
}

bool TaskTray::ShowBalloonAsync(std::string_view title, std::string_view text, std::uint32_t displayMs)
{
    if (title.empty() || text.empty()) {
        return false;
    }
    auto job = std::make_shared<MemberFuncJob_T_T3<TaskTray, bool, std::string, std::string, std::uint32_t>>(
        this, &TaskTray::DoShowBalloon, std::string(title), std::string(text), displayMs);
    std::lock_guard lock(mutex_);
    if (!thread_) {
        return false;
    }
    if (IExecute* executor = GetExecutor()) {
        executor->ExecuteOn(thread_.get(), Delegate(job), nullptr, PostKind::InlineOrPriority);
    } else {
        thread_->Post(PostKind::InlineOrPriority, Delegate(job), nullptr);
    }
    return false;
}

void TaskTray::SetEntry(HWND window, UINT iconId)
{
    window_.store(window);
    iconId_.store(iconId);
}

// Each balloon holds the worker for its display time, so none overlaps the next.
bool TaskTray::DoShowBalloon(std::string title, std::string text, std::uint32_t displayMs)
{
    NOTIFYICONDATAW data;
    data.hWnd = window_.load();
    data.uID = iconId_.load();
    data.uFlags = NIF_INFO;
    data.szInfo = Platform::Utf8ToUtf16(text);
    data.szInfo = std::u16string(Platform::TruncateUtf16(data.szInfo, 255));
    data.szInfoTitle = std::u16string(Platform::TruncateUtf16(Platform::Utf8ToUtf16(title), 63));
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = displayMs == 0 ? DefaultBalloonMs : displayMs;
    const bool shown = Platform::Shell_NotifyIconW(NIM_MODIFY, data) != FALSE;
    Platform::GetClock().SleepFor(Platform::Milliseconds(data.uTimeout));
    return shown;
}

bool TaskTray::ShowBalloon(std::string_view text)
{
    if (text.data() == nullptr) {
        return false;
    }
    if (GetMessagingEnabled() == 0) {
        return false;
    }
    HWND window = nullptr;
    if (IProduct* product = GetProduct()) {
        if (IApp* app = product->GetApp()) {
            app->GetHandle(IApp::MainWindowHandle, window);
        }
    }
    NOTIFYICONDATAW data;
    data.hWnd = window;
    data.uID = TrayIconId;
    data.uFlags = NIF_INFO;
    data.szInfo = std::u16string(Platform::TruncateUtf16(Platform::Utf8ToUtf16(text), 255));
    data.szInfoTitle = u"Norvik Vistrel";
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = 10000;
    return Platform::Shell_NotifyIconW(NIM_MODIFY, data) != FALSE;
}

} // namespace Lumira
