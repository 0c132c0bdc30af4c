// Test helpers for the two ends of an app service connection.
#pragma once

#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/ValueSet.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::WinRT::Testing {

// A message of text values.
ValueSet Texts(std::initializer_list<std::pair<const char*, const char*>> entries);

// Plays the other side of a connection: answers each request with `answer`
// (none: no answer) and keeps what it received. Its end stays open until Close
// or its end.
class ScriptedAppServicePeer {
public:
    using Answer = std::function<std::optional<ValueSet>(const ValueSet&)>;

    ScriptedAppServicePeer(std::shared_ptr<AppServiceConnection> end, Answer answer);
    ~ScriptedAppServicePeer();
    ScriptedAppServicePeer(const ScriptedAppServicePeer&) = delete;
    ScriptedAppServicePeer& operator=(const ScriptedAppServicePeer&) = delete;

    std::vector<ValueSet> Received() const;
    void Close() { end_->Close(); }

private:
    struct Shared {
        Answer answer;
        std::mutex mutex;
        std::vector<ValueSet> received;
    };
    std::shared_ptr<AppServiceConnection> end_;
    std::shared_ptr<Shared> shared_;
    AppServiceEventToken token_ = 0;
};

} // namespace Platform::WinRT::Testing
