/*
 * Checks what decides whether CommonViewModel reports system control as supported, and that the
 * session task is present or absent to match. Each check writes or withholds firmware access
 * first, runs a fresh view model, and then looks at the stored setting and the registered task.
 */
#include "Norvik.AmporaClientLibrary/tests/BatteryChargeTestSupport.h"

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

class SystemControlSupportTest : public BatteryChargeTest {
protected:
    static bool HasSessionTask() { return HasTask(PowerConstants::SessionConnectedTriggeredTaskName); }

    void SetFirmwareText(const char* name, const char* value)
    {
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_EQ(service.Firmware().SetBiosSetting(name, value, ""), Simulators::Service::BiosSettingStatus::Success);
    }
};

TEST_F(SystemControlSupportTest, TheBoardIdAloneSupportsAndOnlyInItsOwnLetterCase)
{
    struct Case {
        const char* board;
        bool supported;
    };
    SetFirmwareText("Feature Byte", "zz"); // no system-control code: "false"
    // The order matters: the first row registers the task, the lower-case id must remove it, and
    // the repeat must bring it back.
    for (const Case& c : {Case{"7D4B", true}, Case{"7d4b", false}, Case{"7D4B", true}}) {
        SCOPED_TRACE(c.board);
        SetFirmwareText("System Board ID", c.board);
        CommonViewModel model;
        EXPECT_EQ(model.CheckIfSystemControlSupported().get(), c.supported);
        EXPECT_EQ(HasSessionTask(), c.supported);
        // The settings access stores the device-mode read in lower case.
        EXPECT_EQ(model.GetSettings("SystemControl_Supported"), "true");
    }
}

TEST_F(SystemControlSupportTest, WithoutTheStoredSupportTheTaskIsRemoved)
{
    // Registered up front so that the last check proves a removal and not just a task that was
    // never there.
    CommonViewModel::RegisterSystemControlBackgroundTask();
    CloseInProcessRoad();
    CommonViewModel model;
    EXPECT_FALSE(model.CheckIfSystemControlSupported().get());
    // Written with a capital F here, unlike the lower-case "true" above, so an exact comparison
    // with "false" would miss it.
    EXPECT_EQ(model.GetSettings("SystemControl_Supported"), "False");
    EXPECT_FALSE(HasSessionTask());
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
