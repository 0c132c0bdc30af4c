// Between the registrations (BackgroundTasks.cpp) and the task host: the
// host's link that application triggers and cancelling removals reach, and
// the registrations' records that runs update.
#pragma once

#include "Platform/core/Clock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform::Background::Detail {

class HostLink {
public:
    virtual ~HostLink() = default;
    // Starts the registrations of the application trigger, off the caller's thread.
    virtual void StartApplicationTrigger(const std::string& triggerId) = 0;
    virtual void CancelTask(const std::string& taskId) = 0;
};

// The process's host, if one lives.
void SetHostLink(std::weak_ptr<HostLink> link);
std::shared_ptr<HostLink> CurrentHostLink();

// Raises the registration's handlers in this process.
void RaiseProgress(const std::string& taskId, std::uint32_t progress);
void RaiseCompleted(const std::string& taskId);
void RecordStarted(const std::string& taskId);
// Stores the time a time trigger fired; false when the registration is gone.
bool RecordTimeTriggerFired(const std::string& taskId, SystemTime at);

} // namespace Platform::Background::Detail
