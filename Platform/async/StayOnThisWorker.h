// For a pool job that does nothing but run one request while its caller is
// blocked waiting for it. Inside the scope, resume_background() goes on on this
// worker instead of handing the coroutine to another one: the hand-off would
// wake a second thread only for this one to go idle, a wake-up per hop on the
// request's path. Work that suspends for real (a reply, a completion from
// another thread) is resumed where it would have been.
//
// Only a thread of the pool behind resume_background() is affected; anywhere
// else, resume_background() hands over as always, so a caller's thread never
// ends up running the request itself. Scopes nest.
#pragma once

namespace Platform {

class StayOnThisWorker {
public:
    StayOnThisWorker() noexcept;
    ~StayOnThisWorker();
    StayOnThisWorker(const StayOnThisWorker&) = delete;
    StayOnThisWorker& operator=(const StayOnThisWorker&) = delete;

    // True on a pool thread inside a scope.
    static bool Applies() noexcept;

private:
    bool outer_;
};

} // namespace Platform
