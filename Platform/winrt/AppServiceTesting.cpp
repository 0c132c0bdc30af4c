/*
 * Builds text messages and plays a scripted peer whose request handler records each message before
 * answering it, so a sender that has its reply will find the message in Received().
 */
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
    : answer_(std::move(answer)), end_(std::move(end))
{
    token_ = end_->AddRequestReceived([this](const std::shared_ptr<AppServiceRequest>& request) {
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request->Message());
        }
        // Called without the lock, so the answer function may itself call Received(). An empty
        // result sends nothing.
        if (auto reply = answer_(request->Message())) {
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
    std::lock_guard lock(mutex_);
    return received_;
}

} // namespace Platform::WinRT::Testing
