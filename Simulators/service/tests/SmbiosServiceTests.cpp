/*
 * Checks the SMBIOS module by sending JSON requests through Call and comparing the reply's status
 * and its "result" member. Commands 3 to 7 read one field from each structure of a type, command 2
 * returns whole structures and command 1 the whole table, the last two as Base64. The expected
 * values depend on the table the simulated service starts with, so a change to that table must be
 * matched here. The last test needs no service and builds a small SmbiosTable of its own.
 */
#include "Platform/core/Base64.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/service/SmbiosServiceModule.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

namespace Simulators::Service {
namespace {

using namespace Simulators::Service::Testing;
using nlohmann::json;
namespace S = SmbiosServiceStatus;

class SmbiosServiceTest : public Platform::Testing::PlatformTest {
protected:
    // Each test gets a fresh fixture object and so its own service.
    SimulatedService service;
};

// "instance" counts the structures of the type, and the members "1", "2" and so on hold the values
// found. A structure whose string is absent still counts: for type 17, index 23, the reply has
// instance 2 but only member "1". A numeric zero is a value and stays, as the second memory size
// shows.
TEST_F(SmbiosServiceTest, FieldReadsAnswerOneMemberPerStructure)
{
    struct Case {
        const char* name;
        std::uint32_t command;
        const char* request;
        std::int32_t status;
        json result;
    };
    // The dword and qword reads at index 10 expect the same number, so the four bytes after the
    // dword must be zero. Failing rows leave the result as {}, which the loop does not compare.
    const Case cases[] = {
        {"manufacturer", 3, R"({"type":1,"index":4})", 0, {{"instance", 1}, {"1", "Norvik"}}},
        {"product name", 3, R"({"type":1,"index":5})", 0, {{"instance", 1}, {"1", "Norvik Kelmivo 14"}}},
        {"second board names no manufacturer", 3, R"({"type":2,"index":4})", 0, {{"instance", 2}, {"1", "Norvik"}}},
        {"both boards name a product", 3, R"({"type":2,"index":5})", 0,
         {{"instance", 2}, {"1", "K14 Main Board"}, {"2", "K14 IO Board"}}},
        {"bios vendor", 3, R"({"type":0,"index":4})", 0, {{"instance", 1}, {"1", "Norvik"}}},
        {"chassis manufacturer", 3, R"({"type":3,"index":4})", 0, {{"instance", 1}, {"1", "Norvik"}}},
        {"memory manufacturer, empty slot has none", 3, R"({"type":17,"index":23})", 0,
         {{"instance", 2}, {"1", "Norvik"}}},
        {"numbers as doubles", 3, R"({"type":1.0,"index":5.0})", 0, {{"instance", 1}, {"1", "Norvik Kelmivo 14"}}},
        {"byte: BIOS major release", 4, R"({"type":0,"index":20})", 0, {{"instance", 1}, {"1", 1}}},
        {"byte: chassis type", 4, R"({"type":3,"index":5})", 0, {{"instance", 1}, {"1", 10}}},
        {"word: BIOS segment", 5, R"({"type":0,"index":6})", 0, {{"instance", 1}, {"1", 0xE800}}},
        {"word: memory size", 5, R"({"type":17,"index":12})", 0, {{"instance", 2}, {"1", 16384}, {"2", 0}}},
        {"dword: characteristics", 6, R"({"type":0,"index":10})", 0, {{"instance", 1}, {"1", 0x0B7E9890}}},
        {"qword: characteristics", 7, R"({"type":0,"index":10})", 0, {{"instance", 1}, {"1", 0x0B7E9890}}},
        {"word past the end of the structure", 5, R"({"type":0,"index":23})", S::RequestIndexNotSupported, {}},
        {"index past every structure", 3, R"({"type":1,"index":200})", S::RequestIndexNotSupported, {}},
        {"negative index", 3, R"({"type":1,"index":-1})", S::RequestIndexNotSupported, {}},
        {"no index", 3, R"({"type":1})", S::RequestIndexNotSupported, {}},
        {"type absent from the table", 3, R"({"type":4,"index":4})", S::RequestTypeNotSupported, {}},
        {"type out of range", 3, R"({"type":300,"index":4})", S::RequestTypeUnknown, {}},
        {"no type", 4, R"({"index":4})", S::RequestTypeUnknown, {}},
        {"not JSON", 3, "dummy", S::InternalError, {}},
    };
    for (const auto& c : cases) {
        auto reply = Call(service, kSmbiosServiceModule, c.command, c.request);
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(Result(reply), c.result) << c.name << ": " << reply.reply;
        }
    }
}

// Decodes the second type 2 structure and checks its header, then its strings.
TEST_F(SmbiosServiceTest, TypeReadGivesEachStructureWithItsStrings)
{
    auto reply = Call(service, kSmbiosServiceModule, 2, R"({"type":2})");
    ASSERT_EQ(reply.status, 0);
    auto result = Result(reply);
    ASSERT_EQ(result["instance"], 2);
    auto second = Platform::Base64Decode(result["2"].get<std::string>());
    ASSERT_TRUE(second.has_value());
    // Guards the byte reads and the begin() + 15 below, which need the whole formatted area to be
    // present.
    ASSERT_GE(second->size(), 15u);
    EXPECT_EQ((*second)[0], 2);    // type
    EXPECT_EQ((*second)[1], 0x0F); // formatted length
    const std::string strings(second->begin() + 15, second->end());
    // The length is given because the text has zero bytes inside: 12 + 1 for the first string, 9 +
    // 1 for the second, and 1 that ends the set, 24 in all.
    EXPECT_EQ(strings, std::string("K14 IO Board\0IO0000789\0\0", 24));
    // The table does hold a type 127 structure, as the raw data test shows, yet a read of that
    // type is refused.
    EXPECT_EQ(Call(service, kSmbiosServiceModule, 2, R"({"type":127})").status, S::RequestTypeNotSupported);
}

TEST_F(SmbiosServiceTest, RawDataIsTheWholeTableEndedByType127)
{
    // Command 1 answers although its request is not JSON; command 3 fails on the same text.
    auto reply = Call(service, kSmbiosServiceModule, 1, "dummy");
    ASSERT_EQ(reply.status, 0);
    auto raw = Platform::Base64Decode(Result(reply).get<std::string>());
    ASSERT_TRUE(raw.has_value());
    // Walk the structures by their lengths and string sets, as a reader of the table would.
    std::vector<int> types;
    std::size_t at = 0;
    // A structure starts with a four-byte header, whose second byte is the length of the formatted
    // area. The strings follow that area and end at two zero bytes in a row, so the next structure
    // starts two bytes after the first of them.
    while (at + 4 <= raw->size()) {
        types.push_back((*raw)[at]);
        std::size_t next = at + (*raw)[at + 1];
        while (next + 1 < raw->size() && !((*raw)[next] == 0 && (*raw)[next + 1] == 0))
            ++next;
        at = next + 2;
    }
    // Holds only if the last string set is closed and nothing follows it. Without a closing pair
    // the search stops at the last byte and `at` ends one past the size.
    EXPECT_EQ(at, raw->size());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 2, 3, 17, 17, 127}));
}

TEST(SmbiosStructureTest, FieldsOutsideTheFormattedAreaAreAbsent)
{
    SmbiosTable table;
    // The three bytes follow the four-byte header, so they sit at offsets 4, 5 and 6 and the
    // structure is 7 bytes long.
    ASSERT_TRUE(table.Add(200, {1, 0, 0xAB}, {"only"}));
    // 252 bytes and the header make 256, one more than the length byte can hold.
    EXPECT_FALSE(table.Add(201, std::vector<std::uint8_t>(252, 0), {}));
    // An empty string would put two zero bytes together and end the string set early.
    EXPECT_FALSE(table.Add(202, {1}, {""}));
    auto s = table.OfType(200).at(0);
    EXPECT_EQ(s.StringAt(4), "only");
    EXPECT_EQ(s.StringAt(5), std::nullopt); // string number 0
    EXPECT_EQ(s.StringAt(6), std::nullopt); // number past the set
    EXPECT_EQ(s.StringAt(7), std::nullopt); // outside
    EXPECT_EQ(s.FieldAt(6, 1), 0xABu);
    // Two bytes from offset 6 would need offset 7, which is past the end.
    EXPECT_EQ(s.FieldAt(6, 2), std::nullopt);
    // The sum of this offset and width wraps round to 7, exactly the structure's length, so a
    // plain check of offset plus width would let it through.
    EXPECT_EQ(s.FieldAt(std::size_t(-1), 8), std::nullopt);
}

} // namespace
} // namespace Simulators::Service
