/*
 * Shows notification balloons, either directly through ShowBalloon or in turn on a worker through
 * ShowBalloonAsync. The queued way posts two jobs, one that changes the icon's balloon and one
 * that waits out its display time. SetEntry has to name the window and icon before such a job
 * runs; the worker reads both as atomics. The mutex guards the worker pointer, which StopThread
 * takes away so that later requests find none.
 */
#include "Vistrel/core/system/TaskTray.h"

#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/jobs/DelayJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T3.h"

#include "Vistrel/core/product/App.h"
#include "Vistrel/core/system/AppRegistryValues.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/NotifyIcons.h"

namespace Lumira {

namespace {

// Serves both the delay job and the shell's timeout, so the two agree: 0 gives 5000 for each, 3000
// stays 3000.
std::uint32_t BalloonTimeout(std::uint32_t displayMs)
{
    return displayMs == 0 ? TaskTray::DefaultBalloonMs : displayMs;
}

} // namespace

TaskTray::TaskTray() : thread_(std::make_unique<LumiraThread>()) { thread_->Start(); }

TaskTray::~TaskTray()
{
    StopThread();
    // Waits for a balloon still being shown on a worker the stop gave up on.
    link_.Cut();
}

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
        // Taken out under the lock but stopped outside it, so a job that needs this mutex can
        // finish while the stop waits. A repeated call, such as the destructor's after an explicit
        // stop, hands on a null pointer.
        thread = std::move(thread_);
    }
    LumiraThread::StopAndDelete(thread);
}

bool TaskTray::ShowBalloonAsync(std::string_view title, std::string_view text, std::uint32_t displayMs)
{
    if (title.empty() || text.empty()) {
        return false;
    }
    // The job owns copies of the texts, as the caller's views may be gone when it runs.
    auto show = std::make_shared<MemberFuncJob_T_T3<TaskTray, bool, std::string, std::string, std::uint32_t>>(
        link_.Link(), &TaskTray::DoShowBalloon, std::string(title), std::string(text), displayMs);
    // The display time holds the worker, so none overlaps the next, but not the
    // tray's link: the wait touches nothing of the tray.
    auto shown = std::make_shared<DelayJob>(BalloonTimeout(displayMs));
    // Held over both posts, so StopThread cannot remove the worker between them and no other
    // caller's balloon gets between this one and its delay.
    std::lock_guard lock(mutex_);
    if (!thread_) {
        return false;
    }
    IExecute* executor = GetExecutor();
    const auto post = [&](const Delegate& job) {
        if (executor != nullptr) {
            executor->ExecuteOn(thread_.get(), job, nullptr, PostKind::InlineOrPriority);
        } else {
            thread_->Post(PostKind::InlineOrPriority, job, nullptr);
        }
    };
    post(Delegate(show));
    post(Delegate(shown));
    return false;
}

void TaskTray::SetEntry(HWND window, UINT iconId)
{
    window_.store(window);
    iconId_.store(iconId);
}

bool TaskTray::DoShowBalloon(std::string title, std::string text, std::uint32_t displayMs)
{
    NOTIFYICONDATAW data;
    data.hWnd = window_.load();
    data.uID = iconId_.load();
    // Marks only the balloon fields as valid, so the entry's icon, tip and callback stay as they
    // are.
    data.uFlags = NIF_INFO;
    data.szInfo = Platform::Utf8ToUtf16(text);
    data.szInfo = std::u16string(Platform::TruncateUtf16(data.szInfo, 255));
    // The shell's fields hold 256 and 64 units with the terminator, hence the cuts at 255 and 63.
    data.szInfoTitle = std::u16string(Platform::TruncateUtf16(Platform::Utf8ToUtf16(title), 63));
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = BalloonTimeout(displayMs);
    return Platform::Shell_NotifyIconW(NIM_MODIFY, data) != FALSE;
}

bool TaskTray::ShowBalloon(std::string_view text)
{
    // Rejects only a view without data; an empty text with a pointer goes on to the shell.
    if (text.data() == nullptr) {
        return false;
    }
    if (GetMessagingEnabled() == 0) {
        return false;
    }
    // Stays null without a product or application, and the shell call then finds no icon to
    // change.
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
