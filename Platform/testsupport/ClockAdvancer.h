// Moves a test clock on in steps until destroyed, so that a wait on it in
// another thread reaches its deadline without real time passing.
#pragma once

#include "Platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Platform::Testing {

class ClockAdvancer {
public:
    explicit ClockAdvancer(Platform::ManualClock& clock,
                           std::chrono::milliseconds step = std::chrono::milliseconds(50))
        : thread_([this, &clock, step] {
              while (!stop_) {
                  clock.Advance(step);
                  std::this_thread::yield();
              }
          })
    {
    }
    ~ClockAdvancer()
    {
        stop_ = true;
        thread_.join();
    }
    ClockAdvancer(const ClockAdvancer&) = delete;
    ClockAdvancer& operator=(const ClockAdvancer&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace Platform::Testing
