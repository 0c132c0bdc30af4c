/*
 * Checks version comparisons against a simulated machine whose version the tests can change.
 * UseVersion stores a version in the current machine and later queries read it from there, so it
 * has to be set before the question is asked.
 */
#include "Platform/modules/OsVersion.h"

#include "Platform/core/LastError.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class OsVersionTest : public Testing::PlatformTest {
protected:
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs
    // on with the old version.
    void UseVersion(DWORD major, DWORD minor, WORD servicePack = 0)
    {
        ASSERT_TRUE(Platform::UpdateCurrentMachine([&](Platform::SimulatedMachine& m) {
            m.os.major = major;
            m.os.minor = minor;
            m.os.servicePackMajor = servicePack;
        }));
    }
};

TEST_F(OsVersionTest, VersionOrGreaterAgainstEachMachineVersion)
{
    // The first three numbers describe the machine, the next three the version asked for.
    struct Case {
        DWORD machineMajor, machineMinor;
        WORD machineServicePack;
        WORD major, minor, servicePack;
        bool expected;
    };
    // Fields count in order, and a later one matters only on a tie. 6.3 sp0 passes against 6.2 sp5
    // because 3 > 2 settles it, while 6.1 sp0 fails against 6.1 sp1.
    const Case cases[] = {
        {6, 0, 0, 6, 0, 0, true},  {6, 0, 0, 6, 1, 0, false}, {6, 1, 0, 6, 1, 0, true},
        {6, 1, 0, 6, 2, 0, false}, {6, 1, 1, 6, 1, 1, true},  {6, 1, 0, 6, 1, 1, false},
        {6, 2, 0, 6, 1, 0, true},  {6, 2, 0, 10, 0, 0, false},
        // 10.0 is later than every 6.x although its minor number is smaller.
        {10, 0, 0, 6, 2, 0, true}, {10, 0, 0, 6, 3, 0, true}, {10, 0, 0, 10, 0, 0, true},
        {6, 3, 0, 6, 2, 5, true},
    };
    for (const Case& c : cases) {
        UseVersion(c.machineMajor, c.machineMinor, c.machineServicePack);
        EXPECT_EQ(IsWindowsVersionOrGreater(c.major, c.minor, c.servicePack), c.expected)
            << c.machineMajor << "." << c.machineMinor << " sp" << c.machineServicePack << " vs " << c.major << "."
            << c.minor << " sp" << c.servicePack;
    }
}

// The two checks enclose the default: at least 10.0 but below 10.1.
TEST_F(OsVersionTest, TheDefaultMachineIsVersionTen)
{
    EXPECT_TRUE(IsWindowsVersionOrGreater(10, 0, 0));
    EXPECT_FALSE(IsWindowsVersionOrGreater(10, 1, 0));
}

TEST_F(OsVersionTest, AFailedTestReportsAnOldVersionAndBadMasksAreRefused)
{
    UseVersion(6, 1);
    OSVERSIONINFOEX info;
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 2;
    // The mask carries the comparison for each field named, here the same one for major and minor.
    const ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_GREATER_EQUAL);
    // Major 6 ties, then the machine's minor 1 is below 2.
    EXPECT_FALSE(VerifyVersionInfo(info, VER_MAJORVERSION | VER_MINORVERSION, mask));
    EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);

    // Asking about no field is a bad call, reported differently from a version that is too old.
    EXPECT_FALSE(VerifyVersionInfo(info, 0, mask));
    EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
    EXPECT_FALSE(VerifyVersionInfo(info, VER_BUILDNUMBER, mask)); // no condition for the build
    EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);

    info.dwMinorVersion = 1;
    EXPECT_TRUE(VerifyVersionInfo(info, VER_MAJORVERSION | VER_MINORVERSION,
                                  VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_EQUAL)));
}

} // namespace
} // namespace Platform
