/*
 * Puts the caller's events under a header describing the session. The input is parsed before
 * anything is written, so bad text yields no partial envelope; the header is then joined by hand
 * and the events are written back from their parsed form.
 */
#include "Telmora/messages/EventEnvelope.h"

#include "Telmora/messages/TelmoraJson.h"

#include <cstdio>

namespace Telmora {

std::optional<std::string> BuildEventEnvelope(const EnvelopeSession& session, const Platform::LocalDateTime& now,
                                              std::string_view eventText)
{
    const auto parsed = ParseObject(eventText);
    const auto* events = parsed ? MemberOf(*parsed, "events", OrderedJson::value_t::array) : nullptr;
    if (!events)
        return std::nullopt;

    // Padding keeps the fields sortable: 2 March 2024, 9:05:07 becomes 20240302T090507, 15
    // characters.
    char dateTime[32];
    std::snprintf(dateTime, sizeof dateTime, "%04d%02d%02dT%02d%02d%02d", now.Year, now.Month, now.Day, now.Hour,
                  now.Minute, now.Second);

    std::string envelope = "{\"events\":[{\"appsession\":{\"V\":\"2.0\",\"DT\":\"";
    envelope += dateTime;
    envelope += "\",\"1\":" + Quoted(session.AppName);
    envelope += ",\"2\":" + Quoted(session.AppVersion);
    envelope += ",\"3\":" + Quoted(session.SessionId);
    // Written as a bare number, unlike its neighbours.
    envelope += ",\"4\":" + std::to_string(session.SecondsSinceStart);
    envelope += ",\"5\":" + Quoted(session.UserId);
    envelope += ",\"6\":" + Quoted(session.OperatingSystem);
    envelope += ",\"7\":\"Production\",\"8\":\"User\"},\"data\":";
    // Members of the input other than "events" are dropped here.
    envelope += Dump(*events);
    envelope += "}]}";
    return envelope;
}

} // namespace Telmora
