/*
 * Exercises providers and sessions together through the process-wide registry: enabling, level
 * filtering, capture, the log file, reset and concurrent writes. A typical test makes a provider,
 * enables it in a session, writes, and inspects Events() or the file. Sessions are scoped on
 * purpose, since destroying one is what ends its enables. Because the registry is shared by the
 * whole process, tests that count providers or expect nothing enabled depend on starting from a
 * clean state.
 */
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/tracing/EventProvider.h"
#include "Platform/tracing/TraceSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace Platform::Tracing {
namespace {

constexpr GUID kGuidA{0x1a2b3c4d, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID kGuidB{0x5e6f7a8b, 0x3333, 0x4444, {8, 7, 6, 5, 4, 3, 2, 1}};

class TracingTest : public Platform::Testing::PlatformTest {};

TEST_F(TracingTest, WithoutSessionNothingIsEnabledOrCaptured)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    EXPECT_FALSE(provider.IsEnabled());
    provider.WriteEvent(1, EventLevel::Error, {"lost", "client"});

    // A live session makes sessionCount nonzero, so this half gets past the early return and tests
    // the match by provider instead.
    TraceSession other;
    other.EnableProvider("Norvik-Test-B");
    EXPECT_FALSE(provider.IsEnabled());
    provider.WriteEvent(1, EventLevel::Error, {"lost", "client"});
    EXPECT_TRUE(other.Events().empty());
}

TEST_F(TracingTest, SessionLevelFiltersEvents)
{
    struct Case {
        EventLevel session;
        EventLevel event;
        bool taken;
    };
    // An event is taken when its number is not above the session's: Informational (4) fails
    // against Warning (3), Error (2) passes. The last two rows cover LogAlways (0) on either side,
    // which overrides the comparison.
    const Case cases[] = {
        {EventLevel::Warning, EventLevel::Informational, false},
        {EventLevel::Warning, EventLevel::Warning, true},
        {EventLevel::Warning, EventLevel::Error, true},
        {EventLevel::Error, EventLevel::Warning, false},
        {EventLevel::Verbose, EventLevel::Informational, true},
        {EventLevel::LogAlways, EventLevel::Verbose, true},
        {EventLevel::Critical, EventLevel::LogAlways, true},
    };
    EventProvider provider("Norvik-Test-A", kGuidA);
    for (const auto& c : cases) {
        // A new session for each case, so neither events nor levels carry over from the one
        // before.
        TraceSession session;
        session.EnableProvider("Norvik-Test-A", c.session);
        // Without a level the answer is true even for the rows whose event is refused.
        EXPECT_TRUE(provider.IsEnabled());
        EXPECT_EQ(provider.IsEnabled(c.event), c.taken);
        provider.WriteEvent(7, c.event, {"m", "c"});
        EXPECT_EQ(session.Events().size(), c.taken ? 1u : 0u)
            << "session " << int(c.session) << " event " << int(c.event);
    }
}

TEST_F(TracingTest, CapturedEventCarriesProviderIdLevelAndFields)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    TraceSession session;
    // Enabled by GUID but looked up by name below, which shows that the event carries both
    // identities.
    session.EnableProvider(kGuidA, EventLevel::Informational);
    provider.WriteEvent(3, EventLevel::Error, {"RpcClient failed", "family_x"});

    auto events = session.EventsOf("Norvik-Test-A");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].provider, "Norvik-Test-A");
    EXPECT_EQ(events[0].providerGuid, kGuidA);
    EXPECT_EQ(events[0].id, 3);
    EXPECT_EQ(events[0].level, EventLevel::Error);
    EXPECT_EQ(events[0].Message(), "RpcClient failed");
    EXPECT_EQ(events[0].ClientId(), "family_x");
}

TEST_F(TracingTest, EventDeclaredForAChannelCarriesItAndOthersNone)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    TraceSession session;
    session.EnableProvider("Norvik-Test-A");
    // The braced list with a channel goes straight to the vector overload; the call without a
    // channel ends there too, with None filled in.
    provider.WriteEvent(5, EventLevel::Informational, EventChannel::Operational, {"to the operational log"});
    provider.WriteEvent(6, EventLevel::Informational, EventChannel::Admin, {"to the admin log"});
    provider.WriteEvent(2, EventLevel::Informational, {"plain"});

    auto events = session.Events();
    ASSERT_EQ(events.size(), 3u);
    // Compared as plain numbers, so a change to the enum's values fails here even if the names
    // stay.
    EXPECT_EQ(static_cast<int>(events[0].channel), 17);
    EXPECT_EQ(static_cast<int>(events[1].channel), 16);
    EXPECT_EQ(events[2].channel, EventChannel::None);
}

TEST_F(TracingTest, EndingTheSessionDisablesTheProvider)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    {
        TraceSession session;
        session.EnableProvider("Norvik-Test-A");
        EXPECT_TRUE(provider.IsEnabled());
        session.DisableProvider("Norvik-Test-A");
        EXPECT_FALSE(provider.IsEnabled());
        // Enabled again so that the end of the scope, and not the earlier DisableProvider, is what
        // switches the provider off.
        session.EnableProvider("Norvik-Test-A");
    }
    EXPECT_FALSE(provider.IsEnabled());
    provider.WriteEvent(1, EventLevel::Error, {"after", "end"}); // must not touch the ended session
}

TEST_F(TracingTest, CreationOfEachProviderIsRecordedInOrder)
{
    EventProvider a("Norvik-Test-A", kGuidA);
    EventProvider b("Norvik-Test-B", kGuidB);
    auto created = CreatedProviders();
    // An exact count works only if the created list was empty when the test began.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].name, "Norvik-Test-A");
    EXPECT_EQ(created[0].guid, kGuidA);
    EXPECT_EQ(created[1].name, "Norvik-Test-B");
}

TEST_F(TracingTest, AProcessResetForgetsMadeProvidersAndDetachesLiveSessions)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    TraceSession session;
    session.EnableProvider("Norvik-Test-A");

    // Runs while both objects are alive: the reset empties the registry's lists but leaves the
    // provider and the session themselves in place.
    ResetProcessState();

    EXPECT_TRUE(CreatedProviders().empty());
    EXPECT_FALSE(provider.IsEnabled());
    provider.WriteEvent(1, EventLevel::Error, {"after", "reset"});
    // The session still holds its enable entry, but providers no longer find it in the registry.
    // Its destructor must also cope with not being listed.
    EXPECT_TRUE(session.Events().empty());
}

TEST_F(TracingTest, FileSessionAppendsOneLinePerEventUnderTheStateRoot)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    TraceSession session("trace.log");
    ASSERT_TRUE(session.FilePath().has_value());
    EXPECT_EQ(*session.FilePath(), Root() / "log" / "trace.log");
    session.EnableProvider("Norvik-Test-A");
    // The line break and the tab inside the field would split the record if they were written
    // unescaped.
    provider.WriteEvent(1, EventLevel::Informational, {"two\nlines\there", "fam"});
    provider.WriteEvent(2, EventLevel::Warning, {"second", "fam"});

    std::ifstream in(*session.FilePath());
    std::stringstream text;
    text << in.rdbuf();
    // The third column is the numeric level, Informational as 4 and Warning as 3. The doubled
    // backslashes stand for one backslash in the file, so each event stays on one line.
    EXPECT_EQ(text.str(), "Norvik-Test-A\t1\t4\ttwo\\nlines\\there\tfam\n"
                          "Norvik-Test-A\t2\t3\tsecond\tfam\n");
}

TEST_F(TracingTest, FileNameThatLeavesTheLogFolderGivesNoFile)
{
    // Covers a parent path, a subfolder, the bare parent name and the empty name; each session is
    // still created, only without a file.
    for (const char* name : {"../escape.log", "a/b.log", "..", ""}) {
        TraceSession session{std::string_view(name)};
        EXPECT_FALSE(session.FilePath().has_value()) << name;
    }
    // This is where "../escape.log" would land if it were joined to the log folder.
    EXPECT_FALSE(std::filesystem::exists(Root() / "escape.log"));
}

TEST_F(TracingTest, ConcurrentWritersLoseNothing)
{
    EventProvider provider("Norvik-Test-A", kGuidA);
    TraceSession session;
    session.EnableProvider("Norvik-Test-A");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // The threads share the provider and the session by reference, so both must outlive the
        // joins below.
        writers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                provider.WriteEvent(1, EventLevel::Informational, {"m", "c"});
        });
    }
    // Joining first makes sure that every write has finished before the events are counted.
    for (auto& w : writers)
        w.join();
    // 4 threads with 500 writes each; a smaller number would mean that simultaneous captures
    // overwrote or dropped events.
    EXPECT_EQ(session.Events().size(), 2000u);
}

} // namespace
} // namespace Platform::Tracing
