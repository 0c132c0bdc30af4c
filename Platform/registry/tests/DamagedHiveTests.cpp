// Hive files this code could not have written are refused as damaged, and the
// file is left as it was.
#include "Platform/registry/HiveDocument.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryStore.h"

#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/DeepNesting.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::RegistryHive;
using Platform::RegistryStore;

constexpr LSTATUS S(DWORD error) { return static_cast<LSTATUS>(error); }

// One row of the table: the test name shown for it, and the full text of the hive file.
struct DamagedHive {
    const char* name;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const DamagedHive& c, std::ostream* os) { *os << c.name; }

// A hive holding `keys` and `values` under its root.
std::string Hive(const std::string& keys, const std::string& values = "")
{
    return R"({"format":1,"root":{"values":[)" + values + R"(],"keys":[)" + keys + "]}}";
}

// Serves both TEST_P and TEST_F here; the TEST_F case has no parameter, so it must not call
// GetParam().
class DamagedHiveTest : public Platform::Testing::PlatformTest,
                        public ::testing::WithParamInterface<DamagedHive> {};

TEST_P(DamagedHiveTest, IsRefusedAndNeverOverwritten)
{
    // The text goes straight to the file, since the store itself cannot be made to write it.
    ASSERT_TRUE(Platform::CreateDirectoryChain(Root() / "registry"));
    const auto file = Root() / "registry" / "HKCU.json";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, GetParam().text));
    // Some rows hold a Software key and others have an empty root, so a reader that let the damage
    // through would answer success or not found, neither of which passes for corrupt.
    const std::vector<std::string> software{"Software"};
    const std::vector<std::string> added{"Software", "New"};
    RegistryStore store(Root());
    EXPECT_EQ(store.OpenKey(RegistryHive::CurrentUser, software), S(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(store.CreateKey(RegistryHive::CurrentUser, added), S(ERROR_REGISTRY_CORRUPT));
    // CreateKey would normally write the hive back, so the unchanged bytes show that the refusal
    // comes before the write.
    EXPECT_EQ(Platform::ReadWholeFile(file), GetParam().text);
}

// Each value is well formed alone; only the pair is damaged, because the names are equal once case
// is ignored.
const std::string kDword = R"({"name":"Run","type":"REG_DWORD","dword":1})";
const std::string kShoutedDword = R"({"name":"RUN","type":"REG_DWORD","dword":0})";

// The type and dword rows use 2^32, one past the largest DWORD, which would read as 0 if cut to 32
// bits. The lambda turns row names into test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedHiveTest,
    ::testing::Values(
        // 2^32 + 1 would read as format 1.
        DamagedHive{"FormatOutOfRange", R"({"format":4294967297,"root":{}})"},
        DamagedHive{"FormatFraction", R"({"format":1.0,"root":{}})"},
        DamagedHive{"KeysDifferingInCase", Hive(R"({"name":"Software"},{"name":"SOFTWARE"})")},
        DamagedHive{"DeeperKeysDifferingInCase",
                    Hive(R"({"name":"Software","keys":[{"name":"Lumira"},{"name":"lumira"}]})")},
        // Latin-1 letters fold too.
        DamagedHive{"KeysDifferingInLatinCase", Hive("{\"name\":\"\xC3\x84pfel\"},{\"name\":\"\xC3\xA4pfel\"}")},
        DamagedHive{"ValuesDifferingInCase", Hive("", kDword + "," + kShoutedDword)},
        DamagedHive{"ValueTypeOutOfRange", Hive("", R"({"name":"Run","type":4294967296,"dword":1})")},
        DamagedHive{"DwordOutOfRange", Hive("", R"({"name":"Run","type":"REG_DWORD","dword":4294967296})")},
        DamagedHive{"NestedTooDeeply",
                    Hive(R"({"name":"Software","x":)" +
                         Platform::Testing::NestedJsonArrays(Platform::Testing::kStackBreakingJsonNesting) + "}")}),
    [](const auto& info) { return std::string(info.param.name); });

// Softwares and Runs begin with the whole of another name, so a duplicate check comparing prefixes
// would wrongly refuse this hive.
TEST(HiveDocumentTest, DistinctNamesInOneKeyAreKept)
{
    const auto root = Platform::RegistryDetail::ParseHive(
        Hive(R"({"name":"Software"},{"name":"Softwares"})",
             kDword + R"(,{"name":"Runs","type":"REG_DWORD","dword":0})"));
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->subKeys.size(), 2u);
    EXPECT_EQ(root->values.size(), 2u);
}

// The nesting limit leaves room for keys as deep as the registry allows.
TEST_F(DamagedHiveTest, KeysAsDeepAsAllowedReadBack)
{
    // Each key level adds an object and an array to the JSON, so the file nests deeper than the
    // count of keys.
    const std::vector<std::string> deepest(Platform::RegistryDetail::kMaxKeyDepth, "k");
    const std::vector<BYTE> one{1, 0, 0, 0};
    RegistryStore store(Root());
    ASSERT_EQ(store.CreateKey(RegistryHive::CurrentUser, deepest), ERROR_SUCCESS);
    ASSERT_EQ(store.SetValue(RegistryHive::CurrentUser, deepest, "Run", REG_DWORD, one), ERROR_SUCCESS);
    Platform::RegistryValue value;
    // A fresh store has to parse the file, which proves that what the writer produced at full
    // depth is accepted again.
    ASSERT_EQ(RegistryStore(Root()).QueryValue(RegistryHive::CurrentUser, deepest, "Run", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, one);
}

} // namespace
