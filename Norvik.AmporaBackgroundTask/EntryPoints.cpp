/*
 * Pairs each entry-point text with a factory for its class. Table is the single source for both
 * public functions, so the names listed and the names registered with the host cannot drift apart.
 * A new entry class needs its row there and nowhere else in this code.
 */
#include "Norvik.AmporaBackgroundTask/EntryPoints.h"

#include "Norvik.AmporaBackgroundTask/DelayECStartupIfUserPresent.h"
#include "Norvik.AmporaBackgroundTask/ICSService.h"
#include "Norvik.AmporaBackgroundTask/MonitorDataCollectionActivity.h"
#include "Norvik.AmporaBackgroundTask/MonitorICSPowerStateChange.h"
#include "Norvik.AmporaBackgroundTask/MonitorICSTimeZoneChangeEntryPoint.h"
#include "Norvik.AmporaBackgroundTask/OLEDBackgroundTask.h"
#include "Norvik.AmporaBackgroundTask/SessionConnectedBackgroundTask.h"
#include "Norvik.AmporaBackgroundTask/StartECDelayProcess.h"
#include "Norvik.AmporaBackgroundTask/TilePushUpdateService.h"

#include <utility>

namespace Norvik::AmporaBackgroundTask {

namespace {

using Factory = Platform::Background::BackgroundTaskFactory;

// The lambda captures nothing and makes a new object at each call, so members of a task class
// carry nothing over from one run to the next.
template <class T>
Factory Make()
{
    return [] { return std::make_shared<T>(); };
}

// Built anew for each call and returned by value, so a caller may take its parts without affecting
// the next one.
std::vector<std::pair<std::string, Factory>> Table()
{
    const std::string ns = "Norvik.AmporaBackgroundTask.";
    return {
        {ns + "StartECDelayProcess", Make<StartECDelayProcess>()},
        {ns + "DelayECStartupIfUserPresent", Make<DelayECStartupIfUserPresent>()},
        {ns + "MonitorDataCollectionActivity", Make<MonitorDataCollectionActivity>()},
        {ns + "ICSService", Make<ICSService>()},
        {ns + "MonitorICSTimeZoneChangeEntryPoint", Make<MonitorICSTimeZoneChangeEntryPoint>()},
        {ns + "MonitorICSPowerStateChange", Make<MonitorICSPowerStateChange>()},
        {ns + "OLEDBackgroundTask", Make<OLEDBackgroundTask>()},
        {ns + "SessionConnectedBackgroundTask", Make<SessionConnectedBackgroundTask>()},
        {ns + "TilePushUpdateService", Make<TilePushUpdateService>()},
    };
}

} // namespace

std::vector<std::string> EntryPointNames()
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : Table()) {
        names.push_back(name);
    }
    return names;
}

void RegisterEntryPoints(Platform::Background::BackgroundTaskHost& host)
{
    // The temporary vector lives until the loop ends. The binding is a non-const reference so that
    // each factory can be moved out of it.
    for (auto& [name, factory] : Table()) {
        host.RegisterEntryPoint(name, std::move(factory));
    }
}

} // namespace Norvik::AmporaBackgroundTask
