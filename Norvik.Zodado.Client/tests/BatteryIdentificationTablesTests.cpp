/*
 * Guards the two battery identification tables and the lookup that reads a calibration type from
 * them. The first tests fix the shape of the data: row counts, types, repeated and conflicting
 * rows, and the form of the codes, so that an accidental edit shows up. The later ones check the
 * lookup: the manufacturer table is asked first, the batteries table after it through a
 * replaceable rule, and 4 is the answer when nothing matches. Row order matters, because the first
 * matching row decides.
 */
#include "Norvik.Zodado.Client/batterytables/BatteryIdentificationTables.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Tables = Norvik::Zodado::Client::SDKs::KrelSDK::Helper::BatteryIdentificationTables;
using Row = Tables::SYSDIAGBATTERIESTYPE;

// A type without rows gets no entry, so comparing the whole map also proves that no further type
// occurs.
std::map<int, int> CountTypes(std::span<const Row> rows)
{
    std::map<int, int> counts;
    for (const auto& row : rows) {
        ++counts[row.Type];
    }
    return counts;
}

std::string ToUpper(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

TEST(BatteryIdentificationTables, ManufacturerOnlyTableHasItsShape)
{
    auto rows = Tables::SysDiagsManufacturerOnlyType();
    ASSERT_EQ(rows.size(), 93u);
    std::set<std::string_view> codes;
    for (const auto& row : rows) {
        EXPECT_EQ(row.SystemID, "Don't Care");
        codes.insert(row.ManufacturerName);
    }
    // As many distinct codes as rows, so no code repeats; the types add up too, 25 + 29 + 39 = 93.
    EXPECT_EQ(codes.size(), 93u);
    EXPECT_EQ(CountTypes(rows), (std::map<int, int>{{1, 25}, {2, 29}, {3, 39}}));
}

TEST(BatteryIdentificationTables, BatteriesTableKeepsRepeatedAndConflictingRows)
{
    auto rows = Tables::SysDiagsBatteriesType();
    ASSERT_EQ(rows.size(), 2706u);
    EXPECT_EQ(CountTypes(rows), (std::map<int, int>{{1, 940}, {2, 354}, {3, 1412}}));

    const auto& first = rows[0];
    const auto& firstOnly = Tables::SysDiagsManufacturerOnlyType()[0];
    EXPECT_EQ(first.ManufacturerName, firstOnly.ManufacturerName);
    EXPECT_EQ(first.SystemID, "Don't Care");
    EXPECT_EQ(first.Type, 1);
    EXPECT_EQ(firstOnly.Type, 1);

    // One contiguous block per code.
    std::vector<std::pair<std::string_view, size_t>> blocks;
    for (const auto& row : rows) {
        // A block starts wherever the code changes from the row before, so a code that came back
        // later would open a second block.
        if (blocks.empty() || blocks.back().first != row.ManufacturerName) {
            blocks.emplace_back(row.ManufacturerName, 0);
        }
        ++blocks.back().second;
    }
    std::set<std::string_view> blockCodes;
    for (const auto& [code, size] : blocks) {
        blockCodes.insert(code);
    }
    EXPECT_EQ(blocks.size(), 44u);
    // Equal numbers of blocks and distinct codes prove that each code's rows stand together.
    EXPECT_EQ(blockCodes.size(), 44u);
    auto [smallest, largest] = std::minmax_element(blocks.begin(), blocks.end(),
                                                   [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(smallest->second, 1u);
    EXPECT_EQ(largest->second, 324u);

    std::map<std::string_view, int> perId;
    std::map<std::pair<std::string_view, std::string_view>, std::vector<int>> pairs;
    const std::regex hexId("[0-9A-F]{4}");
    for (size_t i = 0; i < rows.size(); ++i) {
        pairs[{rows[i].ManufacturerName, rows[i].SystemID}].push_back(rows[i].Type);
        // Row 0 holds "Don't Care" in place of a system id. It counts as a pair but is kept out of
        // the hex check and the tally per id.
        if (i == 0) {
            continue;
        }
        EXPECT_TRUE(std::regex_match(std::string(rows[i].SystemID), hexId)) << rows[i].SystemID;
        ++perId[rows[i].SystemID];
    }
    EXPECT_EQ(perId.size(), 199u);
    auto [rarest, commonest] = std::minmax_element(perId.begin(), perId.end(),
                                                   [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(rarest->second, 1);
    EXPECT_EQ(commonest->second, 38);

    EXPECT_EQ(pairs.size(), 2133u);
    int repeated = 0, surplus = 0, conflicting = 0;
    std::set<std::string_view> conflictCodes;
    for (const auto& [key, types] : pairs) {
        if (types.size() > 1) {
            ++repeated;
            // Rows beyond the first of their pair: a pair with three rows adds 2. The totals agree
            // with the table, 2133 pairs + 573 surplus rows = 2706.
            surplus += static_cast<int>(types.size()) - 1;
            EXPECT_LE(types.size(), 7u);
        }
        std::set<int> distinct(types.begin(), types.end());
        // The same code and system id with different types. The order of such rows decides a
        // lookup, so they must not be sorted or merged.
        if (distinct.size() > 1) {
            ++conflicting;
            EXPECT_EQ(distinct.size(), 2u);
            conflictCodes.insert(key.first);
        }
    }
    EXPECT_EQ(repeated, 415);
    EXPECT_EQ(surplus, 573);
    EXPECT_EQ(conflicting, 28);
    EXPECT_EQ(conflictCodes.size(), 12u);

    std::map<std::string_view, std::set<int>> typesPerCode;
    for (const auto& row : rows) {
        typesPerCode[row.ManufacturerName].insert(row.Type);
    }
    // For 41 of the 44 codes the code alone does not settle the type; the system id is needed as
    // well.
    EXPECT_EQ(std::count_if(typesPerCode.begin(), typesPerCode.end(), [](auto& e) { return e.second.size() > 1; }), 41);
}

TEST(BatteryIdentificationTables, SpacedCodeRepeatsItsTwinRowForRow)
{
    auto rows = Tables::SysDiagsBatteriesType();
    auto spaced = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.ManufacturerName == "TAVK - 3A"; });
    auto twin = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.ManufacturerName == "TAVK-3A"; });
    ASSERT_NE(spaced, rows.end());
    ASSERT_NE(twin, rows.end());
    // The twin's block lies directly before the spaced one. This has to be a fatal check, since
    // the loop below indexes both blocks by the same offset.
    ASSERT_EQ(twin + 42, spaced);
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(twin[i].ManufacturerName, "TAVK-3A");
        EXPECT_EQ(spaced[i].ManufacturerName, "TAVK - 3A");
        EXPECT_EQ(spaced[i].SystemID, twin[i].SystemID);
        EXPECT_EQ(spaced[i].Type, twin[i].Type);
    }
    // The end is tested first, so the row after the block is read only if there is one.
    EXPECT_TRUE(spaced + 42 == rows.end() || spaced[42].ManufacturerName != "TAVK - 3A");
}

TEST(BatteryIdentificationTables, CodesHaveTheirShape)
{
    std::vector<std::string_view> codes;
    std::set<std::string_view> onlyCodes, batteryCodes;
    for (const auto& row : Tables::SysDiagsManufacturerOnlyType()) {
        onlyCodes.insert(row.ManufacturerName);
        codes.push_back(row.ManufacturerName);
    }
    for (const auto& row : Tables::SysDiagsBatteriesType()) {
        // The insert has to stand first: it records every code of the batteries table, and its
        // result lets a repeated code through only once. Codes already taken from the other table
        // are then left out.
        if (batteryCodes.insert(row.ManufacturerName).second && !onlyCodes.count(row.ManufacturerName)) {
            codes.push_back(row.ManufacturerName);
        }
    }
    // 93 codes + 44 codes - 1 found in both = 136.
    ASSERT_EQ(codes.size(), 136u);
    std::vector<std::string_view> inBoth;
    // The algorithm needs sorted ranges, which std::set provides.
    std::set_intersection(onlyCodes.begin(), onlyCodes.end(), batteryCodes.begin(), batteryCodes.end(),
                          std::back_inserter(inBoth));
    ASSERT_EQ(inBoth.size(), 1u);
    EXPECT_TRUE(std::regex_match(std::string(inBoth[0]), std::regex("0[0-9][A-Z].*")));

    // Two to six capitals, one hyphen, then up to eight capitals or digits. regex_match takes the
    // whole text, so "TAVK-3A" fits while "TAVK - 3A" fails on its blanks.
    const std::regex form("[A-Z]{2,6}-[A-Z0-9]{1,8}");
    int hyphenated = 0, twoHyphens = 0, formed = 0, prefixPairs = 0;
    std::set<std::string> folded;
    for (auto code : codes) {
        EXPECT_GE(code.size(), 3u);
        EXPECT_LE(code.size(), 11u);
        auto hyphens = std::count(code.begin(), code.end(), '-');
        hyphenated += hyphens > 0;
        twoHyphens += hyphens == 2;
        formed += std::regex_match(std::string(code), form);
        folded.insert(ToUpper(code));
        for (auto other : codes) {
            // Counts pairs in which one code is the start of a longer one; the strict size test
            // keeps a code from pairing with itself. Such pairs are why a lookup has to compare
            // whole texts.
            prefixPairs += other.size() > code.size() && other.substr(0, code.size()) == code;
        }
    }
    EXPECT_EQ(hyphenated, 129);
    EXPECT_EQ(twoHyphens, 2);
    EXPECT_EQ(formed, 125);
    EXPECT_EQ(folded.size(), 136u); // no two codes differ only in letter case
    EXPECT_EQ(prefixPairs, 74);

    auto lower = std::count_if(onlyCodes.begin(), onlyCodes.end(),
                               [](auto c) { return std::any_of(c.begin(), c.end(), [](unsigned char ch) { return std::islower(ch) != 0; }); });
    EXPECT_EQ(lower, 1);
    // A leading zero is deliberately outside this range, so codes that begin with 0 are not
    // counted.
    auto leadingDigit = std::count_if(onlyCodes.begin(), onlyCodes.end(), [](auto c) { return c[0] >= '1' && c[0] <= '9'; });
    EXPECT_EQ(leadingDigit, 1);
}

class BatteryCalibrationLookup : public Platform::Testing::PlatformTest {};

TEST_F(BatteryCalibrationLookup, ManufacturerOnlyCodesMatchWholeTextIgnoringCase)
{
    struct Case {
        std::string name;
        std::uint16_t expected;
    };
    // begin() and end() come from separate calls, which works only because each call hands out the
    // same table. The result is dereferenced unchecked, so the code must stay in the table.
    const auto& akv1 = *std::find_if(Tables::SysDiagsManufacturerOnlyType().begin(),
                                     Tables::SysDiagsManufacturerOnlyType().end(),
                                     [](const Row& r) { return r.ManufacturerName == "AKV-1"; });
    const auto& lower = *std::find_if(Tables::SysDiagsManufacturerOnlyType().begin(),
                                      Tables::SysDiagsManufacturerOnlyType().end(),
                                      [](const Row& r) { return r.ManufacturerName == "Varnelico"; });
    // Expected types come from the rows themselves, so the cases survive a changed type. The
    // tables hold only types 1 to 3, so 4 cannot be mistaken for a match.
    const std::vector<Case> cases{
        {"AKV-1", akv1.Type},
        {"akv-1", akv1.Type},
        {"VARNELICO", lower.Type},
        {"varnelico", lower.Type},
        {"AKV-", 4},       // proper prefix of a code
        {"AKV-1Z", 4},     // a code as proper prefix
        {" AKV-1", 4},     // leading blank
        {"AKV-1 ", 4},     // trailing blank
        {"NOSUCH-1", 4},
        {"", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tables::CalibrationTypeFromTables(c.name), c.expected) << '"' << c.name << '"';
    }
}

TEST_F(BatteryCalibrationLookup, CodeInBothTablesIsDecidedByTheFirst)
{
    bool secondAsked = false;
    // The rule would accept any row, so a lookup that went on to the second table would set the
    // flag. The lower-case name shows that the first table matches regardless of case.
    auto type = Tables::CalibrationTypeFromTables("03k-vtr", [&](const Row&, std::string_view) {
        secondAsked = true;
        return true;
    });
    EXPECT_EQ(type, 1);
    EXPECT_FALSE(secondAsked);
}

TEST_F(BatteryCalibrationLookup, BatteriesTableAsWrittenNeverMatches)
{
    for (const auto& row : Tables::SysDiagsBatteriesType()) {
        // Not even a row's own code or system id satisfies the built-in rule. The default lookup
        // therefore gives 4 for "TAVK-3A", although the batteries table has 42 rows for it.
        EXPECT_FALSE(Tables::MatchesAsWritten(row, row.ManufacturerName));
        EXPECT_FALSE(Tables::MatchesAsWritten(row, row.SystemID));
    }
    EXPECT_EQ(Tables::CalibrationTypeFromTables("TAVK-3A"), 4);
    EXPECT_EQ(Tables::CalibrationTypeFromTables("TAVK - 3A"), 4);
}

TEST_F(BatteryCalibrationLookup, SecondTableRuleTakesTheFirstMatchingRowInOrder)
{
    // A rule keyed by code and system id shows the first row deciding a conflicting pair.
    auto rows = Tables::SysDiagsBatteriesType();
    std::map<std::pair<std::string_view, std::string_view>, const Row*> firstRow;
    const Row* conflictFirst = nullptr;
    for (const auto& row : rows) {
        // emplace leaves an existing entry alone, so the map keeps the first row of each pair, and
        // inserted is false for the later ones.
        auto [it, inserted] = firstRow.emplace(std::make_pair(row.ManufacturerName, row.SystemID), &row);
        if (!inserted && it->second->Type != row.Type && conflictFirst == nullptr) {
            conflictFirst = it->second;
        }
    }
    ASSERT_NE(conflictFirst, nullptr);
    const std::string systemId(conflictFirst->SystemID);
    auto bySystem = [&](const Row& row, std::string_view name) {
        return Tables::NamesEqual(row.ManufacturerName, name) && row.SystemID == systemId;
    };
    // The later row of the pair has another type, so a search that took the last match would fail
    // here.
    EXPECT_EQ(Tables::FindBatteriesType(conflictFirst->ManufacturerName, bySystem), conflictFirst->Type);

    // The spaced code and its twin are two codes: each finds its own block.
    const Row* matched = nullptr;
    // FindBatteriesType gives back a type and not a row, so the rule notes the accepted row
    // itself.
    auto byCode = [&](const Row& row, std::string_view name) {
        if (!Tables::NamesEqual(row.ManufacturerName, name)) {
            return false;
        }
        matched = &row;
        return true;
    };
    ASSERT_TRUE(Tables::FindBatteriesType("TAVK - 3A", byCode));
    // The twin's rows come first in the table. Had the comparison ignored blanks, the search would
    // have stopped there and matched "TAVK-3A".
    EXPECT_EQ(matched->ManufacturerName, "TAVK - 3A");
    ASSERT_TRUE(Tables::FindBatteriesType("tavk-3a", byCode));
    EXPECT_EQ(matched->ManufacturerName, "TAVK-3A");
}

} // namespace
