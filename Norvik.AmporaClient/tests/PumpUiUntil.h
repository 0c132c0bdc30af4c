// Runs the UI thread's work until `done` holds. The bound is real time, not a
// count of turns: on a loaded machine the workers may need many turns.
#pragma once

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

} // namespace Norvik::AmporaClient::Testing
