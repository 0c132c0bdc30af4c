/*
 * Checks that SMBIOS reads send the right command and turn replies into typed lists, absent
 * strings or failures. One fixture answers from scripted replies, so exact requests, odd replies
 * and warnings can be compared; the other installs a simulated service in process and looks at
 * what a whole read returns. List reads are rendered as text so that successes and failures fit
 * into one table of cases. The record test at the end uses neither fixture, because it converts to
 * and from JSON directly.
 */
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType11.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType4.h"
#include "Norvik.Zodado.Client/tests/ClientTestSupport.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "Simulators/service/SimulatedService.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK {
namespace {

using Exceptions::ZirClientException;
using Platform::Rpc::CommandScript;
using Platform::Tracing::EventLevel;
using Testing::ClientFailure;
using Testing::kSysInfo;

class SMBiosHelperTests : public Testing::ClientTest {
protected:
    // Takes only the JSON value of the result and wraps it: the text "AAEC", passed with its
    // quotes, becomes {"result":"AAEC"}.
    void ReplyTo(std::uint32_t command, std::string result)
    {
        Script().ScriptCommand(std::string(kSysInfo), "SMBiosService", command, std::nullopt,
                               CommandScript::Reply(R"({"result":)" + result + "}"));
    }
};

class SMBiosHelperServiceTests : public Testing::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        Simulators::Service::InstallServiceInProcess(service);
    }

    Simulators::Service::SimulatedService service;
};

// Renders a list for comparison with plain text: "Norvik" and an absent string give [Norvik,null].
// A byte block shows its size and first byte, so a block holding just 1 gives 1b:1.
template <class T>
std::string Show(const std::vector<T>& list)
{
    std::string out = "[";
    for (const auto& entry : list) {
        // The opening bracket already counts as one character, so a longer text means an entry
        // came before and needs a comma.
        if (out.size() > 1) {
            out += ",";
        }
        // The branches must be chosen at compile time, because std::to_string does not accept an
        // optional or a byte vector.
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            out += entry ? *entry : "null";
        } else if constexpr (std::is_same_v<T, Bytes>) {
            out += std::to_string(entry.size()) + "b:" + (entry.empty() ? "" : std::to_string(entry[0]));
        } else {
            out += std::to_string(entry);
        }
    }
    return out + "]";
}

// The list as text, or "fail <operation>: <message>" with the warning's caller.
template <class T>
std::string Outcome(const Platform::Task<std::vector<T>>& task)
{
    // Only the client exception becomes text. Any other exception leaves this function and fails
    // the test that called it.
    try {
        return Show(task.get());
    } catch (const ZirClientException& e) {
        return "fail: " + Testing::InnerMessage(e);
    }
}

// A string missing from one structure must keep its place in the list as an absent entry, so that
// positions still match the structures.
TEST_F(SMBiosHelperServiceTests, ManufacturerOfTwoBaseboardsIsNorvikAndAbsent)
{
    const auto names = SMBiosHelper::ReadString(2, 4).get();
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"Norvik", std::nullopt}));
    EXPECT_EQ(SMBiosHelper::ReadString(1, 5).get(),
              (std::vector<std::optional<std::string>>{"Norvik Kelmivo 14"}));
}

TEST_F(SMBiosHelperServiceTests, StructuresAndRawDataComeBackAsBytes)
{
    const auto boards = SMBiosHelper::ReadType(2).get();
    // Stops the test here on a wrong count, since the next check indexes the first board.
    ASSERT_EQ(boards.size(), 2u);
    // An SMBIOS structure starts with its type number, so a baseboard's first byte is 2.
    EXPECT_EQ(boards[0].at(0), 2);
    const Bytes raw = SMBiosHelper::ReadRawData().get();
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw[0], 0); // the BIOS structure comes first
    EXPECT_EQ(SMBiosHelper::ReadWord(2, 0x0B).get(), (std::vector<std::uint16_t>{4, 4})); // both boards sit in the chassis
}

TEST_F(SMBiosHelperServiceTests, ServiceStatusCarriesTheModuleText)
{
    // Type 999 is unknown while type 200 below is known but unsupported, and the two have separate
    // statuses. The placeholder {0} stays in the message unfilled.
    const ZirClientException e = ClientFailure(SMBiosHelper::ReadString(999, 4));
    EXPECT_EQ(e.HResult(), 0x20000004);
    EXPECT_EQ(e.Message(), "request type {0} is unknown");
    const ZirClientException unsupported = ClientFailure(SMBiosHelper::ReadByte(200, 4));
    EXPECT_EQ(unsupported.HResult(), 0x20000005);
    EXPECT_EQ(unsupported.Message(), "request type {0} is not supported on system");
}

// Runs the six list reads in command order, so that the position of a recorded call tells which
// command it must carry.
TEST_F(SMBiosHelperTests, ListReadsSendTheirRecordAndCommand)
{
    for (std::uint32_t command = 2; command <= 7; ++command) {
        // An instance count of 0 is a valid empty list for each of these commands, so none of the
        // reads throws.
        ReplyTo(command, R"({"instance":0})");
    }
    SMBiosHelper::ReadType(17).get();
    SMBiosHelper::ReadString(1, 5).get();
    SMBiosHelper::ReadByte(1, 8).get();
    SMBiosHelper::ReadWord(2, 11).get();
    SMBiosHelper::ReadDWord(0, 10).get();
    SMBiosHelper::ReadQWord(4, 12).get();
    const auto calls = script->Executes();
    // The loop below indexes six expected texts, so a different number of calls has to end the
    // test first.
    ASSERT_EQ(calls.size(), 6u);
    // The request for whole structures carries no index; the other five name the type and the
    // index.
    const char* expected[] = {R"({"type":17})",          R"({"type":1,"index":5})",  R"({"type":1,"index":8})",
                              R"({"type":2,"index":11})", R"({"type":0,"index":10})", R"({"type":4,"index":12})"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].module, "SMBiosService");
        // Call 0 is ReadType with command 2, and call 5 is ReadQWord with command 7.
        EXPECT_EQ(calls[i].command, i + 2);
        EXPECT_EQ(calls[i].request, expected[i]);
    }
}

TEST_F(SMBiosHelperTests, RepliesAreReadIntoTypedLists)
{
    // One scripted reply and the text its read must give, with failures written as "fail: " and
    // the message.
    struct Case {
        std::uint32_t command;
        std::string result;
        std::string expected;
        const char* warningCaller; // set when the read must fail
    };
    // The instance count decides which keys are read, from "1" upwards: zero or a negative count
    // gives an empty list even if "1" is present, and structures come back in key order, not in
    // reply order. A missing string becomes null, but a missing number fails. Words and larger are
    // parsed as signed and returned as unsigned: -1 as a word gives 65535, while 40000 fails
    // because it exceeds 32767. Bytes are parsed as unsigned, so 255 passes and 300 fails.
    const Case cases[] = {
        {3, R"({"instance":0})", "[]", nullptr},
        {3, R"({"instance":-4,"1":"x"})", "[]", nullptr},
        {3, R"({"instance":2,"1":"Norvik"})", "[Norvik,null]", nullptr},
        {3, R"({"instance":"2","1":"a","2":null})", "[a,null]", nullptr},
        {4, R"({"instance":2,"1":255,"2":"7"})", "[255,7]", nullptr},
        {4, R"({"instance":1,"1":300})", "fail: value 300 is out of range for a 8-bit unsigned integer", "ReadByte"},
        {4, R"({"instance":2,"1":1})", "fail: the reply holds no structure 2", "ReadByte"},
        {5, R"({"instance":1,"1":-1})", "[65535]", nullptr},
        {5, R"({"instance":1,"1":40000})", "fail: value 40000 is out of range for a 16-bit signed integer", "ReadWord"},
        {6, R"({"instance":1,"1":-1})", "[4294967295]", nullptr},
        {6, R"({"instance":1,"1":"x"})", "fail: could not convert string \"x\" to a 32-bit signed integer", "ReadDWord"},
        {7, R"({"instance":1,"1":-1})", "[18446744073709551615]", nullptr},
        {7, R"({"instance":1,"1":18446744073709551615})",
         "fail: value 18446744073709551615 is out of range for a 64-bit signed integer", "ReadQWord"},
        {2, R"({"instance":2,"2":"Ag==","1":"AQ=="})", "[1b:1,1b:2]", nullptr},
        {2, R"({"instance":1,"1":"A*=="})", "fail: The input is not a valid Base-64 string", "ReadType"},
        {3, R"({"count":1})", "fail: the reply names no instance count", "ReadString"},
        {3, R"({"instance":70000})", "fail: instance count 70000 is out of range", "ReadString"},
        {3, R"("text")", "fail: the reply's result is a JSON string, not an object", "ReadString"},
    };
    for (const auto& c : cases) {
        // Several cases use the same command, so this relies on a newer scripted reply taking the
        // place of the older one.
        ReplyTo(c.command, c.result);
        // Without this, the warning of an earlier failing case would be counted against the
        // current one.
        trace.Clear();
        std::string got;
        // Each read has its own element type, so the result is turned into text inside the branch.
        switch (c.command) {
        case 2: got = Outcome(SMBiosHelper::ReadType(1)); break;
        case 3: got = Outcome(SMBiosHelper::ReadString(1, 4)); break;
        case 4: got = Outcome(SMBiosHelper::ReadByte(1, 4)); break;
        case 5: got = Outcome(SMBiosHelper::ReadWord(1, 4)); break;
        case 6: got = Outcome(SMBiosHelper::ReadDWord(1, 4)); break;
        case 7: got = Outcome(SMBiosHelper::ReadQWord(1, 4)); break;
        }
        EXPECT_EQ(got, c.expected) << c.result;
        const auto warnings = LinesAt(EventLevel::Warning);
        if (c.warningCaller) {
            // Drops the six characters of "fail: ", leaving the message as the warning line
            // carries it.
            const std::string message = c.expected.substr(std::string("fail: ").size());
            // Comparing the whole list also proves that a failed read warns exactly once.
            EXPECT_EQ(warnings, std::vector<std::string>{"UtilHelper." + std::string(c.warningCaller) + " - " + message})
                << c.result;
        } else {
            EXPECT_TRUE(warnings.empty()) << c.result;
        }
    }
}

// The raw read differs from the list reads: its request is a bare word instead of JSON, and a
// result that cannot be decoded surfaces as std::invalid_argument.
TEST_F(SMBiosHelperTests, RawDataSendsDummyAndBadBase64IsNotAClientFailure)
{
    // "AAEC" is Base64 for the bytes 0, 1 and 2.
    ReplyTo(1, R"("AAEC")");
    EXPECT_EQ(SMBiosHelper::ReadRawData().get(), (Bytes{0, 1, 2}));
    ASSERT_EQ(ExecuteCount(), 1u);
    EXPECT_EQ(script->Executes()[0].request, "dummy");

    ReplyTo(1, R"("not base64")");
    EXPECT_THROW(SMBiosHelper::ReadRawData().get(), std::invalid_argument);
    Script().ScriptCommand(std::string(kSysInfo), "SMBiosService", 1, std::nullopt, CommandScript::Reply("{}"));
    // The client exception has its own handler, placed first, so that it gets a clear message and
    // cannot pass as the expected type.
    try {
        SMBiosHelper::ReadRawData().get();
        FAIL();
    } catch (const ZirClientException&) {
        FAIL() << "an absent result is the decoding failure, not a client exception";
    } catch (const std::invalid_argument&) {
    }
}

TEST_F(SMBiosHelperTests, CloseMakesTheNextReadOpenAgain)
{
    // One scripted reply serves both reads; only the connection between them is closed.
    ReplyTo(3, R"({"instance":1,"1":"Norvik"})");
    SMBiosHelper::ReadString(1, 4).get();
    SMBiosHelper::CloseRPCConnection();
    EXPECT_EQ(SMBiosHelper::ReadString(1, 4).get(), (std::vector<std::optional<std::string>>{"Norvik"}));
    std::size_t opens = 0;
    for (const auto& call : script->Calls()) {
        // The comparison adds 1 for an open and 0 for other calls. One open for each read gives 2,
        // whereas a connection kept across the close would give 1.
        opens += call.kind == Platform::Rpc::RecordedCall::Kind::Open;
    }
    EXPECT_EQ(opens, 2u);
}

// The JSON keys are a fixed part of the format and do not always match the field names: Voltage
// travels as "valtage", and Strings as "string".
TEST(SmbiosRecordTests, RecordsReadAndWriteUnderTheirKeys)
{
    JsonObjects::SmbiosType4 processor;
    processor.Voltage = 12;
    processor.CoreCount = 8;
    processor.ProcessorVersion = "K-Series";
    // The ordered type keeps keys as they were written, which the check of the first key needs;
    // plain nlohmann::json would sort them.
    const nlohmann::ordered_json written = processor;
    EXPECT_EQ(written.at("valtage"), 12);
    // A string that was never set is still written, as null, instead of its key being left out.
    EXPECT_TRUE(written.at("serialNumber").is_null());
    EXPECT_EQ(written.begin().key(), "processorType");

    const auto read = nlohmann::json::parse(R"({"valtage":3,"coreCount":4,"processorVersion":"X"})")
                          .get<JsonObjects::SmbiosType4>();
    EXPECT_EQ(read.Voltage, 3);
    EXPECT_EQ(read.CoreCount, 4);
    EXPECT_EQ(read.ProcessorVersion, "X");
    // A value too large for the field must throw; cutting 300 to eight bits would quietly give 44.
    EXPECT_THROW(nlohmann::json::parse(R"({"valtage":300})").get<JsonObjects::SmbiosType4>(), std::out_of_range);

    const auto oem = nlohmann::json::parse(R"({"count":2,"string":["a","b"]})").get<JsonObjects::SmbiosType11>();
    EXPECT_EQ(oem.Strings, (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK
