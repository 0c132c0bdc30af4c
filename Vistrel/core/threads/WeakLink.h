// A weak link to an object that jobs, timers and callbacks on other threads
// may reach after it has gone. The object's owner cuts the link when the object
// goes; a user holds the link for the length of one call. Once Cut() returns,
// no call through the link runs on another thread and none starts, so the
// object may go.
//
// Holding is a count, not a lock. Several threads may hold one link at once
// (the object guards its own state), and a call may hold it again on its own
// thread, as a job that an executor runs inline from inside another linked call
// does, without waiting for itself. A Cut on a thread that holds the link
// waits only for the other threads' holds (waiting for its own would never
// end); the calls below it on its own stack run on after the cut, so an object
// cut from inside one of its own calls must outlive that call.
//
// A cut is final: links handed out before or after it stay empty. A cut would
// wait for ever for a held call that itself waits for the cutting thread (a
// send to it, a wait for one of its jobs), so calls hold the link only for
// their own work, never across such a wait or a delay.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace Lumira {

namespace Detail {

class WeakLinkFlag {
public:
    // True, and counted as a hold of this thread, while not cut.
    bool Enter();
    void Leave();
    // Refuses new holds, then waits for the holds of other threads.
    void Cut();
    bool IsCut() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable left_;
    bool cut_ = false;
    // One entry per hold, by the thread that took it; a few at most.
    std::vector<std::thread::id> holders_;
};

} // namespace Detail

template <class T>
class WeakLinkOwner;

template <class T>
class WeakLink {
public:
    // Links nothing: every hold is empty.
    WeakLink() = default;
    // The same link seen as a base of the object.
    template <class U>
        requires std::is_convertible_v<U*, T*>
    WeakLink(const WeakLink<U>& other) : flag_(other.flag_), target_(other.target_)
    {
    }

    // The object for the length of one call on this thread; empty once cut.
    class Held {
    public:
        ~Held()
        {
            if (target_ != nullptr) {
                flag_->Leave();
            }
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        explicit operator bool() const { return target_ != nullptr; }
        T* Get() const { return target_; }
        T* operator->() const { return target_; }
        T& operator*() const { return *target_; }

    private:
        friend class WeakLink;
        Held(const std::shared_ptr<Detail::WeakLinkFlag>& flag, T* target)
            : flag_(flag), target_(flag_ != nullptr && target != nullptr && flag_->Enter() ? target : nullptr)
        {
        }

        std::shared_ptr<Detail::WeakLinkFlag> flag_;
        T* target_;
    };

    [[nodiscard]] Held Hold() const { return Held(flag_, target_); }

    // Links to the same object through the same owner (jobs compare links to
    // tell whether they would call the same thing).
    bool SameAs(const WeakLink& other) const { return flag_ == other.flag_ && target_ == other.target_; }

private:
    template <class>
    friend class WeakLink;
    template <class>
    friend class WeakLinkOwner;

    WeakLink(std::shared_ptr<Detail::WeakLinkFlag> flag, T* target) : flag_(std::move(flag)), target_(target) {}

    std::shared_ptr<Detail::WeakLinkFlag> flag_;
    T* target_ = nullptr;
};

// Hands out links to one object and cuts them all. A member of the object (or
// of whoever decides when it goes); the object's destructor cuts first thing
// when its calls reach members that go before this one.
template <class T>
class WeakLinkOwner {
public:
    explicit WeakLinkOwner(T* target) : flag_(std::make_shared<Detail::WeakLinkFlag>()), target_(target) {}
    ~WeakLinkOwner() { Cut(); }
    WeakLinkOwner(const WeakLinkOwner&) = delete;
    WeakLinkOwner& operator=(const WeakLinkOwner&) = delete;

    WeakLink<T> Link() const { return WeakLink<T>(flag_, target_); }
    // A link to a part or an interface of the object, cut with it.
    template <class Part>
    WeakLink<Part> LinkTo(Part* part) const
    {
        return WeakLink<Part>(flag_, part);
    }

    void Cut() { flag_->Cut(); }
    bool IsCut() const { return flag_->IsCut(); }

private:
    std::shared_ptr<Detail::WeakLinkFlag> flag_;
    T* target_;
};

} // namespace Lumira
