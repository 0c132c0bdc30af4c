/*
 * Checks how a language is chosen and turned into codes and a resource library path. The table
 * test maps Windows language ids directly. The fixture tests go through the registry and a
 * simulated user language, loading the library again after a change because the path is settled at
 * load time.
 */
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/system/LanguageLibrary.h"
#include "Vistrel/core/system/LanguageTables.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// One language id with the three codes expected for it, which can differ: Danish has the override
// code da but uses the English interface.
struct LanguageCase {
    WORD id;
    const char* ui;
    const char* override;
    const char* product;
};

TEST(LanguageTables, ExactIdsThenThePrimaryLanguageThenTheDefault)
{
    // An exact id wins, as 0x0816 gives pt_PT. Otherwise the low ten bits name the primary
    // language: 0x0C09 & 0x3FF is 0x09, English. Id 0 matches nothing and takes the English
    // default.
    const LanguageCase cases[] = {
        {0x0407, "de", "de", "DEU"}, {0x0406, "en", "da", "DAN"},    {0x0C09, "en", "en", "ENU"},
        {0x0813, "nl", "nl", "NLD"}, {0x0816, "pt", "pt_PT", "PTG"}, {0x0000, "en", "en", "ENU"},
        {0x040C, "fr", "fr", "FRA"}, {0x1404, "zh_TW", "zh_TW", "CHT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UiLanguageCode(c.id), c.ui) << std::hex << c.id;
        EXPECT_EQ(OverrideLanguageCode(c.id), c.override) << std::hex << c.id;
        EXPECT_EQ(ProductLanguageCode(c.id), c.product) << std::hex << c.id;
    }
}

class LanguageChoiceTest : public Testing::ShellTest {
protected:
    static void SetUserText(std::string_view name, std::string_view value)
    {
        ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_CURRENT_USER, AppKeyPath)->SetString(name, value));
    }
};

TEST_F(LanguageChoiceTest, AnOverrideOfLettersNamesTheLibraryAnythingElseTheUsersLanguage)
{
    // 0x0406 is Danish, so "da" below means that the stored override was turned down.
    Platform::SetUserLanguageForTest(0x0406);
    struct Case {
        const char* stored;
        // The override becomes part of a DLL file name, so text with dots, slashes or backslashes
        // is refused. The run of 20 letters shows that length is limited too, and an empty value
        // counts as no override.
        const char* code;
    } cases[] = {{"ja", "ja"}, {"pt_BR", "pt_BR"}, {"..\\..\\evil", "da"}, {"de/x", "da"},
                 {"abcdefghijklmnopqrst", "da"}, {"", "da"}};
    for (const auto& c : cases) {
        SetUserText("LangIdOverride", c.stored);
        EXPECT_EQ(GetLangIdOverride(), c.code) << c.stored;
        LoadLanguageLibrary();
        EXPECT_EQ(LanguageLibraryPath(), std::string("C:\\Program Files\\Norvik Vistrel\\resource-") + c.code + ".dll")
            << c.stored;
    }
    FreeLanguageLibrary();
}

TEST_F(LanguageChoiceTest, ALanguageChangeKeepsAStoredOverride)
{
    Platform::SetUserLanguageForTest(0x040C);
    LoadResourceLibrary();
    EXPECT_TRUE(LanguageLibraryPath().ends_with("resource-fr.dll"));
    // The user language stays French, so the second load can reach "ja" only through the stored
    // override.
    SetUserText("LangIdOverride", "ja");
    LoadResourceLibrary();
    EXPECT_TRUE(LanguageLibraryPath().ends_with("resource-ja.dll"));
    FreeLanguageLibrary();
}

TEST_F(LanguageChoiceTest, RegistryValuesHaveTheirDefaults)
{
    EXPECT_EQ(GetMessagingEnabled(), 1u);
    EXPECT_EQ(GetRunAtStartup(), 1u);
    EXPECT_EQ(GetDisableColorSpaceByHDR(), 0u);
    EXPECT_EQ(GetProductLanguageCode(), "ENU");
    // The id is stored as decimal text: 1036 is 0x040C, French. Text that is no number, as
    // "French" below, falls back to ENU.
    ASSERT_TRUE(Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, AppKeyPath)->SetString("ProductLanguageID", "1036"));
    EXPECT_EQ(GetProductLanguageCode(), "FRA");
    ASSERT_TRUE(
        Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, AppKeyPath)->SetString("ProductLanguageID", "French"));
    EXPECT_EQ(GetProductLanguageCode(), "ENU");
}

TEST_F(LanguageChoiceTest, ATextStoredWithoutItsTerminatorIsReadWithItsLength)
{
    auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, AppKeyPath);
    // Four UTF-16 units are stored as 8 bytes with no terminating zero, so a reader must go by the
    // stored size and neither run past the end nor drop the last digit. 1031 is 0x0407, German.
    std::u16string units = u"1031";
    ASSERT_EQ(Platform::RegSetValueEx(key->Handle(), "ProductLanguageID", REG_SZ,
                                      reinterpret_cast<const BYTE*>(units.data()),
                                      static_cast<DWORD>(units.size() * 2)),
              ERROR_SUCCESS);
    EXPECT_EQ(GetProductLanguageCode(), "DEU");
}

} // namespace
} // namespace Lumira
