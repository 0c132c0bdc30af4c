/*
 * Checks the exchange between ICSHelper and the scheduling engine over the named pipe, from the
 * request's bytes to the week in the firmware. A test sets the engine's reply or its fault, lets
 * the helper connect and then reads the settings, the firmware's week, the logs and the engine's
 * own list of exchanges. An accepted reply keeps ICS_ToggleStatus "true", while a failed enable
 * exchange turns it "false" and leaves the firmware alone. IsCommunicationOngoing starts as "true"
 * so that its "false" afterwards proves the helper cleared it.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"
#include "Norvik.AmporaBackgroundTask/tests/BackgroundTestSupport.h"
#include "Platform/core/ConsoleOutput.h"
#include "Simulators/ics_engine/IcsEngine.h"

#include "Platform/testsupport/ClockAdvancer.h"

#include <atomic>
#include <cstdlib>
#include <regex>
#include <thread>

namespace Norvik::AmporaBackgroundTask::Testing {
namespace {

using Helpers::ICSHelper;
using Simulators::IcsEngine::EngineConfig;
using Simulators::IcsEngine::ReplyMode;
using namespace std::chrono_literals;

using Platform::Testing::ClockAdvancer;

class EnginePipeTest : public FirmwareBackgroundTest {
protected:
    void SetUp() override
    {
        FirmwareBackgroundTest::SetUp();
        SetLocalTime(1, 9, 0);
        SetLocal("ICS_Supported", "true");
        SetLocal("IHS_Supported", "true");
        SetLocal("ICS_ToggleStatus", "true");
        SetLocal("IsCommunicationOngoing", "true");
        SetLocal("DataCollectionDone", "Never");
    }

    // NORVIK_ICS_ENGINE_UID belongs to the whole process, so it is removed after each test; left
    // set, it would make later tests' clients turn down their engine.
    void TearDown() override
    {
        engine_.Stop();
        ::unsetenv("NORVIK_ICS_ENGINE_UID");
        FirmwareBackgroundTest::TearDown();
    }

    void StartEngine(EngineConfig config)
    {
        engine_.SetConfig(std::move(config));
        ASSERT_TRUE(engine_.Start());
    }

    // Builds a configuration whose enable reply is sent in the given number of pieces.
    static EngineConfig Replying(std::string reply, std::uint32_t chunks = 1)
    {
        EngineConfig config;
        config.enableReply = std::move(reply);
        config.chunks = chunks;
        return config;
    }

    // Looks at the charging week only, on the footing that the test itself has written no window.
    void ExpectFirmwareUntouched()
    {
        for (const auto& [day, times] : ReadWeek()) {
            EXPECT_EQ(times, (std::array<std::string, 4>{"", "", "", ""})) << day;
        }
    }

    Simulators::IcsEngine::IcsEngine engine_;
};

// No engine is started. The clock advances by itself, so the three seconds pass in test time and
// the tick count shows that the helper kept trying for at least 3000 ms.
TEST_F(EnginePipeTest, NoEngineGivesUpAfterThreeSecondsWithOneLogLine)
{
    TestClock().SetAutoAdvance(true);
    const auto start = TestClock().TickCount64();
    ICSHelper().CreateNamedPipeClient().get();
    EXPECT_GE(TestClock().TickCount64() - start, 3000u);
    EXPECT_EQ(Local("ICS_ToggleStatus"), "false");
    EXPECT_EQ(Local("IsCommunicationOngoing"), "false");
    EXPECT_EQ(Local("DataCollectionDone"), "Never");
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    // The file name is "Debug_" followed by exactly 14 digits.
    EXPECT_TRUE(std::regex_match(files.begin()->first, std::regex("Debug_[0-9]{14}\\.Log")));
    EXPECT_EQ(DebugMessages().size(), 1u);
}

// The received text is compared as a whole, so a terminator or line end after the seven characters
// of "-enable" would fail. The setting starts as "Once" to prove that an empty reply really writes
// "Never". Such a reply is no error, so the toggle stays on.
TEST_F(EnginePipeTest, TheEngineGetsExactlySevenBytesAndAnEmptyReplyMeansNever)
{
    SetLocal("DataCollectionDone", "Once");
    EngineConfig config;
    config.mode = ReplyMode::NoReply;
    StartEngine(config);
    ICSHelper().CreateNamedPipeClient().get();
    // The engine records the exchange on its own side, which may happen slightly after the client
    // has returned.
    ASSERT_TRUE(engine_.WaitForExchanges(1, 1000ms));
    EXPECT_EQ(engine_.Exchanges()[0].received, "-enable");
    EXPECT_EQ(Local("DataCollectionDone"), "Never");
    EXPECT_EQ(Local("ICS_ToggleStatus"), "true");
    EXPECT_EQ(Local("IsCommunicationOngoing"), "false");
}

TEST_F(EnginePipeTest, NoScheduleRepliesAreReadExactly)
{
    StartEngine(Replying("N/A"));
    ICSHelper().CreateNamedPipeClient().get();
    EXPECT_EQ(Local("ICS_ToggleStatus"), "true");
    EXPECT_EQ(Local("DataCollectionDone"), "Never");
    EXPECT_EQ(Local("IsCommunicationOngoing"), "false");
    EXPECT_TRUE(DebugMessages().empty());

    // Only the letter case differs from the reply before, but "n/a" is no longer taken as "no
    // schedule": it ends as an error with the toggle off and one log line.
    engine_.SetConfig(Replying("n/a"));
    ICSHelper().CreateNamedPipeClient().get();
    EXPECT_EQ(Local("ICS_ToggleStatus"), "false");
    EXPECT_EQ(DebugMessages().size(), 1u);
}

// The reply comes in four pieces and must be put together before it is parsed. It names
// 13:00-14:00 before 01:00-03:00, yet the week holds 01:00 in the first slot. Both the charging
// and the hibernate week are written, and the setting goes from "Never" to "Once".
TEST_F(EnginePipeTest, AChunkedWeekReachesTheFirmwareAndMarksTheCollectionDone)
{
    StartEngine(Replying(Simulators::IcsEngine::WeekReply("13:00-14:00", "01:00-03:00"), 4));
    ICSHelper helper;
    helper.CreateNamedPipeClient().get();
    EXPECT_EQ(ReadWeek().at("Tuesday"), (std::array<std::string, 4>{"01:00", "03:00", "13:00", "14:00"}));
    EXPECT_EQ(ReadWeek(true).at("Sunday"), (std::array<std::string, 4>{"01:00", "03:00", "13:00", "14:00"}));
    EXPECT_EQ(Local("DataCollectionDone"), "Once");
    EXPECT_EQ(Local("ICS_ToggleStatus"), "true");
    EXPECT_EQ(Local("IsCommunicationOngoing"), "false");
    EXPECT_FALSE(helper.jsonfromWin32.empty());

    // A further week must not take "MoreThanOnce" back to "Once", since that value makes the data
    // collection task announce the first week again.
    SetLocal("DataCollectionDone", "MoreThanOnce");
    ICSHelper().CreateNamedPipeClient().get();
    EXPECT_EQ(Local("DataCollectionDone"), "MoreThanOnce");
}

// Each case spoils one thing about an otherwise usable exchange, and all must end alike: toggle
// off, collection still "Never", no window written.
TEST_F(EnginePipeTest, ExchangeErrorsLeaveTheFirmwareUntouched)
{
    struct Case {
        const char* name;
        EngineConfig config;
        const char* engineUid;
        bool refused; // the server is sent nothing
    };
    EngineConfig silent = Replying(Simulators::IcsEngine::WeekReply("01:00-02:00", "03:00-04:00"));
    silent.mode = ReplyMode::Silent;
    EngineConfig wrongOwner = Replying(Simulators::IcsEngine::WeekReply("01:00-02:00", "03:00-04:00"));
    wrongOwner.wrongOwner = true;
    // The text comes to 70013 bytes with its braces, key and quotes, which is over the 65536 limit
    // named in the case.
    EngineConfig tooLong = Replying("{\"Sunday\":\"" + std::string(70000, 'x') + "\"}");
    // One above the test's own user id is sure to differ from it. The string must outlive the
    // cases, which keep only a pointer to its characters.
    const std::string otherUid = std::to_string(::geteuid() + 1);
    const std::vector<Case> cases{
        {"silence", silent, nullptr, false},
        {"a folder others may write to", wrongOwner, nullptr, true},
        {"a server of another user", Replying(Simulators::IcsEngine::WeekReply("01:00-02:00", "")), otherUid.c_str(),
         true},
        {"more than 65536 bytes", tooLong, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has switched the toggle off, so it is set again; otherwise the check
        // below would pass without the helper doing anything.
        SetLocal("ICS_ToggleStatus", "true");
        engine_.Stop();
        StartEngine(c.config);
        if (c.engineUid) {
            ::setenv("NORVIK_ICS_ENGINE_UID", c.engineUid, 1);
        } else {
            ::unsetenv("NORVIK_ICS_ENGINE_UID");
        }
        // Counted so that the check on a refused server looks only at exchanges added by this
        // case.
        const std::size_t before = engine_.Exchanges().size();
        {
            // Keeps the test clock moving during the call so that the wait for a silent engine can
            // run out; the block ends it before the results are checked.
            ClockAdvancer advancer(TestClock());
            ICSHelper().CreateNamedPipeClient().get();
        }
        if (c.refused) {
            const auto exchanges = engine_.Exchanges();
            for (std::size_t i = before; i < exchanges.size(); ++i) {
                // A connection may still be recorded when the client refuses the server, but not
                // one byte of the request may have been sent.
                EXPECT_TRUE(exchanges[i].received.empty());
            }
        }
        EXPECT_EQ(Local("ICS_ToggleStatus"), "false");
        EXPECT_EQ(Local("DataCollectionDone"), "Never");
        ExpectFirmwareUntouched();
    }
}

// Without an engine the message cannot be written, so the toggle stays "true" and one log line is
// left. With an engine the same call sends "-disable" and only then is the toggle "false".
TEST_F(EnginePipeTest, DisableSwitchesTheToggleOffOnlyWhenWritten)
{
    TestClock().SetAutoAdvance(true);
    Platform::Testing::CaptureConsoleLines();
    ICSHelper().CreateNamedPipeClientOnDisablingICS();
    // Nothing went out, so nothing is told.
    EXPECT_TRUE(Platform::Testing::CapturedConsoleLines().empty());
    EXPECT_EQ(Local("ICS_ToggleStatus"), "true");
    EXPECT_EQ(DebugMessages().size(), 1u);
    TestClock().SetAutoAdvance(false);
    StartEngine({});
    ICSHelper().CreateNamedPipeClientOnDisablingICS();
    ICSHelper::ICSResetNamedPipeClient();
    EXPECT_EQ(Local("ICS_ToggleStatus"), "false");
    ASSERT_TRUE(engine_.WaitForExchanges(2, 1000ms));
    EXPECT_EQ(engine_.Exchanges()[0].received, "-disable");
    EXPECT_EQ(engine_.Exchanges()[1].received, "-reset");
    // The capture covers both calls and the reset, so a single line also shows that "-reset" is
    // not told on the console.
    EXPECT_EQ(Platform::Testing::CapturedConsoleLines(), std::vector<std::string>{"Message sent -disable"});
}

} // namespace
} // namespace Norvik::AmporaBackgroundTask::Testing
