/*
 * Checks string lookup by module handle and number, and how a text is cut to fit a buffer. The
 * fixture gives the executable and one language module separate tables that share number 100, so a
 * test can tell which table answered.
 */
#include "Platform/modules/StringResources.h"

#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class StringResourcesTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ResetModulesForTest();
        // 600 characters, to be longer than the 500-unit buffer used below.
        SetExecutableStrings({{100, "Vistrel"}, {101, std::string(600, 'x')}});
        // Text 7 is "a" and one character of four UTF-8 bytes, which becomes two UTF-16 units.
        RegisterModule({"resource-de.dll", LoadScope::ProgramFolder, {}, {{100, "Anzeige"}, {7, "a\xF0\x9F\x98\x80"}}});
    }
    void TearDown() override { ResetModulesForTest(); }
};

TEST_F(StringResourcesTest, ReadsTheModulesOwnTableOrTheExecutables)
{
    HMODULE language = LoadLibrary("C:\\Program Files\\Norvik Vistrel\\resource-de.dll", LoadScope::ProgramFolder);
    ASSERT_TRUE(language);
    EXPECT_EQ(LoadStringW(language, 100, 500), u"Anzeige");
    // A null handle and the executable's own handle mean the same table.
    EXPECT_EQ(LoadStringW(nullptr, 100, 500), u"Vistrel");
    EXPECT_EQ(LoadStringW(GetModuleHandle(), 100, 500), u"Vistrel");
    EXPECT_FALSE(LoadStringW(language, 101, 500)); // only the executable has it
    EXPECT_FALSE(LoadStringW(nullptr, 9999, 500));
}

TEST_F(StringResourcesTest, ATextIsCutToWhatTheBufferHoldsWithoutSplittingAPair)
{
    struct Case {
        HMODULE module;
        UINT id;
        std::size_t buffer;
        std::optional<std::u16string> expected;
    };
    HMODULE language = LoadLibrary("C:\\Program Files\\Norvik Vistrel\\resource-de.dll", LoadScope::ProgramFolder);
    ASSERT_TRUE(language);
    // The buffer counts UTF-16 units with the terminator, so 500 holds 499 and 1 holds no text at
    // all. For text 7, a buffer of 3 has room for two units, "a" and half a pair, so the half is
    // dropped.
    const Case cases[] = {
        {nullptr, 101, 500, std::u16string(499, u'x')},
        {nullptr, 101, 601, std::u16string(600, u'x')},
        {nullptr, 100, 2, u"V"},
        {nullptr, 100, 1, std::nullopt},
        {language, 7, 3, u"a"},          // "a" and a surrogate pair: the pair does not fit
        {language, 7, 4, u"a\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadStringW(c.module, c.id, c.buffer), c.expected) << c.id << " in " << c.buffer;
    }
}

TEST_F(StringResourcesTest, AHandleThatIsNotLoadedHasNoStrings)
{
    HMODULE language = LoadLibrary("C:\\Program Files\\Norvik Vistrel\\resource-de.dll", LoadScope::ProgramFolder);
    // This was the only reference, so the handle is dead although the module is still registered.
    ASSERT_TRUE(FreeLibrary(language));
    EXPECT_FALSE(LoadStringW(language, 100, 500));
}

} // namespace
} // namespace Platform
