// A fixture that reaches the component through its entry point, with the
// system service scripted in process.
#pragma once

#include "Platform/core/Text.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/rpc/Sorvith.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Telmora/ActivationEntry.h"
#include "Telmora/AnalyticsHelperNativeN.h"
#include "Platform/rpc/SorvithOutside.h"
#include "Telmora/SessionState.h"
#include "Telmora/messages/AnalyticsRoutes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Telmora::Testing {

using Platform::Rpc::CommandScript;
using Platform::Rpc::RecordedCall;
using Platform::WinRT::IActivationFactory;

// Held as strings so that they can be passed to the server's scripting calls and compared with a
// recorded endpoint.
inline const std::string kSysInfo(SysInfoEndpoint);
inline const std::string kAnalytics(AnalyticsEndpoint);

// The default values stand for an action that threw nothing.
struct Failure {
    HRESULT code = S_OK;
    std::string message;
};

// Turns a thrown HResultError into a value that can be compared. Exceptions of other types pass
// through and fail the calling test.
inline Failure FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Platform::HResultError& error) {
        return {error.Code(), error.what()};
    }
    return {};
}

// Goes through the exported entry point, as a client of the component would. A failed lookup is
// recorded as a test failure and gives null, so the test carries on.
template <class I>
ComPtr<I> FactoryOf(std::u16string_view className)
{
    // The entry point takes a pointer to a string object, so the view is copied into one first.
    const std::u16string name(className);
    ComPtr<IActivationFactory> factory;
    EXPECT_EQ(GetActivationFactory(&name, factory.Put()), S_OK);
    return factory ? factory.As<I>() : nullptr;
}

// Activates a default instance and asks it for interface I. The class name must be one the entry
// point knows, because the factory is used at once.
template <class I>
ComPtr<I> NewObject(std::u16string_view className)
{
    return FactoryOf<IActivationFactory>(className)->ActivateInstance().As<I>();
}

// Owns the scripted server and the mark that splits its record into old and new calls. Tests
// script the server, act through Helper() and read back with ExecutesOn.
class TelmoraTest : public Platform::Testing::PlatformTest {
public:
    void SetUp() override { Platform::Rpc::InstallInProcessServer(server); }
    void TearDown() override
    {
        // The session and clients are reset while the server is still installed; taking the server
        // out comes last.
        ResetSessionForTest();
        Platform::Sorvith::ReleaseOutsideRpcClientStatics();
        Platform::Sorvith::ResetRpcClientsForTest();
        Platform::Rpc::InstallInProcessServer(nullptr);
    }

    // A service scripted afresh and no session, for the next case of a table.
    void FreshService()
    {
        ResetSessionForTest();
        Platform::Sorvith::ResetRpcClientsForTest();
        server = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
        Platform::Rpc::InstallInProcessServer(server);
        // The new server's record starts empty, so an old mark would hide its first calls.
        seen_ = 0;
    }

    // Fetches the factory on each call. The session outlives the returned pointer, so one call can
    // start it and another can send events.
    ComPtr<IAnalyticsHelperNativeNStatics> Helper()
    {
        return FactoryOf<IAnalyticsHelperNativeNStatics>(AnalyticsHelperNativeN::ClassName);
    }

    ComPtr<IAnalyticsSessionN> Session(std::u16string app = u"App", std::u16string version = u"1.0",
                                       std::u16string user = u"")
    {
        auto session = NewObject<IAnalyticsSessionN>(AnalyticsSessionN::ClassName);
        session->AppName(app);
        session->AppVersion(version);
        session->UserID(user);
        return session;
    }

    // The service reports `version`; the service route echoes the session.
    void ScriptVersion(const std::string& version)
    {
        // The version is pasted into the JSON as it stands, so it must not contain quotes or
        // backslashes. "1.49" gives {"result":{"getVersion":"1.49"}}.
        server->ScriptCommand(kSysInfo, "SystemPropertiesService", 22, "{}",
                              CommandScript::Reply(R"({"result":{"getVersion":")" + version + R"("}})"));
    }
    // The defaults repeat those of Session(); pass other values to tell the service's identity
    // from the caller's.
    void ScriptServiceStart(const std::string& app = "App", const std::string& version = "1.0",
                            const std::string& user = "")
    {
        server->ScriptCommand(kSysInfo, "AnalyticsService", 0, std::nullopt,
                              CommandScript::Reply(R"({"app_session":{"app_name":")" + app + R"(","app_version":")" +
                                                   version + R"(","user_id":")" + user + R"("}})"));
    }
    void ScriptConnect(const std::string& reply = "App::ACK::")
    {
        // The connect text is fixed to App, so this script only fits sessions with that
        // application name.
        server->ScriptCommand(kAnalytics, "Selvo", 0, "App::CONNECT_APP::", CommandScript::Reply(reply));
    }
    // A started session with every operation on the service route.
    void StartOnServiceRoute()
    {
        // Replies must be scripted before the start, which uses them straight away.
        ScriptVersion("1.49");
        ScriptServiceStart();
        Helper()->StartAppSession(Session());
    }
    // A started session with every operation on the client route.
    void StartOnClientRoute()
    {
        ScriptVersion("1.45");
        ScriptConnect();
        Helper()->StartAppSession(Session());
    }

    // The executes since the last call of this, for one endpoint.
    std::vector<RecordedCall> ExecutesOn(const std::string& endpoint)
    {
        std::vector<RecordedCall> out;
        auto all = server->Executes();
        // The mark is an index into the executes of all endpoints together, so the filter by
        // endpoint comes after skipping.
        for (std::size_t i = seen_; i < all.size(); ++i)
            if (all[i].endpoint == endpoint)
                out.push_back(all[i]);
        return out;
    }
    void ForgetCalls() { seen_ = server->Executes().size(); }

    // Public so that table rows, which get the fixture as a parameter, can script it directly.
    // Ownership is shared with the installed server slot.
    std::shared_ptr<Platform::Rpc::ScriptedRpcServer> server = std::make_shared<Platform::Rpc::ScriptedRpcServer>();

private:
    std::size_t seen_ = 0;
};

} // namespace Telmora::Testing
