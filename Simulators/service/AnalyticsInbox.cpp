/*
 * Keeps what was received in separate lists and a send counter, all guarded by one mutex. Items
 * stay in order of arrival, duplicates included, but no order is recorded between one list and
 * another. Readers get copies, so they can walk through them while more items arrive.
 */
#include "Simulators/service/AnalyticsInbox.h"

namespace Simulators::Service {

void AnalyticsInbox::AddConnect(const std::string& appName)
{
    std::lock_guard lock(mutex_);
    connects_.push_back(appName);
}

void AnalyticsInbox::AddSession(const Json& appSession)
{
    std::lock_guard lock(mutex_);
    sessions_.push_back(appSession);
}

void AnalyticsInbox::AddDataClass(ReceivedDataClass dataClass)
{
    std::lock_guard lock(mutex_);
    // The parameter is already this function's own, so moving it spares a second copy.
    dataClasses_.push_back(std::move(dataClass));
}

void AnalyticsInbox::AddCollect(const Json& message)
{
    std::lock_guard lock(mutex_);
    collects_.push_back(message);
}

void AnalyticsInbox::AddSend()
{
    std::lock_guard lock(mutex_);
    ++sends_;
}

std::vector<std::string> AnalyticsInbox::Connects() const
{
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released.
    return connects_;
}

std::vector<Json> AnalyticsInbox::Sessions() const
{
    std::lock_guard lock(mutex_);
    return sessions_;
}

std::vector<ReceivedDataClass> AnalyticsInbox::DataClasses() const
{
    std::lock_guard lock(mutex_);
    return dataClasses_;
}

std::vector<Json> AnalyticsInbox::Collects() const
{
    std::lock_guard lock(mutex_);
    return collects_;
}

int AnalyticsInbox::Sends() const
{
    std::lock_guard lock(mutex_);
    return sends_;
}

} // namespace Simulators::Service
