#include "Platform/async/CallerContext.h"

#include <stdexcept>

namespace Platform {

namespace {

// Resumes the coroutine once: on the dispatcher when the item runs, or, when
// the dispatcher drops the item unrun, where it is dropped, marked lost, so
// the frame and what it holds are never leaked.
class Resumption {
public:
    Resumption(std::coroutine_handle<> coroutine, std::shared_ptr<bool> lost)
        : coroutine_(coroutine), lost_(std::move(lost))
    {
    }
    Resumption(Resumption&& other) noexcept
        : coroutine_(std::exchange(other.coroutine_, nullptr)), lost_(std::move(other.lost_))
    {
    }
    Resumption(const Resumption&) = delete;
    Resumption& operator=(const Resumption&) = delete;
    Resumption& operator=(Resumption&&) = delete;
    ~Resumption()
    {
        if (coroutine_) {
            *lost_ = true;
            std::exchange(coroutine_, nullptr).resume();
        }
    }

    void operator()() { std::exchange(coroutine_, nullptr).resume(); }

private:
    std::coroutine_handle<> coroutine_;
    std::shared_ptr<bool> lost_;
};

} // namespace

bool CallerContext::Awaiter::await_suspend(std::coroutine_handle<> coroutine)
{
    // std::function needs a copyable target; the shared holder keeps one owner.
    // A refused post drops its copy, and the last holder resumes it, lost.
    auto resumption = std::make_shared<Resumption>(coroutine, lost);
    static_cast<void>(dispatcher->Post([resumption] { (*resumption)(); }));
    return true;
}

void CallerContext::Awaiter::await_resume() const
{
    if (*lost) {
        throw std::runtime_error("the caller's thread stopped before the work got back");
    }
}

} // namespace Platform
