/*
 * Keeps named triggers that follow the BIOS events of a hub, and exposes them as module commands.
 * Events arrive through the hub subscription and OnEvent, which updates each matching trigger;
 * requests arrive through Handler, which refuses those without a usable trigger id before the
 * command's own code runs. Both paths meet in triggers_, guarded by mutex_. Instances come from
 * Create, since the subscription needs a shared_ptr that already exists.
 */
#include "Simulators/service/CustomTriggerServiceModule.h"

#include "Platform/json/JsonRead.h"
#include "Simulators/service/ReplyEnvelope.h"

#include <variant>

namespace Simulators::Service {

namespace S = CustomTriggerStatus;

std::shared_ptr<CustomTriggers> CustomTriggers::Create(std::shared_ptr<BiosEventHub> events)
{
    std::shared_ptr<CustomTriggers> triggers(new CustomTriggers(std::move(events)));
    std::weak_ptr<CustomTriggers> weak = triggers;
    // Holds a weak_ptr because the triggers own the hub and the hub keeps this callback: a
    // shared_ptr would form a cycle and the destructor would not run. lock() also covers an event
    // for which Raise had already copied the callback when the triggers went away.
    triggers->subscription_ = triggers->events_->Subscribe([weak](std::int32_t eventId, std::uint64_t eventData) {
        if (auto alive = weak.lock())
            alive->OnEvent(eventId, eventData);
    });
    return triggers;
}

CustomTriggers::~CustomTriggers()
{
    events_->Unsubscribe(subscription_);
}

bool CustomTriggers::Start(const std::string& triggerId, std::uint32_t eventId)
{
    std::lock_guard lock(mutex_);
    // emplace leaves an existing trigger untouched, so a second start with another event id keeps
    // the first id and its counts.
    return triggers_.emplace(triggerId, Trigger{eventId}).second;
}

bool CustomTriggers::Stop(const std::string& triggerId)
{
    std::lock_guard lock(mutex_);
    return triggers_.erase(triggerId) == 1;
}

bool CustomTriggers::Raise(const std::string& triggerId)
{
    std::lock_guard lock(mutex_);
    auto it = triggers_.find(triggerId);
    if (it == triggers_.end())
        return false;
    // Only counts; no BIOS event goes to the hub, and the events counter stays as it is.
    ++it->second.raised;
    return true;
}

std::optional<CustomTriggers::Trigger> CustomTriggers::Find(const std::string& triggerId) const
{
    std::lock_guard lock(mutex_);
    auto it = triggers_.find(triggerId);
    if (it == triggers_.end())
        return std::nullopt;
    return it->second;
}

void CustomTriggers::OnEvent(std::int32_t eventId, std::uint64_t eventData)
{
    std::lock_guard lock(mutex_);
    for (auto& [id, trigger] : triggers_) {
        if (trigger.eventId == 0 || trigger.eventId == static_cast<std::uint32_t>(eventId)) {
            trigger.lastEventId = static_cast<std::uint32_t>(eventId);
            // Keeps the low 32 bits: 0x100000005 is stored as 5.
            trigger.lastEventData = static_cast<std::uint32_t>(eventData & 0xFFFFFFFFu);
            ++trigger.events;
        }
    }
}

namespace {

// The body travels with the id for commands that need more members, such as start with its
// eventId.
struct TriggerRequest {
    std::string triggerId;
    Json body;
};

// The request's trigger id, or the status that refuses it.
std::variant<TriggerRequest, CommandReply> ReadTriggerId(const CommandCall& call)
{
    auto request = ParseRequestObject(call.request);
    if (!request)
        return StatusReply(S::FailedToParseJson);
    auto id = Platform::JsonMemberAs<std::string>(*request, "triggerId");
    if (!id || id->empty())
        return StatusReply(S::TriggerIdNull);
    return TriggerRequest{std::move(*id), std::move(*request)};
}

template <class Answer>
CommandHandler Handler(std::shared_ptr<CustomTriggers> triggers, Answer answer)
{
    // The captured shared_ptr keeps the triggers alive for as long as the handler exists.
    return [triggers, answer](const CommandCall& call, const ProgressSink&) {
        auto request = ReadTriggerId(call);
        if (auto* refused = std::get_if<CommandReply>(&request))
            return *refused;
        return answer(*triggers, std::get<TriggerRequest>(request));
    };
}

} // namespace

void AddCustomTriggerServiceModule(ServiceCore& core, const std::string& endpoint,
                                   std::shared_ptr<CustomTriggers> triggers)
{
    auto& module = core.AddModule(endpoint, std::string(kCustomTriggerServiceModule));
    module.SetCommand(4, Handler(triggers, [](CustomTriggers& t, const TriggerRequest& r) {
        // Tested before the conversion so that an explicit null gets its own status; a value that
        // cannot be read as uint32 gets FailedToParseJson.
        if (IsNullMember(r.body, "eventId"))
            return StatusReply(S::EventIdNull);
        const auto eventId = Platform::JsonMemberAs<std::uint32_t>(r.body, "eventId");
        if (!eventId)
            return StatusReply(S::FailedToParseJson);
        return ResultReply(t.Start(r.triggerId, *eventId) ? 0 : 1);
    }));
    module.SetCommand(8, Handler(triggers, [](CustomTriggers& t, const TriggerRequest& r) {
        return ResultReply(t.Stop(r.triggerId) ? 0 : 2);
    }));
    module.SetCommand(2, Handler(triggers, [](CustomTriggers& t, const TriggerRequest& r) {
        return t.Raise(r.triggerId) ? ResultReply(0) : StatusReply(S::NotStarted);
    }));
    // Commands 16 and 32 each take their own copy, so an event between the two can make data and
    // id belong to different events; command 64 reads both from one copy.
    module.SetCommand(16, Handler(triggers, [](CustomTriggers& t, const TriggerRequest& r) {
        auto trigger = t.Find(r.triggerId);
        return trigger ? ResultReply(trigger->lastEventData) : StatusReply(S::NotStarted);
    }));
    module.SetCommand(32, Handler(triggers, [](CustomTriggers& t, const TriggerRequest& r) {
        auto trigger = t.Find(r.triggerId);
        return trigger ? ResultReply(trigger->lastEventId) : StatusReply(S::NotStarted);
    }));
    module.SetCommand(64, Handler(triggers, [](CustomTriggers& t, const TriggerRequest& r) {
        auto trigger = t.Find(r.triggerId);
        if (!trigger)
            return StatusReply(S::NotStarted);
        Json info;
        info["triggerId"] = r.triggerId;
        info["eventId"] = trigger->eventId;
        info["lastEventId"] = trigger->lastEventId;
        info["lastEventData"] = trigger->lastEventData;
        info["raised"] = trigger->raised;
        info["events"] = trigger->events;
        return ResultReply(info);
    }));
}

} // namespace Simulators::Service
