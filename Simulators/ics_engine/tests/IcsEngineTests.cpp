/*
 * Runs the engine inside the test process and talks to it through real pipe connections, as a
 * client would. Tests configure the engine, start it, send a command and read until the engine
 * closes, then compare the reply with what was configured. Where the recorded exchanges matter,
 * they wait for the expected count first, because the close can reach the client before the record
 * is stored. Delays run on a test clock that a ClockAdvancer moves forward. The last tests also
 * feed EngineConfig::FromJson directly with good and bad values.
 */
#include "Simulators/ics_engine/IcsEngine.h"

#include "Platform/core/LastError.h"
#include "Platform/pipes/NamedPipe.h"
#include "Platform/testsupport/ClockAdvancer.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Simulators::IcsEngine {
namespace {

using Platform::Testing::ClockAdvancer;

using namespace std::chrono_literals;

std::unique_ptr<Platform::PipeConnection> Connect()
{
    return Platform::ConnectNamedPipe(kPipeName, Platform::PipeMode::Byte, 3000ms);
}

class IcsEngineTest : public Platform::Testing::PlatformTest {
protected:
    // The ASSERT inside leaves only this helper when it fails, not the calling test.
    void StartWith(EngineConfig config)
    {
        engine_.SetConfig(std::move(config));
        ASSERT_TRUE(engine_.Start());
    }

    // The whole reply to one command, as a client reading until the engine closes gets it.
    std::string Exchange(std::string_view command)
    {
        auto pipe = Connect();
        EXPECT_NE(pipe, nullptr);
        if (!pipe) {
            return "<no connection>";
        }
        EXPECT_TRUE(pipe->Write(command));
        std::string reply;
        // Returns once the engine closes the connection, so commands without a reply give an empty
        // string and no error.
        EXPECT_TRUE(pipe->ReadToEnd(reply, Platform::kPipeWaitForever));
        return reply;
    }

    IcsEngine engine_;
};

TEST_F(IcsEngineTest, EnableAnswersTheConfiguredReplyAndRecordsExactlyTheCommand)
{
    const std::string week = WeekReply("01:00-03:00", "13:00-15:00");
    for (const std::string& reply : {std::string("NA"), std::string("N/A"), week}) {
        engine_.SetConfig({.enableReply = reply});
        // Start() returns true on later rounds because the engine is already running; the new
        // reply is picked up by the next connection.
        if (!engine_.Start()) {
            FAIL() << "cannot serve";
        }
        EXPECT_EQ(Exchange("-enable"), reply);
    }
    ASSERT_TRUE(engine_.WaitForExchanges(3, Platform::kPipeWaitForever));
    for (const auto& exchange : engine_.Exchanges()) {
        EXPECT_EQ(exchange.received, "-enable");
        EXPECT_EQ(exchange.command, "-enable");
    }
    const auto parsed = nlohmann::json::parse(week);
    EXPECT_EQ(parsed.at("Saturday").at(1), "13:00-15:00");
}

TEST_F(IcsEngineTest, OtherCommandsAreLoggedAndGetNoReply)
{
    StartWith({.enableReply = "NA"});
    std::vector<std::string> logged;
    std::mutex mutex;
    engine_.SetLogSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        logged.push_back(line);
    });
    for (const char* command : {"-disable", "-reset", "-sanity"}) {
        EXPECT_EQ(Exchange(command), "") << command;
    }
    // Handle() logs before it records, so three recorded exchanges mean their log lines are in as
    // well. The list follows the order of connecting, which makes the indexes below reliable.
    ASSERT_TRUE(engine_.WaitForExchanges(3, Platform::kPipeWaitForever));
    const auto exchanges = engine_.Exchanges();
    EXPECT_EQ(exchanges[0].command, "-disable");
    EXPECT_EQ(exchanges[2].command, "-sanity");
    std::lock_guard lock(mutex);
    EXPECT_EQ(logged.front(), "received \"-disable\"");
}

TEST_F(IcsEngineTest, ChunkedReplyComesInPiecesThatOneReadCuts)
{
    const std::string week = WeekReply("01:00-03:00", "13:00-15:00");
    // The week is 282 bytes long, so three chunks make pieces of 94 bytes each.
    StartWith({.enableReply = week, .chunks = 3});
    auto pipe = Connect();
    ASSERT_NE(pipe, nullptr);
    ASSERT_TRUE(pipe->Write("-enable"));
    std::vector<std::uint8_t> buffer(65536);
    std::size_t got = 0;
    // The buffer is far larger than the week, so a short read comes from the engine holding back
    // the next piece until this one is read.
    ASSERT_TRUE(pipe->Read(buffer, got));
    EXPECT_LT(got, week.size()); // a client that reads once has a third of the week
    std::string rest;
    ASSERT_TRUE(pipe->ReadToEnd(rest, Platform::kPipeWaitForever));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got)) + rest, week);
    ASSERT_TRUE(engine_.WaitForExchanges(1, Platform::kPipeWaitForever));
    EXPECT_EQ(engine_.Exchanges()[0].pieces, 3u);
}

TEST_F(IcsEngineTest, NoReplyClosesWithoutWriting)
{
    StartWith({.enableReply = "NA", .mode = ReplyMode::NoReply});
    EXPECT_EQ(Exchange("-enable"), "");
}

TEST_F(IcsEngineTest, SlowEngineAnswersAfterItsDelayOnTheClock)
{
    // The delay is counted on the test clock, so the 40 seconds pass as fast as the advancer moves
    // it.
    StartWith({.enableReply = "NA", .mode = ReplyMode::Slow, .delay = 40s});
    const auto before = TestClock().TickCount64();
    ClockAdvancer advancer(TestClock());
    EXPECT_EQ(Exchange("-enable"), "NA");
    EXPECT_GE(TestClock().TickCount64() - before, 40000u);
}

TEST_F(IcsEngineTest, SilentEngineLetsTheClientsBoundedReadTimeOut)
{
    StartWith({.enableReply = "NA", .mode = ReplyMode::Silent});
    auto pipe = Connect();
    ASSERT_NE(pipe, nullptr);
    ASSERT_TRUE(pipe->Write("-enable"));
    std::string reply;
    {
        ClockAdvancer advancer(TestClock());
        // The engine's silent wait has no time limit, so moving the clock runs out only the
        // client's 30 seconds.
        EXPECT_FALSE(pipe->ReadToEnd(reply, 30000ms));
    }
    EXPECT_EQ(Platform::GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(reply, "");
    engine_.Stop(); // ends the silent wait
}

TEST_F(IcsEngineTest, WrongOwnerLeavesTheSocketFolderOpenToOthers)
{
    StartWith({.enableReply = "NA", .wrongOwner = true});
    auto owner = Platform::PipeSocketFolderOwner(kPipeName);
    ASSERT_TRUE(owner.has_value());
    EXPECT_FALSE(Platform::PipeFolderTrusted(*owner, Platform::CurrentPipeUser()));
    auto pipe = Connect();
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->Peer().uid, Platform::CurrentPipeUser()); // only the folder gives it away

    // Replacing the configuration of a running engine puts the folder back to owner-only access
    // without a restart.
    engine_.SetConfig({.enableReply = "NA"});
    owner = Platform::PipeSocketFolderOwner(kPipeName);
    ASSERT_TRUE(owner.has_value());
    EXPECT_TRUE(Platform::PipeFolderTrusted(*owner, Platform::CurrentPipeUser()));
}

TEST_F(IcsEngineTest, ConfigurationFileIsReadForEachConnection)
{
    // The file does not have to exist yet: Start() then keeps the defaults, and the file saved
    // afterwards is read when the client connects.
    engine_.UseConfigFile(EngineConfigPath());
    ASSERT_TRUE(engine_.Start());
    ASSERT_TRUE(SaveEngineConfig({.enableReply = "NA"}));
    EXPECT_EQ(Exchange("-enable"), "NA");
    ASSERT_TRUE(SaveEngineConfig({.enableReply = WeekReply("02:00-04:00", "NA")}));
    EXPECT_EQ(nlohmann::json::parse(Exchange("-enable")).at("Monday").at(0), "02:00-04:00");

    std::string error;
    // A braced name and value inside braces makes a JSON object, here {"mode":"loud"}.
    EXPECT_FALSE(EngineConfig::FromJson(nlohmann::json{{"mode", "loud"}}, &error));
    EXPECT_FALSE(EngineConfig::FromJson(nlohmann::json{{"chunks", 0}}, &error));
    const auto read = EngineConfig::FromJson(nlohmann::json::parse(R"({"enableReply":{"Sunday":"NA"},"chunks":2})"));
    ASSERT_TRUE(read);
    // The object comes back as compact text, ready to be sent as the reply.
    EXPECT_EQ(read->enableReply, R"({"Sunday":"NA"})");
    EXPECT_EQ(read->chunks, 2u);
}

TEST_F(IcsEngineTest, AConfigurationOfTheWrongTypesOrRangesIsRefusedWithAReason)
{
    // Some values would pass a careless conversion: 4294967297 is 2^32 + 1 and would wrap to a
    // valid 1 in 32 bits. 9223372036854775807 does fit the 64-bit delay and is stopped by the
    // one-day limit instead.
    for (const char* text : {R"({"chunks":1.5})", R"({"chunks":4294967297})", R"({"chunks":"2"})",
                             R"({"delayMs":1e300})", R"({"delayMs":9223372036854775807})", R"({"delayMs":-1})",
                             R"({"wrongOwner":1})", R"({"mode":7})", R"({"enableReply":7})"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(EngineConfig::FromJson(nlohmann::json::parse(text), &error));
        // A refusal must also fill in its reason, since Handle() puts that text in the log.
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace Simulators::IcsEngine
