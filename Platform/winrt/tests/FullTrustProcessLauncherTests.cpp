/*
 * Starts the program named in the package's full-trust manifest and checks both what the child
 * sees and what the launcher records. A test first puts a manifest in place, then calls Launch(),
 * which turns a thrown HResultError into a plain code. The launch list read back afterwards shows
 * whether the program started and which executable was meant. The successful launch runs a real
 * shell, so its output may be read only after the wait for its exit.
 */
#include "Platform/core/Environment.h"
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/CustomCapability.h"
#include "Platform/winrt/FullTrustProcessLauncher.h"
#include "Platform/winrt/HResultError.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace Platform::WinRT {
namespace {

using Testing::FullTrustLaunches;
using Testing::WaitForFullTrustExits;
using Testing::WriteFullTrustManifest;

class FullTrustProcessLauncherTest : public Platform::Testing::PlatformTest {
protected:
    void TearDown() override
    {
        // The knob lives in the process environment, so it is cleared here to keep it from
        // reaching later tests.
        SetEnvironmentVariableForTest(CustomCapabilityVariable, std::nullopt);
        PlatformTest::TearDown();
    }

    // The launch's failure code; 0 when it started.
    static HRESULT Launch()
    {
        // get() waits for the operation and rethrows its error. Only HResultError becomes a code;
        // another exception type would escape and fail the test.
        try {
            FullTrustProcessLauncher::LaunchFullTrustProcessForCurrentAppAsync().get();
            return 0;
        } catch (const HResultError& error) {
            return error.Code();
        }
    }

    void WriteManifest(const std::string& text) const
    {
        std::filesystem::create_directories(PackageManifestPath().parent_path());
        std::ofstream(PackageManifestPath()) << text;
    }
};

// The desktop component runs in the state root, outside the package's sandbox:
// the capability knob of the package's process is not handed on.
TEST_F(FullTrustProcessLauncherTest, TheManifestsProgramStartsInTheRootWithoutTheCapabilityKnob)
{
    SetEnvironmentVariableForTest("norvik_custom_capability", std::string(CustomCapabilityWithheld));
    // After -c and the script, "sh" fills $0 and "an argument" becomes $1, which shows that an
    // argument with a space arrives whole. The grep ignores case and prints 0 when no environment
    // line matches.
    WriteFullTrustManifest("/bin/sh", {"-c", "printf '%s|%s|%s' \"$1\" \"$(env | grep -ci custom_capability)\" \"$PWD\"",
                                       "sh", "an argument"});
    ASSERT_EQ(Launch(), 0);
    ASSERT_TRUE(WaitForFullTrustExits(std::chrono::minutes(1)));
    const auto output = ReadWholeFile(Root() / "log" / "sh.log");
    ASSERT_TRUE(output);
    // The expected root is made canonical so that symbolic links in its path do not upset the
    // comparison with the child's $PWD.
    EXPECT_EQ(*output, "an argument|0|" + std::filesystem::canonical(Root()).string());
    const auto launches = FullTrustLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_TRUE(launches[0].started);
    EXPECT_EQ(launches[0].executable, "/bin/sh");
}

TEST_F(FullTrustProcessLauncherTest, ALaunchWithoutAProgramToStartFailsAndIsRecorded)
{
    struct Case {
        const char* name;
        const char* manifest; // nullptr: none
        HRESULT code;
    };
    const Case cases[] = {
        {"no manifest", nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"no full-trust entry", R"({"other": {}})", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"not JSON", "{", E_INVALIDARG},
        {"an entry that is no object", R"({"fullTrustProcess": "/bin/sh"})", E_INVALIDARG},
        {"an argument that is no text", R"({"fullTrustProcess": {"executable": "/bin/sh", "arguments": [1]}})",
         E_INVALIDARG},
        {"a relative program", R"({"fullTrustProcess": {"executable": "sh"}})", E_INVALIDARG},
        {"a program that is not there", R"({"fullTrustProcess": {"executable": "/no/such/program"}})",
         HRESULT_FROM_WIN32(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that does not exist is no error, so the first case may run this too.
        std::filesystem::remove(PackageManifestPath());
        if (c.manifest) {
            WriteManifest(c.manifest);
        }
        EXPECT_EQ(Launch(), c.code);
    }
    const auto launches = FullTrustLaunches();
    // Refused launches are recorded as well: seven cases give seven entries, with started false
    // throughout.
    ASSERT_EQ(launches.size(), std::size(cases));
    for (const auto& launch : launches) {
        EXPECT_FALSE(launch.started);
    }
    // An absolute path passes the manifest checks and fails only at the start, so the record still
    // names the program.
    EXPECT_EQ(launches.back().executable, "/no/such/program");

    // Without a package identity the launch fails with the same code as a missing manifest.
    RemovePackageIdentityForTest();
    EXPECT_EQ(Launch(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace Platform::WinRT
