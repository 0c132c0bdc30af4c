// Fixtures of the application's shell tests: the application's state, its
// settings access and the client library's shared state reset around each
// test; the simulated service with its firmware served in process, behind a
// filter that refuses or replaces chosen BIOS commands; the desktop component
// played on an in-process connection that arrives through the application's
// background activation.
#pragma once

#include "Norvik.AmporaClient/AppServiceActivation.h"
#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Norvik.Zodado.Client/tests/BiosWmiTexts.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/files/FileSystem.h"
#include "Platform/rpc/RpcTransport.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/AppServiceTesting.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/BackgroundActivation.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "Simulators/service/SimulatedServiceTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Norvik::AmporaClient::Testing {

using KRELAccess::AppServiceAccess;
using Zodado::Client::Testing::BiosWmiReply;
using Zodado::Client::Testing::Bytes;

inline constexpr int kBiosRead = 1;
inline constexpr int kBiosWrite = 2;

// Answers chosen BIOS WMI commands (by command and command type) itself and
// passes every other call to the simulated service; a hook set for a module's
// command runs once, on the thread of the next such call, before it is answered.
class BiosFilter final : public Platform::Rpc::RpcServer {
public:
    explicit BiosFilter(std::shared_ptr<Simulators::Service::ServiceCore> core) : inner_(std::move(core)) {}

    void Answer(int command, int type, std::string reply)
    {
        std::lock_guard lock(mutex_);
        answers_[{command, type}] = std::move(reply);
    }
    void Refuse(int command, int type) { Answer(command, type, BiosWmiReply(1)); }
    // BIOS WMI commands of that command and type that reached the service or the filter.
    int Calls(int command, int type) const
    {
        std::lock_guard lock(mutex_);
        const auto found = calls_.find({command, type});
        return found == calls_.end() ? 0 : found->second;
    }

    void OnNextCall(std::string module, std::uint32_t command, std::function<void()> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = {std::move(module), command, std::move(hook)};
    }

    Platform::Rpc::OpenReply Open(const std::string& endpoint, const std::string& clientId) override
    {
        return inner_.Open(endpoint, clientId);
    }
    Platform::Rpc::CommandReply Execute(const Platform::Rpc::CommandCall& call,
                                        const Platform::Rpc::ProgressSink& progress) override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            if (hook_.run && call.module == hook_.module && call.command == hook_.command)
                hook = std::exchange(hook_.run, nullptr);
        }
        if (hook)
            hook();
        if (call.module == "WMIService" && call.command == 2) {
            const auto request = nlohmann::json::parse(call.request, nullptr, false);
            if (request.is_object() && request.contains("command") && request.contains("commandType")) {
                std::lock_guard lock(mutex_);
                const std::pair<int, int> kind{request["command"].get<int>(), request["commandType"].get<int>()};
                ++calls_[kind];
                const auto found = answers_.find(kind);
                if (found != answers_.end()) {
                    return Platform::Rpc::CommandReply{0, found->second};
                }
            }
        }
        return inner_.Execute(call, progress);
    }
    void Close(const std::string& endpoint, const std::string& clientId) override { inner_.Close(endpoint, clientId); }

private:
    Simulators::Service::ServiceRpcServer inner_;
    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, std::string> answers_;
    std::map<std::pair<int, int>, int> calls_;
    struct {
        std::string module;
        std::uint32_t command = 0;
        std::function<void()> run;
    } hook_;
};

using Platform::WinRT::Testing::Texts;

// The desktop component on an in-process connection, opened through the
// application's background activation: answers each request with `answer`
// (none: no answer) and keeps what it received.
class PlayedDesktopComponent {
public:
    using Answer = Platform::WinRT::Testing::ScriptedAppServicePeer::Answer;

    PlayedDesktopComponent(Platform::Background::InProcessAppServiceHost& host, Answer answer,
                           std::string family = Platform::PackageIdentity::FamilyName())
        : peer_(host.ConnectInProcess("NorvikAmporaDesktopService", std::move(family)), std::move(answer))
    {
    }

    std::vector<Platform::ValueSet> Received() const { return peer_.Received(); }
    void Close() { peer_.Close(); }

private:
    Platform::WinRT::Testing::ScriptedAppServicePeer peer_;
};

template <class Base>
class ShellFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        Reset();
    }
    void TearDown() override
    {
        host_.reset();
        activation_.reset();
        Reset();
        Base::TearDown();
    }

    static void Reset()
    {
        AppState::ResetForTest();
        AppServiceAccess::Instance().ResetForTest();
        AmporaClientLibrary::ViewModel::CommonViewModel::ResetSharedStateForTest();
        AmporaClientLibrary::KRELAccess::AppServiceAccess::Instance().ResetForTest();
        Zodado::Client::SDKs::WMISDK::WMIHelper::CloseWMIConnection();
    }

    // The application's activation side and the host that activates it.
    Platform::Background::InProcessAppServiceHost& Host()
    {
        if (!host_) {
            activation_ = std::make_shared<AppServiceActivation>();
            host_ = std::make_unique<Platform::Background::InProcessAppServiceHost>(activation_);
        }
        return *host_;
    }

    // The desktop component was started and has connected back.
    std::unique_ptr<PlayedDesktopComponent> Connect(PlayedDesktopComponent::Answer answer)
    {
        AppServiceAccess::Instance().DesktopLaunched = true;
        auto component = std::make_unique<PlayedDesktopComponent>(Host(), std::move(answer));
        EXPECT_NE(AppState::AppServiceConnection(), nullptr);
        return component;
    }

    // What the application's log holds so far (its session saved and closed).
    static std::string SavedLog()
    {
        const auto path = Helpers::FileLogger::Instance().CloseSessionSaveFinalLogFile().get();
        return path ? Platform::ReadWholeFile(*path).value_or(std::string()) : std::string();
    }

    std::optional<std::string> LocalText(const char* key)
    {
        const auto value = Platform::ApplicationData::LocalSettings().Lookup(key);
        if (!value || !std::holds_alternative<std::string>(*value)) {
            return std::nullopt;
        }
        return std::get<std::string>(*value);
    }

    std::shared_ptr<AppServiceActivation> activation_;
    std::unique_ptr<Platform::Background::InProcessAppServiceHost> host_;
};

// The simulated service with its firmware, behind the BIOS filter.
class FirmwareShellTest
    : public ShellFixture<Simulators::Service::Testing::SimulatedServiceTest<Platform::Testing::PlatformTest>> {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        filter_ = std::make_shared<BiosFilter>(service.SharedCore());
        Platform::Rpc::InstallInProcessServer(filter_);
    }

    BiosFilter& Bios() { return *filter_; }

    // The in-process road, opened by the probe as the application object does.
    void OpenInProcessRoad()
    {
        AppServiceAccess::Instance().IsBraxisAvailable();
        ASSERT_TRUE(AppState::IsBraxisAccess);
    }

private:
    std::shared_ptr<BiosFilter> filter_;
};

// No service at all: only the desktop component's road.
using ShellTest = ShellFixture<Platform::Testing::PlatformTest>;

} // namespace Norvik::AmporaClient::Testing
