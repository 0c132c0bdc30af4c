/*
 * Checks where a product that was never started keeps its folders and registry values. Folders
 * come back as Windows paths and, where the case says so, exist as directories under the test's
 * state root. Registry values take two routes: named values live below the product's root key and
 * are written to the user's hive, while values at full paths go to the hive asked for. Several
 * tests write by the product and read through the registry directly, or the other way round, so an
 * error shared by writing and reading still shows.
 */
#include "Vistrel/core/tests/TestProduct.h"

#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace Lumira {
namespace {

class ProductStorageTest : public Platform::Testing::PlatformTest {
protected:
    Testing::StepLog log_;
    // Built without an application object and never initialized: the storage calls need neither.
    // It comes after log_, which it is given at construction.
    Testing::TestProduct product_{nullptr, log_};
    const std::string root_ = "Software\\Lumira\\Glintel 2.0\\default";
};

// The flag created tells whether asking for the folder must also have made the directory.
struct FolderCase {
    std::int32_t kind;
    std::string expected; // a Windows path
    bool created;
};

TEST_F(ProductStorageTest, DataFoldersByKindAreThePlacesUnderTheMappedKnownFolders)
{
    const std::string common = "C:\\ProgramData";
    const std::string roaming = Platform::KnownFolderPath(Platform::KnownFolder::RoamingAppData);
    // Kinds 1 and 3 share one folder, and -1, which is outside 0 to 5, gives that folder too.
    const std::vector<FolderCase> cases{
        {0, "C:\\Program Files\\Norvik Vistrel", false},
        {1, common + "\\Lumira\\Glintel\\2.0", true},
        {2, roaming + "\\Lumira\\Glintel\\2.0", true},
        {3, common + "\\Lumira\\Glintel\\2.0", true},
        {4, common + "\\Lumira\\Tintara\\shared", true},
        {5, Platform::KnownFolderPath(Platform::KnownFolder::Desktop), false},
        {-1, common + "\\Lumira\\Glintel\\2.0", true},
    };
    // The expected paths are built on the literal, so it is first compared with the folder the
    // platform reports.
    ASSERT_EQ(Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData), common);
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string path;
        EXPECT_TRUE(product_.GetDataFolder(c.kind, path));
        EXPECT_EQ(path, c.expected);
        if (c.created) {
            auto mapped = Platform::MapWindowsPath(path);
            ASSERT_TRUE(mapped);
            EXPECT_TRUE(std::filesystem::is_directory(*mapped));
            // A prefix test: the directory must lie inside the state root of this test.
            EXPECT_EQ(mapped->string().rfind(Root().string(), 0), 0u);
        }
    }
    std::string shared;
    EXPECT_TRUE(product_.GetSharedFolder(shared));
    EXPECT_EQ(shared, common + "\\Lumira\\Tintara\\shared");
    EXPECT_TRUE(std::filesystem::is_directory(Root() / "drive_c" / "ProgramData" / "Lumira" / "Tintara" / "shared"));
}

TEST_F(ProductStorageTest, ValuesLiveUnderTheRootOfTheUsersHiveWithTheSubKeyAppended)
{
    const std::array<BYTE, 3> bytes{1, 2, 3};
    EXPECT_TRUE(product_.SetString(0, "Name", "text", ""));
    EXPECT_TRUE(product_.SetDword(0, "Count", 42, "display1"));
    EXPECT_TRUE(product_.SetBinary(0, "Blob", bytes, "display1"));
    // An empty value is refused.
    EXPECT_FALSE(product_.SetBinary(0, "Empty", std::span<const BYTE>(), ""));
    // The base writes the user's hive whatever hive is asked for.
    EXPECT_TRUE(product_.SetString(IStorage::MachineHive, "Written", "user", ""));

    auto key = Platform::RegistryKey::Open(HKEY_CURRENT_USER, root_);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetString("Name"), "text");
    EXPECT_EQ(key->GetString("Written"), "user");
    auto sub = Platform::RegistryKey::Open(HKEY_CURRENT_USER, root_ + "\\display1");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetDword("Count"), 42u);
    // The write above asked for the machine hive, yet not even the product's key was made there.
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, root_));

    std::string text;
    EXPECT_TRUE(product_.GetString(0, "Name", text, ""));
    EXPECT_EQ(text, "text");
    EXPECT_EQ(product_.GetDword(0, "Count", 7, "display1"), 42u);
    EXPECT_EQ(product_.GetDword(0, "Missing", 7, "display1"), 7u);

    DWORD size = 0;
    // An empty buffer asks for the size alone: the call succeeds and reports 3.
    EXPECT_TRUE(product_.GetBinary(0, "Blob", {}, size, "display1"));
    EXPECT_EQ(size, 3u);
    std::array<BYTE, 8> buffer{};
    EXPECT_TRUE(product_.GetBinary(0, "Blob", buffer, size, "display1"));
    // The size is that of the stored value, 3, and not the 8 bytes of the buffer.
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(buffer[2], 3);
}

TEST_F(ProductStorageTest, ABinaryValueLargerThanTheBufferLeavesItZeroedAndFails)
{
    const std::array<BYTE, 5> bytes{9, 9, 9, 9, 9};
    ASSERT_TRUE(product_.SetBinary(0, "Blob", bytes, ""));
    // Filled with ones so that the zeroing shows. Five stored bytes do not fit into four, and a
    // partial copy would leave nines.
    std::array<BYTE, 4> buffer{1, 1, 1, 1};
    DWORD size = 0;
    EXPECT_FALSE(product_.GetBinary(0, "Blob", buffer, size, ""));
    EXPECT_EQ(buffer, (std::array<BYTE, 4>{0, 0, 0, 0}));
}

TEST_F(ProductStorageTest, MachineReadsOpenTheMachineKeyAndNeverCreateIt)
{
    std::string text;
    EXPECT_FALSE(product_.GetString(IStorage::MachineHive, "AppPath", text, ""));
    // The value is missing, so the default 5 comes back, and the failed reads leave no machine key
    // behind.
    EXPECT_EQ(product_.GetDword(IStorage::MachineHive, "Value", 5, ""), 5u);
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, root_));

    auto machine = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, root_);
    ASSERT_TRUE(machine);
    ASSERT_TRUE(machine->SetString("AppPath", "C:\\Lumira"));
    EXPECT_TRUE(product_.GetString(IStorage::MachineHive, "AppPath", text, ""));
    EXPECT_EQ(text, "C:\\Lumira");

    // A user read creates the user's key.
    EXPECT_EQ(product_.GetDword(0, "Value", 6, "made"), 6u);
    EXPECT_TRUE(Platform::RegistryKey::Open(HKEY_CURRENT_USER, root_ + "\\made"));
}

TEST_F(ProductStorageTest, ValuesAtFullPathsUseTheSelectedHive)
{
    EXPECT_TRUE(product_.SetDwordAt(IStorage::MachineHive, "Software\\Other", "Flag", 3));
    EXPECT_TRUE(product_.SetStringAt(0, "Software\\Other", "Name", "user text"));
    DWORD value = 0;
    EXPECT_TRUE(product_.GetDwordAt(IStorage::MachineHive, "Software\\Other", "Flag", value));
    EXPECT_EQ(value, 3u);
    // Flag was written to the machine hive, so the same path and name in the user's hive find
    // nothing.
    EXPECT_FALSE(product_.GetDwordAt(0, "Software\\Other", "Flag", value));
    std::string text;
    EXPECT_TRUE(product_.GetStringAt(0, "Software\\Other", "Name", text));
    EXPECT_EQ(text, "user text");
    EXPECT_FALSE(product_.GetStringAt(IStorage::MachineHive, "Software\\Other", "Name", text));
}

TEST_F(ProductStorageTest, StringsAtFullPathsHoldAtMost299Characters)
{
    const std::string fits(299, 'x');
    const std::string tooLong(300, 'y');
    ASSERT_TRUE(product_.SetStringAt(0, "Software\\Other", "Fits", fits));
    // Writing 300 characters succeeds; the limit applies to reading, where 299 still fit and 300
    // fail.
    ASSERT_TRUE(product_.SetStringAt(0, "Software\\Other", "TooLong", tooLong));
    std::string text = "unchanged";
    EXPECT_TRUE(product_.GetStringAt(0, "Software\\Other", "Fits", text));
    EXPECT_EQ(text, fits);
    // Reset after the successful read, so the last check proves that a failed read leaves the
    // caller's text alone.
    text = "unchanged";
    EXPECT_FALSE(product_.GetStringAt(0, "Software\\Other", "TooLong", text));
    EXPECT_EQ(text, "unchanged");
}

} // namespace
} // namespace Lumira
