// Hands a command's progress texts to the caller's callback on a thread of its
// own, in order, and makes sure none arrives after the command has returned.
#pragma once

#include "Platform/rpc/Orvanel.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform::Orvanel {

class ProgressPump {
public:
    explicit ProgressPump(CommandCallback callback);
    ~ProgressPump(); // Finish()

    // The sink to hand to the transport; empty when there is no callback.
    Rpc::ProgressSink Sink();
    // Delivers what is queued, then stops; later texts are dropped.
    void Finish();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::u16string> queue;
        bool accepting = true;
        bool stop = false;
    };

    void Run();

    CommandCallback callback_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace Platform::Orvanel
