/*
 * Checks that a monitor's default ICC profile is found by its device id and that refused queries
 * leave the caller's memory alone. The fixture installs a simulated machine whose internal monitor
 * has a profile and keeps the device ids of both monitors for the tests. A read takes two steps:
 * Size gives the byte count with the terminator, then Name fills a buffer of that size. The reason
 * for a failure is in the last error, so GetLastError has to follow the failing call directly.
 */
#include "Platform/display/ColorProfiles.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

// An array rather than a pointer, so sizeof counts the terminator: 30 characters and a zero are 31
// units, or 62 bytes, the size the query has to report.
constexpr char16_t kProfile[] = u"Photos and Videos (P3-D65).icm";

class ColorProfilesTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The edits go into a local copy; queries see the profile only once SetCurrentMachine has
        // installed that copy.
        auto machine = SimulatedMachine::Default();
        machine.FindMonitor("internal")->defaultProfile = Utf16ToUtf8(kProfile);
        ASSERT_TRUE(SetCurrentMachine(machine));
        internal_ = Utf8ToUtf16(machine.FindMonitor("internal")->DeviceId());
        external_ = Utf8ToUtf16(machine.FindMonitor("external")->DeviceId());
    }

    // The scope is a plain DWORD so that a test can pass a value outside the enum, such as 2.
    static BOOL Size(std::u16string_view device, DWORD& bytes, DWORD scope = WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER)
    {
        return WcsGetDefaultColorProfileSize(static_cast<WCS_PROFILE_MANAGEMENT_SCOPE>(scope), device, CPT_ICC,
                                             CPST_RGB_WORKING_SPACE, 1, &bytes);
    }
    static BOOL Name(std::u16string_view device, DWORD bytes, char16_t* buffer)
    {
        return WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, device, CPT_ICC,
                                         CPST_RGB_WORKING_SPACE, 1, bytes, buffer);
    }

    std::u16string internal_;
    std::u16string external_;
};

TEST_F(ColorProfilesTest, TheMonitorsProfileNameIsReadWithTheSizeItReports)
{
    DWORD bytes = 0;
    ASSERT_TRUE(Size(internal_, bytes));
    EXPECT_EQ(bytes, sizeof(kProfile));
    std::vector<char16_t> buffer(bytes / sizeof(char16_t), u'x');
    ASSERT_TRUE(Name(internal_, bytes, buffer.data()));
    EXPECT_EQ(std::u16string(buffer.data()), kProfile);

    // Device ids compare as Windows compares them, ignoring case.
    const std::u16string lowered = Utf8ToUtf16(ToLowerAscii(Utf16ToUtf8(internal_)));
    EXPECT_TRUE(Size(lowered, bytes));
}

TEST_F(ColorProfilesTest, EachFailureAnswersFalseWithItsError)
{
    struct Case {
        const char* name;
        std::u16string device;
        DWORD scope;
        DWORD error;
    };
    const Case cases[] = {
        {"monitor without a profile", external_, WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, ERROR_FILE_NOT_FOUND},
        {"unknown device", u"MONITOR\\XYZ0000\\{x}\\0009", WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER,
         ERROR_FILE_NOT_FOUND},
        {"empty device", u"", WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, ERROR_INVALID_PARAMETER},
        {"scope out of range", internal_, 2, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // 77 is a marker: it must still be there after the failed query.
        DWORD bytes = 77;
        // Cleared so that an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(Size(c.device, bytes, c.scope)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_EQ(bytes, 77u) << c.name;
    }
    EXPECT_FALSE(WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, internal_, CPT_ICC,
                                               CPST_RGB_WORKING_SPACE, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ColorProfilesTest, ATooSmallBufferIsLeftUntouched)
{
    DWORD bytes = 0;
    ASSERT_TRUE(Size(internal_, bytes));
    // The x filling makes even a partial copy visible. The first call below is told of 60 bytes
    // where 62 are needed.
    std::vector<char16_t> buffer(bytes / sizeof(char16_t), u'x');
    // Room for the name but not its terminating zero.
    EXPECT_FALSE(Name(internal_, bytes - sizeof(char16_t), buffer.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer, std::vector<char16_t>(buffer.size(), u'x'));
    EXPECT_FALSE(Name(internal_, bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ColorProfilesTest, AProfileChangedOnTheMachineIsSeenAtTheNextQuery)
{
    // SetUp gave this monitor a profile. Clearing the name in the machine must be enough to make
    // the query fail like one for a monitor without a profile.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.FindMonitor("internal")->defaultProfile.clear(); }));
    DWORD bytes = 0;
    EXPECT_FALSE(Size(internal_, bytes));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace Platform
