// The data events a plug-in raised, from any thread: every name, and the
// control-code fields of those that carry them.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/VcpEventArgs.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira::Testing {

// A flat copy of one event, which stays valid after the event's arguments are gone.
struct SeenEvent {
    std::string name;
    std::uint32_t display;
    std::int32_t code;
    std::int32_t current;
    std::int32_t maximum;
    std::int32_t minimum;
    bool vcp; // false: an event without control-code fields, all of them 0
};

// Handlers may run on several threads, so access to the list is locked; the filters work on
// copies.
class DataEventLog : public IDataEvent {
public:
    // The arguments must not be null, since their name is read in either case.
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // The real type of the arguments decides: the cast gives null for an event without
        // control-code fields.
        const auto* vcp = dynamic_cast<const VcpEventArgs*>(args);
        std::lock_guard lock(mutex_);
        seen_.push_back(vcp != nullptr
                            ? SeenEvent{vcp->name, vcp->display, vcp->code, vcp->current, vcp->maximum, vcp->minimum, true}
                            : SeenEvent{args->name, 0, 0, 0, 0, 0, false});
    }
    std::vector<SeenEvent> Seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<SeenEvent> Vcps()
    {
        std::vector<SeenEvent> found;
        // Seen() has released the lock by the time the loop runs, so new events are not held up.
        for (const auto& e : Seen()) {
            if (e.vcp) {
                found.push_back(e);
            }
        }
        return found;
    }
    // Searches control-code events only. An event of another type is not found here even when its
    // name matches; look for it in Names().
    std::vector<SeenEvent> Named(const std::string& name)
    {
        std::vector<SeenEvent> found;
        for (const auto& e : Vcps()) {
            if (e.name == name) {
                found.push_back(e);
            }
        }
        return found;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& e : Seen()) {
            names.push_back(e.name);
        }
        return names;
    }
    // Call it between steps so that later checks see new events alone.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<SeenEvent> seen_;
};

} // namespace Lumira::Testing
