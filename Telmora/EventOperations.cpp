/*
 * Registers data classes, collects events and flushes them, choosing by EventRouteOn whether the
 * client route or the service route carries the call. The service route forwards the event text
 * untouched, whereas the client route checks it, wraps it with session data and sends it at once,
 * which leaves SendEvents nothing to do there.
 */
#include "Telmora/EventOperations.h"

#include "Platform/core/Text.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/LocalDateTime.h"
#include "Telmora/OperatingSystemVersion.h"
#include "Telmora/SessionRoutes.h"
#include "Telmora/messages/EventEnvelope.h"
#include "Telmora/messages/ServiceRouteMessages.h"
#include "Telmora/messages/TelmoraJson.h"

#include <chrono>

namespace Telmora {

namespace {

using Platform::Utf16ToUtf8;

std::int32_t SecondsSince(Platform::SystemTime start)
{
    // Truncated toward zero: 90.7 seconds give 90, and -1.5, should the clock fall behind the
    // start, gives -1.
    const auto elapsed = Platform::GetClock().UtcNow() - start;
    // Whole seconds, the fraction dropped.
    return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

} // namespace

bool RegisterDataClass(SessionState& state, IAnalyticsDataClassN& dataClass)
{
    if (!state.HasSession())
        return false;
    const std::string name = Utf16ToUtf8(dataClass.Name());
    const std::string id = Utf16ToUtf8(dataClass.Id());
    if (state.EventRouteOn) {
        // Only this route carries the class's version and fields; the service message takes just
        // name and id.
        const auto payload =
            DataClassObject(name, id, Utf16ToUtf8(dataClass.Version()), Utf16ToUtf8(dataClass.Fields()));
        return SendToSelvo(state, ClientOperation::RegisterDataClass, payload).Code == 0;
    }
    return SendToAnalyticsService(state, ServiceCommand::RegisterDataClass,
                                  RegisterDataClassServiceMessage(name, id))
               .Result == 0;
}

bool CollectEvent(SessionState& state, std::string_view eventText)
{
    if (!state.HasSession())
        return false;
    if (!state.EventRouteOn)
        return SendToAnalyticsService(state, ServiceCommand::CollectEvent, eventText).Result == 0;
    // Tested before the text is parsed, so a closed connection returns false even for a text that
    // would otherwise be dropped with true.
    if (!state.AnalyticsOpen)
        return false;
    const auto parsed = ParseObject(eventText);
    const auto* events = parsed ? Platform::JsonMember(*parsed, "events") : nullptr;
    if (!events)
        return true;
    if (!events->is_array())
        Platform::WinRT::ThrowHResult(E_ILLEGAL_METHOD_CALL, "The JSON value is not an array.");

    const EnvelopeSession session{state.AppName,           state.AppVersion, state.SessionId,
                                  SecondsSince(state.StartTime), state.UserId,     OperatingSystemVersion()};
    // The envelope gets local time, while the session's age above comes from UTC and so does not
    // jump when the local offset changes.
    const auto now = Platform::LocalDateTime::FromTimePoint(Platform::GetClock().LocalNow());
    const auto envelope = BuildEventEnvelope(session, now, eventText);
    if (!envelope)
        return true;
    return SendToSelvo(state, ClientOperation::CollectEvent, *envelope).Code == 0;
}

bool SendEvents(SessionState& state)
{
    if (!state.HasSession())
        return false;
    if (state.EventRouteOn)
        return true;
    return SendToAnalyticsService(state, ServiceCommand::SendEvents, EmptyServiceMessage()).Result == 0;
}

} // namespace Telmora
