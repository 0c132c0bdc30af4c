/*
 * Checks the logging event sources through trace sessions: a TraceSession enables a provider by
 * name, a source writes with Info, Warn or Error, and Events() returns what the session took. The
 * three calls produce event ids 1, 2 and 3, with the message first in the payload and the client
 * id second. A session has to enable the provider before the write that it is meant to see.
 * Sources are reached through a static Log(), so their state can outlive a single test.
 */
#include "Norvik.Zodado.Client/logging/ApplicationHelperEventSource.h"
#include "Norvik.Zodado.Client/logging/DiagnosticsEventSource.h"
#include "Norvik.Zodado.Client/logging/NetworkEventSource.h"
#include "Norvik.Zodado.Client/logging/QuillerEventSource.h"
#include "Norvik.Zodado.Client/logging/QuorvexEventSource.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Platform/core/Guid.h"
#include "Platform/testsupport/FreshProcess.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/tracing/TraceSession.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <set>

namespace Norvik::Zodado::Logging {
namespace {

using Platform::Tracing::EventLevel;
using Platform::Tracing::TraceSession;

class ZirEventSourceTests : public Platform::Testing::PlatformTest {};

TEST_F(ZirEventSourceTests, LogIsOneInstanceAndCreatesOnlyItsOwnProvider)
{
    // CreatedProviders() would also list providers that other tests created in this process, so
    // the checks run only when the process is fresh; otherwise the test returns here.
    if (!Platform::Testing::InFreshProcess()) {
        return;
    }
    EXPECT_EQ(&SystemInformationEventSource::Log(), &SystemInformationEventSource::Log());
    const auto created = Platform::Tracing::CreatedProviders();
    // Two calls to Log() must have created a single provider, and using one source must not create
    // those of the others. The assertion also guards created[0] below.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].name, "Norvik-Zodado-SystemInformation");
    EXPECT_EQ(created[0].guid, SystemInformationEventSource::ProviderGuid);
}

TEST_F(ZirEventSourceTests, SixProvidersWithTheirOwnNamesAndGuids)
{
    // The entries here and in names are paired by index, so both arrays must keep the same order.
    ZirEventSource* sources[] = {&SystemInformationEventSource::Log(), &ApplicationHelperEventSource::Log(),
                                 &NetworkEventSource::Log(),           &QuillerEventSource::Log(),
                                 &DiagnosticsEventSource::Log(),       &QuorvexEventSource::Log()};
    const char* names[] = {"Norvik-Zodado-SystemInformation", "Norvik-Zodado-ApplicationHelper",
                           "Norvik-Zodado-Network",           "Norvik-Zodado-Quiller",
                           "Norvik-Zodado-Diagnostics",       "Norvik-Zodado-Quorvex"};
    // A set drops duplicates: if two sources shared a GUID, it would end with five entries instead
    // of six.
    std::set<std::string> guids;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sources[i]->Name(), names[i]);
        guids.insert(Platform::FormatGuid(sources[i]->Guid()));
    }
    EXPECT_EQ(guids.size(), 6u);
}

TEST_F(ZirEventSourceTests, NothingIsWrittenWithoutAListeningSession)
{
    TraceSession other;
    // The session listens to a different provider, so this also shows that events do not leak from
    // one provider into a session on another.
    other.EnableProvider("Norvik-Zodado-Network");
    auto& log = SystemInformationEventSource::Log();
    log.Info("one");
    log.Warn("two");
    log.Error("three");
    EXPECT_TRUE(other.Events().empty());
}

TEST_F(ZirEventSourceTests, WarningSessionTakesWarnAndErrorWithMessageThenClientId)
{
    TraceSession session;
    // The level sets how verbose the session may get: Warning lets warnings and the more severe
    // errors through and leaves out Info, so three writes give two events.
    session.EnableProvider("Norvik-Zodado-SystemInformation", EventLevel::Warning);
    auto& log = SystemInformationEventSource::Log();
    log.Info("info line");
    log.Warn("warn line");
    log.Error("error line");

    struct Expected {
        int id;
        EventLevel level;
        const char* message;
    };
    const Expected expected[] = {{2, EventLevel::Warning, "warn line"}, {3, EventLevel::Error, "error line"}};
    const auto events = session.Events();
    // Fatal on a mismatch, because the loop uses the event index on expected, which has two
    // entries.
    ASSERT_EQ(events.size(), 2u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].provider, "Norvik-Zodado-SystemInformation");
        EXPECT_EQ(events[i].id, expected[i].id);
        EXPECT_EQ(events[i].level, expected[i].level);
        ASSERT_EQ(events[i].payload.size(), 2u);
        EXPECT_EQ(events[i].payload[0], expected[i].message);
        // No test name is set here, so the client id is the default package family name.
        EXPECT_EQ(events[i].payload[1], Platform::DefaultPackageFamilyName);
    }
}

TEST_F(ZirEventSourceTests, InfoIsEventOneAtInformational)
{
    TraceSession session;
    // No level is given, so the default must admit Informational for the event to arrive.
    session.EnableProvider("Norvik-Zodado-Quorvex");
    QuorvexEventSource::Log().Info("hello");
    const auto events = session.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[0].level, EventLevel::Informational);
    EXPECT_EQ(events[0].Message(), "hello");
}

TEST_F(ZirEventSourceTests, ClientIdIsLookedUpOnceAndKeptForTheProcess)
{
    // Set before the source's first write, so that the lookup finds this name.
    Platform::SetPackageFamilyNameForTest("First.Family_abc");
    TraceSession session;
    session.EnableProvider("Norvik-Zodado-Network");
    auto& log = NetworkEventSource::Log();
    log.Info("a");
    // The name changes between the two writes. A lookup on each write would give the second event
    // Second.Family_xyz, while a kept value leaves First.Family_abc in both.
    Platform::SetPackageFamilyNameForTest("Second.Family_xyz");
    log.Error("b");
    EXPECT_EQ(log.ClientId(), "First.Family_abc");
    const auto events = session.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].ClientId(), "First.Family_abc");
    EXPECT_EQ(events[1].ClientId(), "First.Family_abc");
}

TEST_F(ZirEventSourceTests, WritingWithoutPackageIdentityNeverFailsTheCaller)
{
    Platform::RemovePackageIdentityForTest();
    TraceSession session;
    // Enabled so that the write has a listener and is not skipped for lack of one. The test checks
    // only that nothing is thrown, not whether the event arrives.
    session.EnableProvider("Norvik-Zodado-Diagnostics");
    EXPECT_NO_THROW(DiagnosticsEventSource::Log().Error("dropped"));
}

} // namespace
} // namespace Norvik::Zodado::Logging
