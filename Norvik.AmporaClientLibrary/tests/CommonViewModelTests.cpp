/*
 * Checks the shared view model against the simulated service: what a construction leaves in the
 * local settings and in the process-wide session, and how background tasks are found by name. The
 * fixture resets the shared client state around each test, so ids and sessions compared here come
 * from the test's own constructions.
 */
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Platform::Background::BackgroundTaskBuilder;
using Platform::Background::SystemTrigger;
using Platform::Background::SystemTriggerType;

using CommonViewModelTest = FirmwareLibraryTest;

// Gives an empty string when the key is absent or holds another type, so the length checks fail
// with a message instead of throwing.
std::string EventId()
{
    const auto value = Platform::ApplicationData::LocalSettings().Lookup("UniqueEventId");
    return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : std::string();
}

TEST_F(CommonViewModelTest, EachConstructionWritesANewEventIdAndBecomesTheSession)
{
    CommonViewModel first;
    // Read before the second construction, which overwrites the same key.
    const std::string firstId = EventId();
    CommonViewModel second;
    const std::string secondId = EventId();
    EXPECT_EQ(firstId.size(), 36u) << firstId;
    EXPECT_EQ(secondId.size(), 36u) << secondId;
    EXPECT_NE(firstId, secondId);
    ASSERT_NE(second.analyticsSession, nullptr);
    EXPECT_NE(first.analyticsSession, second.analyticsSession);
    EXPECT_EQ(CommonViewModel::IsAnalyticSession(), second.analyticsSession);
}

TEST_F(CommonViewModelTest, TaskNamesMatchExactly)
{
    BackgroundTaskBuilder builder;
    builder.Name = "icsPowerStateChanged";
    builder.TaskEntryPoint = "Norvik.AmporaBackgroundTask.MonitorICSPowerStateChange";
    builder.SetTrigger(SystemTrigger{SystemTriggerType::PowerStateChange});
    const auto registered = builder.Register();

    struct Case {
        const char* name;
        bool found;
    };
    // The misses differ by case, by a trailing blank and by being a mere prefix. Both lookups have
    // to agree on each name.
    for (const Case& c : {Case{"icsPowerStateChanged", true}, Case{"ICSPowerStateChanged", false},
                          Case{"icsPowerStateChanged ", false}, Case{"icsPowerState", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommonViewModel::HasTaskName(registered, c.name), c.found);
        const auto found = CommonViewModel::FindTask(c.name);
        EXPECT_EQ(found.has_value(), c.found);
        if (found) {
            EXPECT_EQ(found->TaskId, registered.TaskId);
        }
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
