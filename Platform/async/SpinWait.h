// A short busy wait before a thread blocks, for the places where what it waits
// for usually comes within microseconds: on a loaded machine the sleep and the
// wake-up behind a blocked wait cost more than that.
//
// The bound adapts per place: it is three times the usual length of the spins
// that caught their event, up to `longest`. When most spins of late missed it
// (the waits here are long now) spinning gives up, down to a short floor, and
// one spin in kProbeEvery tries the longest to see whether that changed. Only
// a few threads of the process spin at once, and none on a single processor.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Platform {

class AdaptiveSpin {
public:
    // `longest`: the most one spin may last.
    explicit AdaptiveSpin(std::chrono::nanoseconds longest) noexcept;
    AdaptiveSpin(const AdaptiveSpin&) = delete;
    AdaptiveSpin& operator=(const AdaptiveSpin&) = delete;

    // Spins until `ready()` is true (returns true) or the bound runs out
    // (false; the caller then blocks as it would have). `ready` must be cheap
    // and take no lock the awaited side needs.
    template <class Ready>
    bool Until(Ready&& ready)
    {
        if (ready()) {
            return true;
        }
        Spinner spinner(*this);
        if (!spinner.Allowed()) {
            return false;
        }
        for (;;) {
            for (int i = 0; i < kPausesPerCheck; ++i) {
                if (ready()) {
                    spinner.Succeeded();
                    return true;
                }
                Relax();
            }
            if (spinner.OutOfTime()) {
                return false;
            }
        }
    }

    // The present bound, for tests.
    std::chrono::nanoseconds Bound() const noexcept;

private:
    static constexpr int kPausesPerCheck = 4;

    // One spin: holds a spinning place, measures it and adapts the bound at its end.
    class Spinner {
    public:
        explicit Spinner(AdaptiveSpin& owner) noexcept;
        ~Spinner();
        Spinner(const Spinner&) = delete;
        Spinner& operator=(const Spinner&) = delete;

        bool Allowed() const noexcept { return allowed_; }
        bool OutOfTime() noexcept;
        void Succeeded() noexcept;

    private:
        AdaptiveSpin& owner_;
        bool allowed_;
        std::chrono::steady_clock::time_point start_;
        std::int64_t bound_ = 0;
        bool probe_ = false;
    };

    static constexpr unsigned kProbeEvery = 16;
    static constexpr std::int64_t kBoundPerUsual = 3;
    // The share of spins that missed of late, in 1/kAllMissed.
    static constexpr int kAllMissed = 1024;
    static constexpr int kGiveUp = kAllMissed / 2;

    std::int64_t PlainBound() const noexcept;
    void Caught(std::int64_t took, bool probe) noexcept;
    void Missed() noexcept;

    static void Relax() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield" ::: "memory");
#endif
    }

    const std::int64_t longest_;
    const std::int64_t floor_;
    // The usual length, in nanoseconds, of a spin that caught its event.
    std::atomic<std::int64_t> usual_;
    std::atomic<int> missed_{0};
    std::atomic<unsigned> atFloor_{0};
};

} // namespace Platform
