// Fixtures of the client library's tests: the shared client state and the
// settings access reset around each test, a scripted desktop component on an
// in-process app-service pair, and reply builders.
#pragma once

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"
#include "Platform/winrt/AppServiceConnection.h"

#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Norvik::AmporaClientLibrary::Testing {

using KRELAccess::AppServiceAccess;
using ViewModel::CommonViewModel;

inline Platform::ValueSet Texts(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Platform::ValueSet set;
    for (const auto& [key, value] : entries) {
        set.Insert(key, std::string(value));
    }
    return set;
}

// Stands in for the desktop component: answers each request with `answer`
// (nullopt: no answer) and records what it received.
class ScriptedDesktopComponent {
public:
    using Answer = std::function<std::optional<Platform::ValueSet>(const Platform::ValueSet&)>;

    explicit ScriptedDesktopComponent(Answer answer) : answer_(std::move(answer))
    {
        auto [serving, calling] = Platform::AppServiceConnection::CreateInProcessPair(
            "NorvikAmporaAppService", "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd", "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd");
        serving_ = serving;
        calling_ = calling;
        calling_->AddRequestReceived([this](const std::shared_ptr<Platform::AppServiceRequest>& request) {
            {
                std::lock_guard lock(mutex_);
                received_.push_back(request->Message());
            }
            if (auto reply = answer_(request->Message())) {
                (void)request->SendResponseAsync(*reply).get();
            }
        });
        CommonViewModel::SetAppServiceConnection(serving_);
    }

    ~ScriptedDesktopComponent()
    {
        CommonViewModel::SetAppServiceConnection(nullptr);
        calling_->Close();
    }

    std::vector<Platform::ValueSet> Received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

    void Close() { calling_->Close(); }

private:
    Answer answer_;
    std::shared_ptr<Platform::AppServiceConnection> serving_;
    std::shared_ptr<Platform::AppServiceConnection> calling_;
    mutable std::mutex mutex_;
    std::vector<Platform::ValueSet> received_;
};

// Resets what the library keeps for the process around each test.
template <class Base>
class LibraryFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        CommonViewModel::ResetSharedStateForTest();
        AppServiceAccess::Instance().ResetForTest();
    }

    void TearDown() override
    {
        CommonViewModel::ResetSharedStateForTest();
        AppServiceAccess::Instance().ResetForTest();
        Base::TearDown();
    }

    // The in-process road, opened by the capability probe as a view model does.
    void OpenInProcessRoad()
    {
        AppServiceAccess::Instance().IsBraxisAvailable();
        ASSERT_TRUE(CommonViewModel::IsBraxisAccess);
    }

    std::optional<std::string> LocalText(const char* key)
    {
        const auto value = Platform::ApplicationData::LocalSettings().Lookup(key);
        if (!value || !std::holds_alternative<std::string>(*value)) {
            return std::nullopt;
        }
        return std::get<std::string>(*value);
    }
};

// The simulated firmware served in process.
using FirmwareLibraryTest = LibraryFixture<Zodado::Client::Testing::KrelFirmwareTest>;
// A scripted system service (chosen BIOS replies).
using ScriptedLibraryTest = LibraryFixture<Zodado::Client::Testing::KrelScriptedTest>;

} // namespace Norvik::AmporaClientLibrary::Testing
