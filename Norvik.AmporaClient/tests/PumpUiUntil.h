// Runs the UI thread's work until `done` holds. The bound is real time, not a
// count of turns: on a loaded machine the workers may need many turns. A test
// ends with no page's background work left running.
#pragma once

#include "Norvik.AmporaClient/Helpers/RunningPageWork.h"
#include "Platform/xaml/Window.h"

#include <chrono>
#include <thread>

namespace Norvik::AmporaClient::Testing {

template <class Done>
bool PumpUiUntil(Done done)
{
    const auto ui = Platform::Xaml::Window::Dispatcher();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        ui->RunPending();
        std::this_thread::yield();
    }
    ui->RunPending();
    return done();
}

// Before the process's state goes: work still running would reach the next test's window.
inline bool EndRunningPageWork()
{
    const auto none = [] { return Helpers::RunningPageWork::CountForTest() == 0; };
    return none() || PumpUiUntil(none);
}

} // namespace Norvik::AmporaClient::Testing
