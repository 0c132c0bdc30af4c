/*
 * Checks the Windows path texts that KnownFolderPath builds and how they follow the USERNAME
 * variable, the package family name and the configured program folder. The tests change one of
 * these inputs and then ask again, which works because a path is built from the values current at
 * the time of the call.
 */
#include "Platform/files/KnownFolders.h"

#include "Platform/core/Environment.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace {

using Platform::KnownFolder;
using Platform::KnownFolderPath;

class KnownFoldersTest : public Platform::Testing::PlatformTest {};

TEST_F(KnownFoldersTest, GivesTheWindowsTextsForTheUserOfTheEnvironment)
{
    // A fixed user name keeps the expected texts independent of the account running the test.
    Platform::SetEnvironmentVariableForTest("USERNAME", "anna");
    const struct {
        KnownFolder folder;
        const char* expected;
    } cases[] = {
        {KnownFolder::CommonAppData, "C:\\ProgramData"},
        {KnownFolder::RoamingAppData, "C:\\Users\\anna\\AppData\\Roaming"},
        {KnownFolder::LocalAppData, "C:\\Users\\anna\\AppData\\Local"},
        {KnownFolder::Desktop, "C:\\Users\\anna\\Desktop"},
        {KnownFolder::ProgramFiles, "C:\\Program Files"},
        {KnownFolder::Windows, "C:\\Windows"},
        {KnownFolder::System, "C:\\Windows\\System32"},
        {KnownFolder::PackageLocal,
         "C:\\Users\\anna\\AppData\\Local\\Packages\\ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd\\LocalState"},
        {KnownFolder::PackageRoaming,
         "C:\\Users\\anna\\AppData\\Local\\Packages\\ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd\\RoamingState"},
        {KnownFolder::PackageLocalCache,
         "C:\\Users\\anna\\AppData\\Local\\Packages\\ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd\\LocalCache"},
        {KnownFolder::PackageInstall, "C:\\Program Files\\WindowsApps\\ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd"},
        {KnownFolder::ProgramFolder, "C:\\Program Files\\Norvik Vistrel"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KnownFolderPath(c.folder), c.expected);
        // The text is of use to file calls only if MapWindowsPath accepts it, so that is checked
        // for each folder as well.
        EXPECT_TRUE(Platform::MapWindowsPath(KnownFolderPath(c.folder)).has_value()) << c.expected;
    }
}

TEST_F(KnownFoldersTest, PackageFoldersFollowTheFamilyName)
{
    // The second argument takes the place of the built-in family name. This test sets no user, so
    // the expected text asks CurrentUserName.
    EXPECT_EQ(KnownFolderPath(KnownFolder::PackageLocalCache, "Other.App_abc"),
              "C:\\Users\\" + Platform::CurrentUserName() + "\\AppData\\Local\\Packages\\Other.App_abc\\LocalCache");
}

TEST_F(KnownFoldersTest, AMissingOrClimbingUserNameFallsBackToUser)
{
    // The name becomes one component below C:\Users, so a name that climbs, splits into several
    // components, names a device or is empty would give a wrong path.
    for (const char* bad : {"..", "..\\..\\etc", "a/b", "nul", ""}) {
        Platform::SetEnvironmentVariableForTest("USERNAME", std::string(bad));
        EXPECT_EQ(Platform::CurrentUserName(), "user") << bad;
    }
    // nullopt stands for a variable that is not there at all, as opposed to the empty one in the
    // loop.
    Platform::SetEnvironmentVariableForTest("USERNAME", std::nullopt);
    EXPECT_EQ(KnownFolderPath(KnownFolder::RoamingAppData), "C:\\Users\\user\\AppData\\Roaming");
}

TEST_F(KnownFoldersTest, ProgramFolderIsTheConfiguredOne)
{
    Platform::SetProgramFolder("C:\\Program Files\\Lumira");
    EXPECT_EQ(KnownFolderPath(KnownFolder::ProgramFolder), "C:\\Program Files\\Lumira");
    // An empty setting brings back the default folder and does not produce an empty path.
    Platform::SetProgramFolder("");
    EXPECT_EQ(KnownFolderPath(KnownFolder::ProgramFolder), Platform::kDefaultProgramFolder);
}

} // namespace
