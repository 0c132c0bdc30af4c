// Runs jobs on the thread of an existing window (the hidden main window, a
// page window): it replaces the window's procedure and runs one queued job
// each time its private run-work message arrives. It has no thread of its own.
#pragma once

#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/threads/WorkerState.h"

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Lumira {

class WindowThread : public ILumiraThread {
public:
    // A thread attached to `window` at once; the caller owns it.
    static std::unique_ptr<WindowThread> Create(HWND window);

    explicit WindowThread(HWND window);
    // Detaches; jobs still queued are cancelled and never touch this object.
    ~WindowThread() override;
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // Inline on the window's thread; otherwise posted and waited for. Throws
    // ExecuteRefused ("bad exception") when detached.
    JobResult Execute(const Delegate& job) override;
    // Kinds 0 and 1 run at once on the window's thread; every other post is
    // queued. Refused (no token) while detached: nothing would ever run it.
    void Post(PostKind kind, const Delegate& job, std::shared_ptr<IWorkToken>* token) override;
    void PostWithToken(const Delegate& job, std::shared_ptr<IWorkToken>* token) override;
    bool IsInThread() const override;
    // Start attaches and Stop detaches.
    void Start() override { Attach(); }
    void Stop(std::uint32_t) override { Detach(); }
    // A window thread keeps no job list to clear.
    void ClearJobs() override {}

    // Nothing when the window is gone.
    void Attach();
    // The window's own thread puts the previous procedure back when it gets to
    // the detach message, after the messages already waiting.
    void Detach();
    bool Enqueue(const std::shared_ptr<WorkOperation>& operation);

    HWND GetWindow() const { return window_; }
    // 0 while detached.
    DWORD GetThreadId() const { return threadId_.load(); }

private:
    static LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    const HWND window_;
    std::atomic<DWORD> threadId_{0};
    // The queue, its lock, the done signal and the sequence counter, shared
    // with the window's map entry.
    std::shared_ptr<WorkerState> state_;
    // The attachment this object made last; a detach message undoes only it.
    std::atomic<std::uint64_t> attachment_{0};
    // Serialises posts with the detach message, so every run-work message of
    // an accepted post reaches the window before the detach message does.
    std::mutex postMutex_;
};

} // namespace Lumira
