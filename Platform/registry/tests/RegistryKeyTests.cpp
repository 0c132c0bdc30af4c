/*
 * Tests the RegistryKey wrapper, whose typed setters and getters stand in for raw bytes and sizes.
 * Create and Open give an optional key; getters give an optional value and leave the reason for a
 * failure in the last error. Most tests write and read through the wrapper, while one stores raw
 * bytes through its handle to check how imperfect strings are read.
 */
#include "Platform/registry/RegistryKey.h"

#include "Platform/core/LastError.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::RegistryKey;

class RegistryKeyTest : public Platform::Testing::PlatformTest {};

TEST_F(RegistryKeyTest, TypedValuesRoundTripThroughARestartedStore)
{
    {
        auto key = RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel");
        ASSERT_TRUE(key.has_value());
        const std::vector<BYTE> ramp = {0, 0x80, 0xFF};
        const std::vector<std::string> grids = {"2x2", "Gr\u00fc\u00dfe"};
        EXPECT_TRUE(key->SetString("run_at_startup", "true"));
        EXPECT_TRUE(key->SetExpandString("Folder", "%ProgramData%\\Lumira"));
        // The top bit is set here and in the QWORD below, so a trip through a signed or narrower
        // number would show.
        EXPECT_TRUE(key->SetDword("RunAtStartup", 0xDEADBEEF));
        EXPECT_TRUE(key->SetQword("Stamp", 0x8000000000000001ull));
        EXPECT_TRUE(key->SetBinary("Ramp", ramp));
        EXPECT_TRUE(key->SetMultiString("CustomGrids", grids));
        // An empty list is a stored value, and must read back as an empty list, not as a missing
        // value.
        EXPECT_TRUE(key->SetMultiString("NoGrids", std::vector<std::string>{}));
    }
    // The first key object is gone by now, and the path is spelled in another case, so the values
    // have to come from the hive.
    auto key = RegistryKey::Open(HKEY_CURRENT_USER, "software\\lumira\\norvik vistrel");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->GetString("run_at_startup"), "true");
    // The variable's name comes back unexpanded; expanding is left to the caller.
    EXPECT_EQ(key->GetString("Folder"), "%ProgramData%\\Lumira");
    EXPECT_EQ(key->GetType("Folder"), REG_EXPAND_SZ);
    EXPECT_EQ(key->GetDword("RunAtStartup"), 0xDEADBEEFu);
    EXPECT_EQ(key->GetQword("Stamp"), 0x8000000000000001ull);
    EXPECT_EQ(key->GetBinary("Ramp"), (std::vector<BYTE>{0, 0x80, 0xFF}));
    EXPECT_EQ(key->GetMultiString("CustomGrids"), (std::vector<std::string>{"2x2", "Gr\u00fc\u00dfe"}));
    EXPECT_EQ(key->GetMultiString("NoGrids"), std::vector<std::string>{});
    EXPECT_EQ(key->ValueNames(), (std::vector<std::string>{"run_at_startup", "Folder", "RunAtStartup", "Stamp", "Ramp",
                                                           "CustomGrids", "NoGrids"}));
}

TEST_F(RegistryKeyTest, MissingOrMistypedValuesGiveNothingAndSayWhy)
{
    auto key = RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Lumira\\SDK\\SDK");
    ASSERT_TRUE(key.has_value());
    ASSERT_TRUE(key->SetString("Messaging", "1"));

    // A value of the wrong type gives ERROR_INVALID_DATA and an absent one ERROR_FILE_NOT_FOUND,
    // so callers can tell them apart. The code must be read before another call can replace it.
    EXPECT_FALSE(key->GetDword("Messaging").has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(key->GetDword("Absent").has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key->GetBinary("Messaging").has_value());
    EXPECT_FALSE(RegistryKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Intel\\IGFX\\DPP").has_value());
    EXPECT_EQ(Platform::GetLastError(), ERROR_FILE_NOT_FOUND);
    // In REG_MULTI_SZ an empty string marks the end of the list, so "b" would be lost on reading;
    // the setter refuses the list instead.
    EXPECT_FALSE(key->SetMultiString("Bad", std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeyTest, StringsStoredWithoutTheirNulReadUpToTheFirstNul)
{
    auto key = RegistryKey::Create(HKEY_CURRENT_USER, "Software\\Lumira\\Glintel");
    ASSERT_TRUE(key.has_value());
    // Two units with no NUL after them: the reader has to stop at the end of the data, 4 bytes.
    const BYTE unterminated[] = {'a', 0, 'b', 0};
    // Here a NUL sits between the letters, and the text ends there although 8 bytes are stored.
    const BYTE inner[] = {'a', 0, 0, 0, 'b', 0, 0, 0};
    ASSERT_EQ(Platform::RegSetValueEx(key->Handle(), "Unterminated", REG_SZ, unterminated, 4), ERROR_SUCCESS);
    ASSERT_EQ(Platform::RegSetValueEx(key->Handle(), "Inner", REG_SZ, inner, 8), ERROR_SUCCESS);
    EXPECT_EQ(key->GetString("Unterminated"), "ab");
    EXPECT_EQ(key->GetString("Inner"), "a");
}

TEST_F(RegistryKeyTest, SubKeysAreListedInCreationOrderAndDeletedOneByOne)
{
    auto key = RegistryKey::Create(HKEY_CLASSES_ROOT, "norvikvistrel");
    ASSERT_TRUE(key.has_value());
    // Makes three levels, yet the listing below shows just "shell", since it covers direct
    // children alone.
    ASSERT_TRUE(key->CreateSubKey("shell\\open\\command").has_value());
    ASSERT_TRUE(key->CreateSubKey("DefaultIcon").has_value());
    EXPECT_EQ(key->SubKeyNames(), (std::vector<std::string>{"shell", "DefaultIcon"}));
    // Refused while "open" lies below it; the deletions that follow go from the deepest level up.
    EXPECT_FALSE(key->DeleteSubKey("shell"));
    EXPECT_TRUE(key->DeleteSubKey("shell\\open\\command"));
    EXPECT_TRUE(key->DeleteSubKey("shell\\open"));
    EXPECT_TRUE(key->DeleteSubKey("shell"));
    EXPECT_EQ(key->SubKeyNames(), (std::vector<std::string>{"DefaultIcon"}));

    // Moving hands over the handle and leaves the source closed, so the handle has one owner.
    RegistryKey moved = std::move(*key);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(key->IsOpen());
    EXPECT_TRUE(moved.OpenSubKey("DefaultIcon").has_value());
}

} // namespace
