// Where jobs run: the product decides between its worker, the main window's
// thread, the active page's window thread and threads of their own, and makes
// timers. The product publishes it as the process-wide executor.
#pragma once

#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/product/IPresenter2.h"
#include "Vistrel/core/threads/IWorkToken.h"
#include "Vistrel/core/jobs/Object.h"
#include "Vistrel/core/timers/TimerToken.h"

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Lumira {

class IExecute {
public:
    virtual ~IExecute() = default;

    // The active presenter's window thread, else the main window's thread
    // (answering false then, though the job was posted).
    virtual bool ExecuteOnUi(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) = 0;
    // The product's worker; false only when there is none.
    virtual bool ExecuteAsync(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) = 0;
    // The given thread, or the worker when none is given.
    virtual bool ExecuteOn(ILumiraThread* thread, const Delegate& job, std::shared_ptr<IWorkToken>* token,
                           PostKind kind) = 0;
    // A new operating-system thread that runs the job once without a token.
    virtual bool RunOnNewThread(const Delegate& job) = 0;
    // A timer of the main window; id 0 asks for a new id.
    virtual bool SetTimer(UINT_PTR timerId, std::uint32_t intervalMs, bool repeat, std::shared_ptr<ILumiraJob> job,
                          TimerToken* token) = 0;
    // Calls `function` with the active presenter when `object` is that presenter.
    virtual bool InvokeOnPresenter(Object* object, const std::function<void(IPresenter2&)>& function) = 0;
};

// The process-wide executor: null until a product starts.
IExecute* GetExecutor();
void SetExecutor(IExecute* executor);
// Clears the executor only when it is still `executor`.
void ClearExecutor(IExecute* executor);

} // namespace Lumira
