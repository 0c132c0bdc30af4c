// An asynchronous operation in the manner of IAsyncOperation: a coroutine that
// starts at once on the calling thread, can be awaited by another coroutine and
// waited on with get(), and carries either a result or the exception it ended with.
//
// The result lives in a shared, reference-counted state, apart from the
// coroutine frame: the frame frees itself when the body ends, and the Task
// object may be dropped before or after that without harm.
//
// A failure cannot vanish: when the state of a task that ended failed goes away
// and nobody read the result (get() or co_await), the error is written to the
// debug output, and a sanitizer build aborts. FireAndForget is the way to leave
// a task unread on purpose.
#pragma once

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Platform {

template <class T>
class Task;
template <class T>
class TaskCompletionSource;

namespace Detail {

// Logs a failure that no one read; aborts in a sanitizer build.
void ReportUnreadFailure(const std::exception_ptr& error) noexcept;

// What every task state has, whatever its result type.
class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    // The last reference is going: nothing else can touch the state.
    ~TaskStateBase()
    {
        if (error_ && handedOut_ && !read_) {
            ReportUnreadFailure(error_);
        }
    }

    // A Task now holds this state, so someone can read it.
    void MarkHandedOut() noexcept
    {
        std::lock_guard lock(mutex_);
        handedOut_ = true;
    }

    // Takes no lock, so a waiter may poll it while the task completes.
    bool IsReady() const noexcept { return done_.load(std::memory_order_acquire); }

    void WaitUntilDone() const
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return done_.load(std::memory_order_relaxed); });
    }

    // Registers the coroutine to resume on completion. False when the task is
    // already complete, so the caller goes on at once instead of suspending.
    bool SetContinuation(std::coroutine_handle<> continuation)
    {
        std::lock_guard lock(mutex_);
        if (done_) {
            return false;
        }
        if (continuation_) {
            throw std::logic_error("a task can have only one awaiter at a time");
        }
        continuation_ = continuation;
        return true;
    }

    void StoreException(std::exception_ptr error) noexcept
    {
        std::lock_guard lock(mutex_);
        if (!done_) {
            error_ = std::move(error);
        }
    }

    // Marks the task complete, wakes get() and hands back the awaiting
    // coroutine (if any) for the caller to resume. The caller must hold a
    // reference to this state for the duration of the call.
    std::coroutine_handle<> Complete() noexcept
    {
        std::coroutine_handle<> next;
        {
            std::lock_guard lock(mutex_);
            // Release: a reader that sees it done without the lock sees the result too.
            done_.store(true, std::memory_order_release);
            next = std::exchange(continuation_, {});
        }
        cv_.notify_all();
        return next;
    }

protected:
    // Caller holds mutex_.
    void RethrowIfFailed()
    {
        read_ = true;
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    // Written under mutex_; read without it by IsReady().
    std::atomic<bool> done_{false};
    bool handedOut_ = false;
    bool read_ = false;
    std::exception_ptr error_;
    std::coroutine_handle<> continuation_;
};

template <class T>
class TaskState final : public TaskStateBase {
public:
    template <class U>
    void StoreValue(U&& value)
    {
        std::lock_guard lock(mutex_);
        if (!done_) {
            value_.emplace(std::forward<U>(value));
        }
    }

    // Copyable results can be read any number of times; a move-only result
    // is handed over once.
    T Result()
    {
        std::lock_guard lock(mutex_);
        RethrowIfFailed();
        if (!value_) {
            throw std::logic_error("the task's result was already taken");
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            return *value_;
        } else {
            T out = std::move(*value_);
            value_.reset();
            return out;
        }
    }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> final : public TaskStateBase {
public:
    void Result()
    {
        std::lock_guard lock(mutex_);
        RethrowIfFailed();
    }
};

template <class T>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}

    bool await_ready() const
    {
        if (!state_) {
            throw std::logic_error("awaiting an empty task");
        }
        return state_->IsReady();
    }

    bool await_suspend(std::coroutine_handle<> awaiting)
    {
        // Once registered, the awaiting coroutine may resume on another thread
        // and free this awaiter before the call returns: keep the state locally.
        auto state = state_;
        return state->SetContinuation(awaiting);
    }

    T await_resume() { return state_->Result(); }

private:
    std::shared_ptr<TaskState<T>> state_;
};

template <class T>
class TaskPromise;

// Frees the frame first, then completes the state and passes control straight
// to the awaiting coroutine, so long chains do not grow the stack.
struct TaskFinalAwaiter {
    bool await_ready() const noexcept { return false; }

    template <class T>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<TaskPromise<T>> frame) noexcept
    {
        std::shared_ptr<TaskState<T>> state = std::move(frame.promise().state_);
        frame.destroy();
        std::coroutine_handle<> next = state->Complete();
        if (next) {
            return next;
        }
        return std::noop_coroutine();
    }

    void await_resume() const noexcept {}
};

template <class T>
class TaskPromiseBase {
public:
    TaskPromiseBase() : state_(std::make_shared<TaskState<T>>()) {}

    Task<T> get_return_object() { return Task<T>(state_); }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    TaskFinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { state_->StoreException(std::current_exception()); }

protected:
    friend struct TaskFinalAwaiter;
    std::shared_ptr<TaskState<T>> state_;
};

template <class T>
class TaskPromise final : public TaskPromiseBase<T> {
public:
    template <class U = T>
        requires std::is_convertible_v<U&&, T>
    void return_value(U&& value)
    {
        this->state_->StoreValue(std::forward<U>(value));
    }
};

template <>
class TaskPromise<void> final : public TaskPromiseBase<void> {
public:
    void return_void() const noexcept {}
};

// Shared by the copies of one completion source. Dropping the last copy
// without a result fails the task, so no awaiter waits for ever.
template <class T>
class CompletionSourceState {
public:
    CompletionSourceState() : state_(std::make_shared<TaskState<T>>()) {}
    CompletionSourceState(const CompletionSourceState&) = delete;
    CompletionSourceState& operator=(const CompletionSourceState&) = delete;

    ~CompletionSourceState()
    {
        if (!claimed_.exchange(true)) {
            state_->StoreException(
                std::make_exception_ptr(std::runtime_error("the operation was abandoned before it completed")));
            Resume(state_->Complete());
        }
    }

    template <class... U>
    bool SetResult(U&&... value)
    {
        if (claimed_.exchange(true)) {
            return false;
        }
        if constexpr (!std::is_void_v<T>) {
            state_->StoreValue(std::forward<U>(value)...);
        }
        // Keep the state alive while the awaiting coroutine runs.
        auto state = state_;
        Resume(state->Complete());
        return true;
    }

    bool SetException(std::exception_ptr error)
    {
        if (claimed_.exchange(true)) {
            return false;
        }
        if (!error) {
            error = std::make_exception_ptr(std::invalid_argument("a task cannot fail with an empty exception"));
        }
        state_->StoreException(std::move(error));
        auto state = state_;
        Resume(state->Complete());
        return true;
    }

    const std::shared_ptr<TaskState<T>>& State() const { return state_; }

private:
    static void Resume(std::coroutine_handle<> next)
    {
        if (next) {
            next.resume();
        }
    }

    std::shared_ptr<TaskState<T>> state_;
    std::atomic<bool> claimed_{false};
};

} // namespace Detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = Detail::TaskPromise<T>;

    // An empty task: get() and co_await fail with std::logic_error.
    Task() = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Blocks until the task is complete; returns its result or rethrows its exception.
    T get() const
    {
        if (!state_) {
            throw std::logic_error("waiting on an empty task");
        }
        state_->WaitUntilDone();
        return state_->Result();
    }

    bool is_ready() const { return state_ && state_->IsReady(); }

    template <class U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U &&, T>)
    static Task FromResult(U&& value)
    {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->StoreValue(std::forward<U>(value));
        state->Complete();
        return Task(std::move(state));
    }

    static Task FromResult()
        requires std::is_void_v<T>
    {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->Complete();
        return Task(std::move(state));
    }

    static Task FromException(std::exception_ptr error)
    {
        if (!error) {
            error = std::make_exception_ptr(std::invalid_argument("a task cannot fail with an empty exception"));
        }
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->StoreException(std::move(error));
        state->Complete();
        return Task(std::move(state));
    }

    Detail::TaskAwaiter<T> operator co_await() const noexcept { return Detail::TaskAwaiter<T>(state_); }

private:
    friend class Detail::TaskPromiseBase<T>;
    friend class TaskCompletionSource<T>;

    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : state_(std::move(state))
    {
        state_->MarkHandedOut();
    }

    std::shared_ptr<Detail::TaskState<T>> state_;
};

// Makes a Task out of a callback-style completion. Copies share one operation;
// the first SetResult or SetException wins (later ones return false). If every
// copy is dropped without either, the task fails as abandoned.
// The awaiting coroutine, if any, resumes inside SetResult/SetException.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : source_(std::make_shared<Detail::CompletionSourceState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(source_->State()); }

    template <class U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U &&, T>)
    bool SetResult(U&& value) const
    {
        return source_->SetResult(std::forward<U>(value));
    }

    bool SetResult() const
        requires std::is_void_v<T>
    {
        return source_->SetResult();
    }

    bool SetException(std::exception_ptr error) const { return source_->SetException(std::move(error)); }

private:
    std::shared_ptr<Detail::CompletionSourceState<T>> source_;
};

// `co_await resume_background();` continues the coroutine on the thread pool
// (on the same pool thread inside a StayOnThisWorker scope).
struct BackgroundAwaiter {
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> coroutine) const;
    void await_resume() const noexcept {}
};

inline BackgroundAwaiter resume_background() noexcept { return {}; }

} // namespace Platform
