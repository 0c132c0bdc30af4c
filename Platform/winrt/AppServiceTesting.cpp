#include "Platform/winrt/AppServiceTesting.h"

#include <string>

namespace Platform::WinRT::Testing {

ValueSet Texts(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    ValueSet set;
    for (const auto& [key, value] : entries) {
        set.Insert(key, std::string(value));
    }
    return set;
}

ScriptedAppServicePeer::ScriptedAppServicePeer(std::shared_ptr<AppServiceConnection> end, Answer answer)
    : end_(std::move(end)), shared_(std::make_shared<Shared>())
{
    shared_->answer = std::move(answer);
    // The handler holds the shared part, not the peer: removing it does not wait
    // for a delivery already running on another thread.
    token_ = end_->AddRequestReceived([shared = shared_](const std::shared_ptr<AppServiceRequest>& request) {
        {
            std::lock_guard lock(shared->mutex);
            shared->received.push_back(request->Message());
        }
        if (auto reply = shared->answer(request->Message())) {
            (void)request->SendResponseAsync(*reply).get();
        }
    });
}

ScriptedAppServicePeer::~ScriptedAppServicePeer()
{
    // The handler captures this, so it is removed before the members go away.
    end_->RemoveRequestReceived(token_);
    end_->Close();
}

std::vector<ValueSet> ScriptedAppServicePeer::Received() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->received;
}

} // namespace Platform::WinRT::Testing
