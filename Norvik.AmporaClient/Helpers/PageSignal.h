// A process-wide request between pages, without sender or arguments: a page
// raises it and the current home page, subscribed through its token, acts.
// A subscriber's token removes it (a replaced home page hears nothing more);
// the process reset empties it.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/core/ProcessReset.h"

#include <functional>
#include <mutex>

namespace Norvik::AmporaClient::Helpers {

class PageSignal {
public:
    [[nodiscard]] Platform::EventToken Add(std::function<void()> handler)
    {
        std::call_once(registered_, [this] { Platform::RegisterProcessReset([this] { source_.Clear(); }); });
        return source_.Add(std::move(handler));
    }
    void Raise() const { source_.Raise(); }
    bool HasHandlers() const { return source_.HasHandlers(); }

private:
    Platform::EventSource<> source_;
    std::once_flag registered_;
};

} // namespace Norvik::AmporaClient::Helpers
