/*
 * Runs the advertised-shortcut path from end to end: link files are saved, their codes read back,
 * and those codes used to look up an installed path. The steps share the same three buffers, so
 * the order matters: the lookups at the end use the codes that the first successful call wrote.
 */
#include "Platform/com/MsiModule.h"

#include "Platform/desktop/ShellLinks.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform {
namespace {

class MsiModuleTest : public Testing::PlatformTest {};

constexpr const char* Product = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* Component = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

TEST_F(MsiModuleTest, AnAdvertisedShortcutGivesItsCodesAndTheComponentItsPath)
{
    ASSERT_TRUE(SaveShellLink("C:\\Links\\Word.lnk", {"", "", "", Product, "Main", Component}));
    ASSERT_TRUE(SaveShellLink("C:\\Links\\Plain.lnk", {"C:\\Apps\\Plain.exe", "", "", "", "", ""}));
    // 39 characters are one more than fits, as the buffer's last unit is kept for the NUL.
    ASSERT_TRUE(SaveShellLink("C:\\Links\\Long.lnk", {"", "", "", std::string(39, 'P'), "Main", Component}));
    char16_t product[MsiCodeUnits] = {};
    char16_t feature[MsiCodeUnits] = {};
    char16_t component[MsiCodeUnits] = {};
    ASSERT_EQ(MsiGetShortcutTargetW(u"C:\\Links\\Word.lnk", product, feature, component), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(product), u"{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(std::u16string(feature), u"Main");
    // This and the next two failing calls must leave the buffers alone, because the lookups below
    // still need the first link's codes.
    EXPECT_EQ(MsiGetShortcutTargetW(u"C:\\Links\\Plain.lnk", product, feature, component), ERROR_FUNCTION_FAILED);
    EXPECT_EQ(MsiGetShortcutTargetW(u"C:\\Links\\Long.lnk", product, feature, component), ERROR_FUNCTION_FAILED)
        << "a code past its buffer";
    EXPECT_EQ(MsiGetShortcutTargetW(u"C:\\Links\\None.lnk", product, feature, component), ERROR_FUNCTION_FAILED);

    DWORD units = 100;
    char16_t path[100] = {};
    // The codes are well formed but nothing is installed yet.
    EXPECT_EQ(MsiProvideComponentW(product, feature, component, INSTALLMODE_EXISTING, path, &units),
              ERROR_UNKNOWN_COMPONENT);
    SetInstalledComponentForTest(Product, Component, "C:\\Program Files\\Office\\WORD.EXE");
    EXPECT_EQ(MsiProvideComponentW(product, feature, component, INSTALLMODE_EXISTING, path, &units), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(path), u"C:\\Program Files\\Office\\WORD.EXE");
    // The length excludes the NUL and replaces the capacity of 100 that was passed in.
    EXPECT_EQ(units, 32u);
    // The marker shows whether a refused call wrote anything.
    char16_t small[10] = {u'x'};
    // Has to be set again, since the previous call left the path's length in it.
    units = 10;
    EXPECT_EQ(MsiProvideComponentW(product, feature, component, INSTALLMODE_EXISTING, small, &units),
              ERROR_MORE_DATA_MSI);
    EXPECT_EQ(units, 32u) << "the length it needs";
    EXPECT_EQ(small[0], u'x') << "nothing written";
}

} // namespace
} // namespace Platform
