/*
 * Starts an app session by recording the caller's identity in the shared state, asking the service
 * for its version and announcing the session on the routes that version selects. The order
 * matters: the version probe needs the system-information client, and the announcements need the
 * switches the probe sets. A success on the client route decides the outcome at once; otherwise a
 * confirmation on the service route is enough, and with neither, the code left by the last attempt
 * is raised.
 */
#include "Telmora/SessionStart.h"

#include "Platform/core/Guid.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/Json.h"
#include "Telmora/ComponentErrors.h"
#include "Platform/rpc/SorvithOutside.h"
#include "Telmora/ServiceVersion.h"
#include "Telmora/SessionRoutes.h"
#include "Telmora/messages/ServiceRouteMessages.h"

#include <optional>

namespace Telmora {

namespace {

using Platform::Utf16ToUtf8;
using Platform::Utf8ToUtf16;
using Platform::WinRT::ComPtr;
using Platform::WinRT::JsonObject;

void OpenSysInfoClient(SessionState& state)
{
    if (state.SysInfoOpen) {
        state.SysInfoClient->CloseConnection();
        state.SysInfoOpen = false;
    }
    // Cleared before the fetch, so if that raises, the state holds no already closed client.
    state.SysInfoClient = nullptr;
    state.SysInfoClient = Platform::Sorvith::OutsideRpcClientStatics()->GetClientForEndpoint(Utf8ToUtf16(SysInfoEndpoint));
    state.SysInfoOpen = state.SysInfoClient->OpenConnection() == 0;
}

void ProbeRoutes(SessionState& state)
{
    const auto probe = ProbeServiceVersion(*state.SysInfoClient);
    // Used as it stands when the probe fails. A successful probe with an unparsable reply ends the
    // same way, since an empty version counts as major 0.
    RouteSwitches switches{true, true};
    if (probe.Result == 0) {
        std::string version;
        JsonObject reply;
        if (JsonObject::TryParse(probe.Reply, reply))
            version = reply.GetNamedObject("result").GetNamedString("getVersion");
        switches = SwitchesForVersion(version);
    }
    state.EventRouteOn = switches.EventRouteOn;
    state.ConsentRouteOn = switches.ConsentRouteOn;
}

// True when the service confirmed the session; its identity is then the result's.
bool AnnounceOnServiceRoute(SessionState& state, std::int32_t& code, IAnalyticsSessionN& result)
{
    const auto sent = SendToAnalyticsService(
        state, ServiceCommand::StartAppSession, SessionObjectMessage({state.AppName, state.AppVersion, state.UserId}));
    code = sent.Result;
    JsonObject reply;
    if (sent.Result != 0 || !JsonObject::TryParse(sent.Reply, reply))
        return false;
    const auto confirmed = reply.GetNamedObject("app_session");
    result.AppName(Utf8ToUtf16(confirmed.GetNamedString("app_name")));
    result.AppVersion(Utf8ToUtf16(confirmed.GetNamedString("app_version")));
    result.UserID(Utf8ToUtf16(confirmed.GetNamedString("user_id")));
    return true;
}

// 0 on an exact acknowledgement, otherwise the failing code.
std::int32_t ConnectOnClientRoute(SessionState& state)
{
    if (state.AnalyticsOpen) {
        state.AnalyticsClient->CloseConnection();
        state.AnalyticsOpen = false;
    }
    state.AnalyticsClient = nullptr;
    state.AnalyticsClient = Platform::Sorvith::OutsideRpcClientStatics()->GetClientForEndpoint(Utf8ToUtf16(AnalyticsEndpoint));
    const std::int32_t opened = state.AnalyticsClient->OpenConnection();
    if (opened != 0)
        return opened;
    // Must be set before the send, because SendToSelvo refuses while it is false. It stays set
    // when the acknowledgement fails, and the next start on this route then closes the connection.
    state.AnalyticsOpen = true;
    return SendToSelvo(state, ClientOperation::StartAppSession).Code;
}

} // namespace

ComPtr<IAnalyticsSessionN> StartAppSession(SessionState& state, IAnalyticsSessionN& session)
{
    std::string appName = Utf16ToUtf8(session.AppName());
    if (appName.empty())
        RaiseFailureCode(ComponentError::InvalidFieldValues);
    // Written only after the name check, so a refused empty name leaves the earlier session's
    // state alone.
    state.AppName = std::move(appName);
    state.AppVersion = Utf16ToUtf8(session.AppVersion());
    state.UserId = Utf16ToUtf8(session.UserID());
    state.SessionId = Platform::FormatGuid(Platform::NewGuid());
    state.StartTime = Platform::GetClock().UtcNow();

    OpenSysInfoClient(state);
    ProbeRoutes(state);

    auto result = Platform::WinRT::MakeObject<AnalyticsSessionN>();
    bool serviceRouteSucceeded = false;
    std::int32_t code = 0;
    // Skipped when both groups use the client route. With a version such as 1.47 the session is
    // announced on both routes.
    if (!(state.EventRouteOn && state.ConsentRouteOn))
        serviceRouteSucceeded = AnnounceOnServiceRoute(state, code, *result);

    if (state.EventRouteOn || state.ConsentRouteOn) {
        // Replaces the identity the service confirmed with the caller's own, also when the client
        // route then fails.
        result->AppName(Utf8ToUtf16(state.AppName));
        result->AppVersion(Utf8ToUtf16(state.AppVersion));
        result->UserID(Utf8ToUtf16(state.UserId));
        const std::int32_t clientCode = ConnectOnClientRoute(state);
        if (clientCode == 0)
            return ComPtr<IAnalyticsSessionN>(std::move(result));
        code = clientCode;
    }
    if (serviceRouteSucceeded) {
        state.ConsentRouteOn = false;
        return ComPtr<IAnalyticsSessionN>(std::move(result));
    }
    RaiseFailureCode(code);
}

} // namespace Telmora
