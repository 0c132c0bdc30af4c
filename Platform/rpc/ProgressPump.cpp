/*
 * Carries progress texts from whichever thread calls the sink to the caller's callback. The sink
 * converts and queues each text, Run takes them off one by one on thread_, and Finish closes the
 * queue and joins the thread. The shared State holds the queue, its mutex and both flags. With an
 * empty callback neither state nor thread exists, and Finish has nothing to do.
 */
#include "Platform/rpc/ProgressPump.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/Text.h"

namespace Platform::Orvanel {

ProgressPump::ProgressPump(CommandCallback callback) : callback_(std::move(callback))
{
    if (!callback_)
        return;
    state_ = std::make_shared<State>();
    thread_ = std::thread([this] { Run(); });
}

ProgressPump::~ProgressPump()
{
    Finish();
}

Rpc::ProgressSink ProgressPump::Sink()
{
    if (!state_)
        return {};
    // Holds the state, not the pump: a server that calls late finds it closed.
    return [state = state_](const std::string& text) {
        auto utf16 = Utf8ToUtf16(text);
        std::lock_guard lock(state->mutex);
        if (!state->accepting)
            return;
        state->queue.push_back(std::move(utf16));
        state->wake.notify_one();
    };
}

void ProgressPump::Finish()
{
    if (!state_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->accepting = false;
        state_->stop = true;
        state_->wake.notify_one();
    }
    if (thread_.joinable())
        thread_.join();
}

void ProgressPump::Run()
{
    for (;;) {
        std::u16string text;
        {
            std::unique_lock lock(state_->mutex);
            state_->wake.wait(lock, [&] { return !state_->queue.empty() || state_->stop; });
            // A stop alone does not end the loop: with two texts still queued at Finish, both are
            // delivered before this returns.
            if (state_->queue.empty())
                return;
            text = std::move(state_->queue.front());
            state_->queue.pop_front();
        }
        try {
            callback_(text);
        } catch (...) {
            // The caller's failure must not reach the library.
            LogCaughtException("Orvanel: the progress callback");
        }

    }
}

} // namespace Platform::Orvanel
