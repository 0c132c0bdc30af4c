// Fixtures of the client library's tests: the shared client state and the
// settings access reset around each test, the system service either scripted
// (chosen BIOS replies) or simulated with its firmware, a scripted desktop
// component on an in-process app-service pair, and reply builders.
#pragma once

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Norvik.Zodado.Client/tests/BiosWmiTexts.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/AppServiceTesting.h"
#include "Simulators/service/SimulatedServiceTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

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
using Zodado::Client::Testing::BiosWmiReply;
using Zodado::Client::Testing::BiosWmiRequest;
using Zodado::Client::Testing::Bytes;
using Zodado::Client::Testing::ResultReply;

inline constexpr std::string_view kSysInfo = "NorvikSysInfoRpcEndpoint";

// A scripted "WMIService": chosen answers per command.
class ScriptedServiceTest : public Platform::Testing::PlatformTest {
protected:
    void TearDown() override { Platform::Rpc::InstallInProcessServer(nullptr); }

    Platform::Rpc::ScriptedRpcServer& Script()
    {
        if (!script_) {
            script_ = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
            Platform::Rpc::InstallInProcessServer(script_);
        }
        return *script_;
    }

    void Answer(std::uint32_t command, std::optional<std::string> request, std::string reply)
    {
        Script().ScriptCommand(std::string(kSysInfo), "WMIService", command, std::move(request),
                               Platform::Rpc::CommandScript::Reply(std::move(reply)));
    }

    // Every BIOS WMI command gets this answer.
    void AnswerBiosWmi(int returnCode, const Bytes& data = {}) { Answer(2, std::nullopt, BiosWmiReply(returnCode, data)); }

    void AnswerStatus(std::uint32_t command, std::int32_t status)
    {
        Script().ScriptCommand(std::string(kSysInfo), "WMIService", command, std::nullopt,
                               Platform::Rpc::CommandScript::Status(status));
    }

    std::vector<std::string> Sent(std::uint32_t command)
    {
        std::vector<std::string> requests;
        for (const auto& call : Script().Executes()) {
            if (call.module == "WMIService" && call.command == command) {
                requests.push_back(call.request);
            }
        }
        return requests;
    }

    void MakeServiceUnreachable() { Script().ScriptOpen(std::string(kSysInfo), {1722, ""}); }
    // The service turns this caller away, as it does a package without the capability.
    void RefuseTheCaller() { Script().ScriptOpen(std::string(kSysInfo), {5, ""}); }

private:
    std::shared_ptr<Platform::Rpc::ScriptedRpcServer> script_;
};

// The simulated service and its firmware, served in process; what it received is logged.
using SimulatedServiceTest = Simulators::Service::Testing::SimulatedServiceTest<Platform::Testing::PlatformTest>;

using Platform::WinRT::Testing::Texts;

// Stands in for the desktop component: answers each request with `answer`
// (nullopt: no answer) and records what it received.
class ScriptedDesktopComponent {
public:
    using Answer = Platform::WinRT::Testing::ScriptedAppServicePeer::Answer;

    explicit ScriptedDesktopComponent(Answer answer) : ScriptedDesktopComponent(Pair(), std::move(answer)) {}

    ~ScriptedDesktopComponent() { CommonViewModel::SetAppServiceConnection(nullptr); }

    std::vector<Platform::ValueSet> Received() const { return peer_.Received(); }
    void Close() { peer_.Close(); }

private:
    using Ends = std::pair<std::shared_ptr<Platform::AppServiceConnection>, std::shared_ptr<Platform::AppServiceConnection>>;

    static Ends Pair()
    {
        return Platform::AppServiceConnection::CreateInProcessPair(
            "NorvikAmporaAppService", "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd", "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd");
    }

    ScriptedDesktopComponent(Ends ends, Answer answer)
        : serving_(std::move(ends.first)), peer_(std::move(ends.second), std::move(answer))
    {
        CommonViewModel::SetAppServiceConnection(serving_);
    }

    std::shared_ptr<Platform::AppServiceConnection> serving_;
    Platform::WinRT::Testing::ScriptedAppServicePeer peer_;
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

using FirmwareLibraryTest = LibraryFixture<SimulatedServiceTest>;
using ScriptedLibraryTest = LibraryFixture<ScriptedServiceTest>;

} // namespace Norvik::AmporaClientLibrary::Testing
