/*
 * Scripts the replies of an in-process RPC server and checks what each SMBIOS read makes of them:
 * its values, an empty list or a failure. A test puts a reply in place with Answer, runs a read
 * and compares the numbers, or the code that FailureOf caught. Raw data comes as one Base64 text;
 * the other reads take an object whose "instance" gives how many members, "1" onwards, to read.
 */
#include "Platform/core/Base64.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/DeepNesting.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Json.h"
#include "Tabrix/TabrixObjects.h"
#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Tabrix {
namespace {

using namespace Tabrix::Testing;
using Platform::Rpc::CommandScript;
using Platform::Rpc::ScriptedRpcServer;
using Platform::WinRT::WEB_E_JSON_VALUE_NOT_FOUND;

constexpr const char* kSysInfo = "NorvikSysInfoRpcEndpoint";
constexpr const char* kModule = "SMBiosService";

// Every read, reduced to numbers so that one table covers them all.
using Numbers = std::vector<std::uint64_t>;
// The signature is shared by all reads, so ReadRawData ignores both arguments and ReadType ignores
// the index.
struct Read {
    const char* name;
    std::uint32_t command;
    std::function<Numbers(std::int32_t type, std::int32_t index)> run;
};

template <class T>
Numbers AsNumbers(const ComPtr<Platform::WinRT::IVectorView<T>>& list)
{
    Numbers out;
    for (T value : Items(list))
        out.push_back(value);
    return out;
}

const Read kRawData{"ReadRawData", 1, [](std::int32_t, std::int32_t) { return AsNumbers(Statics()->ReadRawData()); }};
// The parentheses matter: Numbers(n, 0) is n zeros, so only the count of structures is compared,
// while braces would make the two numbers n and 0.
const Read kType{"ReadType", 2, [](std::int32_t t, std::int32_t) {
                     return Numbers(StructureBytes(Statics()->ReadType(t)).size(), 0);
                 }};
const Read kString{"ReadString", 3, [](std::int32_t t, std::int32_t i) {
                       return Numbers(Items(Statics()->ReadString(t, i)).size(), 0);
                   }};
const Read kByte{"ReadByte", 4, [](std::int32_t t, std::int32_t i) { return AsNumbers(Statics()->ReadByte(t, i)); }};
const Read kWord{"ReadWord", 5, [](std::int32_t t, std::int32_t i) { return AsNumbers(Statics()->ReadWord(t, i)); }};
const Read kDWord{"ReadDWord", 6, [](std::int32_t t, std::int32_t i) { return AsNumbers(Statics()->ReadDWord(t, i)); }};
const Read kQWord{"ReadQWord", 7, [](std::int32_t t, std::int32_t i) { return AsNumbers(Statics()->ReadQWord(t, i)); }};
const Read kAllReads[] = {kRawData, kType, kString, kByte, kWord, kDWord, kQWord};

class SMBiosReadTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { Platform::Rpc::InstallInProcessServer(scripted); }

    void Answer(std::uint32_t command, std::string reply)
    {
        // The loops below script the same command again for each case and rely on the newest reply
        // being the one served.
        scripted->ScriptCommand(kSysInfo, kModule, command, std::nullopt, CommandScript::Reply(std::move(reply)));
    }

    std::shared_ptr<ScriptedRpcServer> scripted = std::make_shared<ScriptedRpcServer>();
};

TEST_F(SMBiosReadTest, RawDataReadSendsExactlyDummy)
{
    const std::vector<std::uint8_t> raw = {0x00, 0x18, 0x00, 0x00, 0xFF, 0x7F};
    // The raw literal ends after the opening quote of the result, so the closing quote and brace
    // follow as an ordinary literal. The nonzero resultCode must not disturb the read.
    Answer(1, R"({"resultCode":7,"result":")" + Platform::Base64Encode(raw) + "\"}");

    EXPECT_EQ(Items(Statics()->ReadRawData()), raw);

    auto executes = scripted->Executes();
    ASSERT_EQ(executes.size(), 1u);
    EXPECT_EQ(executes[0].endpoint, kSysInfo);
    EXPECT_EQ(executes[0].module, kModule);
    EXPECT_EQ(executes[0].command, 1u);
    EXPECT_EQ(executes[0].request, "dummy");
}

TEST_F(SMBiosReadTest, TypeAndIndexTravelAsCompactJson)
{
    // With instance 0 no member is looked up, so one reply suits commands 2 to 7 whatever kind of
    // value they read.
    for (std::uint32_t command = 2; command <= 7; ++command)
        Answer(command, R"({"result":{"instance":0}})");

    const struct {
        std::int32_t type;
        std::int32_t index;
    } arguments[] = {{0, 0}, {17, 23}, {-1, 2147483647}, {-2147483647 - 1, -5}};
    for (const auto& read : kAllReads) {
        if (read.command == 1)
            continue;
        for (const auto& a : arguments) {
            SCOPED_TRACE(std::string(read.name) + " " + std::to_string(a.type) + " " + std::to_string(a.index));
            // The log grows over the whole test, so each read is judged by the difference.
            const auto before = scripted->Executes().size();
            EXPECT_TRUE(read.run(a.type, a.index).empty());
            auto executes = scripted->Executes();
            ASSERT_EQ(executes.size(), before + 1) << "exactly one command per read";
            EXPECT_EQ(executes.back().command, read.command);
            std::string expected = "{\"type\":" + std::to_string(a.type);
            // Command 2 sends only the type, as {"type":17}; from 3 on the index follows, as
            // {"type":17,"index":23}.
            if (read.command >= 3)
                expected += ",\"index\":" + std::to_string(a.index);
            EXPECT_EQ(executes.back().request, expected + "}");
        }
    }
}

TEST_F(SMBiosReadTest, NumbersAreCutToTheReadsWidth)
{
    // Fractions are dropped first. Byte and word values then pass through the signed 32-bit range
    // and keep their low bits: 65537 is 0x10001, whose low 16 bits are 1, and -1 has all bits set,
    // giving 255 or 65535. 9007199254740993 is 2^53 + 1, which a double rounds to 2^53;
    // 18446744073709549568 is the largest double below 2^64.
    const struct {
        Read read;
        const char* value;
        std::uint64_t expected;
    } cases[] = {
        {kByte, "256", 0},
        {kByte, "-1", 255},
        {kByte, "255.9", 255},
        {kByte, "-0.5", 0},
        {kByte, "2147483647", 255},
        {kByte, "-2147483648", 0},
        {kWord, "65537", 1},
        {kWord, "-1", 65535},
        {kWord, "65535", 65535},
        {kDWord, "4294967295", 4294967295u},
        {kDWord, "2.9", 2},
        {kDWord, "-0.9", 0},
        {kQWord, "9007199254740993", 9007199254740992u}, // a double's precision
        {kQWord, "18446744073709549568", 18446744073709549568u},
        {kQWord, "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read.name) + " " + c.value);
        Answer(c.read.command, std::string(R"({"result":{"instance":1,"1":)") + c.value + "}}");
        // Braces make a list of the one expected value; parentheses would make that many zeros.
        EXPECT_EQ(c.read.run(1, 4), Numbers{c.expected});
    }
}

TEST_F(SMBiosReadTest, NumbersOutOfRangeFailTheReadCleanly)
{
    // Several values sit just past a limit: 2147483648 is one above the signed 32-bit range used
    // for bytes and words, 4294967296 one above the unsigned 32-bit range, and
    // 18446744073709551616 is 2^64.
    const struct {
        Read read;
        const char* value;
    } cases[] = {
        {kByte, "2147483648"},  {kByte, "-2147483649"}, {kWord, "1e300"},
        {kWord, "-1e300"},      {kDWord, "-1"},         {kDWord, "4294967296"},
        {kQWord, "-1"},         {kQWord, "18446744073709551616"}, {kQWord, "1e20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read.name) + " " + c.value);
        // The first member is valid, so the failure comes from the second one, in the middle of
        // the list.
        Answer(c.read.command, std::string(R"({"result":{"instance":2,"1":7,"2":)") + c.value + "}}");
        EXPECT_EQ(FailureOf([&] { c.read.run(1, 4); }).code, E_FAIL);
    }
    EXPECT_EQ(LiveObjects().Count(), 0) << "no partial list is left behind";
}

TEST_F(SMBiosReadTest, ServiceFailureStatusGivesAnEmptyList)
{
    for (const auto& read : kAllReads) {
        SCOPED_TRACE(read.name);
        scripted->ScriptCommand(kSysInfo, kModule, read.command, std::nullopt, CommandScript::Status(0x20000005));
        // The 99 shows that the empty list came from the read and is not just the starting value.
        Numbers result{99};
        EXPECT_EQ(FailureOf([&] { result = read.run(2, 4); }).code, S_OK);
        EXPECT_TRUE(result.empty());
    }
}

TEST_F(SMBiosReadTest, ReplyThatIsNoJsonObjectGivesAnEmptyList)
{
    // Nested too deeply: refused before the result is copied, which recurses.
    const std::string deep =
        R"({"result":{"instance":1,"1":)" +
        Platform::Testing::NestedJsonArrays(Platform::Testing::kStackBreakingJsonNesting) + "}}";
    // "[]" and the quoted text are valid JSON but no objects; the others are empty, cut short, not
    // JSON or too deep. All must end in an empty list without an error.
    for (const std::string& reply : {std::string(""), std::string("[]"), std::string("not json"),
                                    std::string("\"text\""), std::string("{\"result\":"), deep}) {
        for (const auto& read : kAllReads) {
            SCOPED_TRACE(std::string(read.name) + " " + reply.substr(0, 40));
            Answer(read.command, reply);
            Numbers result{99};
            EXPECT_EQ(FailureOf([&] { result = read.run(2, 4); }).code, S_OK);
            EXPECT_TRUE(result.empty());
        }
    }
}

TEST_F(SMBiosReadTest, MalformedReplyFailsWithTheJsonError)
{
    // Unlike a reply that is no object, an object of the wrong shape raises an error: a missing
    // name gives WEB_E_JSON_VALUE_NOT_FOUND, a value of the wrong kind E_ILLEGAL_METHOD_CALL, and
    // a number out of range E_FAIL. With instance 3 and members "1" and "3", the lookup of "2"
    // fails.
    const struct {
        const char* what;
        Read read;
        const char* reply;
        HRESULT expected;
    } cases[] = {
        {"no result", kRawData, R"({"resultCode":0})", WEB_E_JSON_VALUE_NOT_FOUND},
        {"result not a text", kRawData, R"({"result":{"instance":1}})", E_ILLEGAL_METHOD_CALL},
        {"no result", kWord, "{}", WEB_E_JSON_VALUE_NOT_FOUND},
        {"result not an object", kWord, R"({"result":"AQI="})", E_ILLEGAL_METHOD_CALL},
        {"no instance", kType, R"({"result":{"1":"AQI="}})", WEB_E_JSON_VALUE_NOT_FOUND},
        {"instance not a number", kString, R"({"result":{"instance":"1","1":"x"}})", E_ILLEGAL_METHOD_CALL},
        {"member missing", kWord, R"({"result":{"instance":3,"1":1,"3":3}})", WEB_E_JSON_VALUE_NOT_FOUND},
        {"member with a leading zero only", kWord, R"({"result":{"instance":1,"01":1}})", WEB_E_JSON_VALUE_NOT_FOUND},
        {"number where a text belongs", kString, R"({"result":{"instance":1,"1":5}})", E_ILLEGAL_METHOD_CALL},
        {"text where a number belongs", kDWord, R"({"result":{"instance":1,"1":"5"}})", E_ILLEGAL_METHOD_CALL},
        {"object where a structure belongs", kType, R"({"result":{"instance":1,"1":{}}})", E_ILLEGAL_METHOD_CALL},
        {"instance too large", kByte, R"({"result":{"instance":1e12,"1":1}})", E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read.name) + ": " + c.what);
        Answer(c.read.command, c.reply);
        EXPECT_EQ(FailureOf([&] { c.read.run(2, 4); }).code, c.expected);
    }
    EXPECT_EQ(LiveObjects().Count(), 0) << "no partial list is left behind";
}

TEST_F(SMBiosReadTest, InstanceIsTruncatedTowardZero)
{
    // 2.9 takes two members and leaves "3" unread. Less than one gives an empty list, even -1e300,
    // whereas a count far too large, such as the 1e12 above, fails the read.
    const struct {
        const char* instance;
        Numbers expected;
    } cases[] = {
        {"2.9", {10, 20}}, {"3", {10, 20, 30}}, {"0.99", {}}, {"0", {}}, {"-3", {}}, {"-1e300", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        Answer(5, std::string(R"({"result":{"instance":)") + c.instance + R"(,"1":10,"2":20,"3":30}})");
        EXPECT_EQ(kWord.run(2, 4), c.expected);
    }

    // Members are named in decimal: "10" and "11" follow "9".
    std::string reply = R"({"result":{"instance":11)";
    // Each value is a hundred times its name, so taking members in text order would show at once
    // as 100, 1000, 1100, 200.
    for (int i = 1; i <= 11; ++i)
        reply += ",\"" + std::to_string(i) + "\":" + std::to_string(i * 100);
    Answer(6, reply + "}}");
    EXPECT_EQ(kDWord.run(2, 4), (Numbers{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}));
}

TEST_F(SMBiosReadTest, StructuresAndTextsComeInTheServicesOrder)
{
    // The empty structure in the middle must keep its place as an empty element rather than be
    // skipped.
    const std::vector<std::vector<std::uint8_t>> structures = {{2, 4, 1, 0}, {}, {2, 4, 2, 0, 'A', 0, 0}};
    std::string reply = R"({"result":{"instance":3)";
    for (std::size_t i = 0; i < structures.size(); ++i)
        reply += ",\"" + std::to_string(i + 1) + "\":\"" + Platform::Base64Encode(structures[i]) + "\"";
    Answer(2, reply + "}}");
    auto list = Statics()->ReadType(2);
    EXPECT_EQ(StructureBytes(list), structures);
    EXPECT_NE(list->GetAt(0).Get(), list->GetAt(1).Get());
    EXPECT_EQ(list->GetAt(0)->GetRuntimeClassName(), u"Tabrix.SMBiosBytes");

    Answer(3, R"({"result":{"instance":2,"1":"Norvik","2":"K\u00f6rper \u2713"}})");
    EXPECT_EQ(Items(Statics()->ReadString(2, 4)), (std::vector<std::u16string>{u"Norvik", u"K\u00f6rper \u2713"}));
}

TEST_F(SMBiosReadTest, DamagedBase64FailsTheWholeRead)
{
    const std::string good = Platform::Base64Encode(std::vector<std::uint8_t>{1, 2, 3});
    // In turn: missing padding, padding in the middle, a character outside the alphabet, a newline
    // after the end (\n is a JSON escape here), a leading space, and leftover bits. AQI= is the
    // bytes 1 and 2 with two zero bits over; AQJ= leaves 01 there.
    for (const char* damaged : {"AQI", "AQ=I", "A@==", "AQI=\\n", " AQI=", "AQJ="}) {
        SCOPED_TRACE(damaged);
        // The damaged text stands between two good ones, so one bad structure must cost the whole
        // list and not just its own place.
        Answer(2, R"({"result":{"instance":3,"1":")" + good + R"(","2":")" + damaged + R"(","3":")" + good + "\"}}");
        auto failure = FailureOf([] { Statics()->ReadType(2); });
        EXPECT_EQ(failure.code, E_INVALIDARG);
        EXPECT_EQ(failure.message, "Base64Decode failed.");

        Answer(1, std::string(R"({"result":")") + damaged + "\"}");
        failure = FailureOf([] { Statics()->ReadRawData(); });
        EXPECT_EQ(failure.code, E_INVALIDARG);
        EXPECT_EQ(failure.message, "Base64Decode failed.");
    }
    EXPECT_EQ(LiveObjects().Count(), 0) << "no structure of a failed read is left behind";
}

} // namespace
} // namespace Tabrix
