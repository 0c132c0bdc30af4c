/*
 * Sends get, set and execute requests through one shared AppServiceAccess object and checks what
 * comes back. A test usually installs a scripted desktop component, waits on the returned future,
 * and then compares the text with the static status fields of CommonViewModel that the reply may
 * have changed. The access object and those fields outlive a single request, so tests that depend
 * on a starting value assign it first. Other tests cover requests with no component, the
 * in-process road next to a component, stored settings, and first use from several threads.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/SettingsReply.h"
#include "Norvik.AmporaClientLibrary/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using KRELAccess::SettingsReplyError;

class SettingsAccessTest : public FirmwareLibraryTest {
protected:
    // Refers to the shared object, so flags such as IsBHMSupported carry over from one request to
    // the next within a test.
    AppServiceAccess& access = AppServiceAccess::Instance();
};

TEST_F(SettingsAccessTest, RepliesSetTheValidationStatusAndComeBackUnchanged)
{
    struct Case {
        const char* name;
        Platform::ValueSet reply;
        std::int32_t status;
    };
    // A true flag outranks the code in the response: "0x80000006" gives 8 with "false" but 6 with
    // "true". With a false flag, "0x80000004" alone gives 9, both codes in one text give 8, and a
    // plain "80" gives 0. The flag is read from "qev" or "zuz", in any of the letter cases listed.
    const std::vector<Case> cases{
        {"denied", Texts({{"response", "0x80001005"}, {"qev", "False"}}), 8},
        {"signature", Texts({{"response", "0x80000006"}, {"qev", "false"}}), 8},
        {"managed wins", Texts({{"response", "0x80000006"}, {"qev", "true"}}), 6},
        {"not ready", Texts({{"response", "0x80000004"}, {"qev", "FALSE"}}), 9},
        {"8 texts first", Texts({{"response", "0x80000004 0x80000006"}, {"qev", "False"}}), 8},
        {"older component", Texts({{"response", "0x80000004"}, {"zuz", "False"}}), 9},
        {"older, managed", Texts({{"response", "80"}, {"zuz", "True"}}), 6},
        {"plain value", Texts({{"response", "80"}, {"qev", "False"}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case because an error status survives later good replies; the last row
        // expects 0 and could otherwise see the 6 of the row before.
        CommonViewModel::IsValidationFailure = 0;
        ScriptedDesktopComponent component([&](const Platform::ValueSet&) { return c.reply; });
        EXPECT_EQ(access.ServiceGetKrel("PowerControl.BatterySwitchThreshold").get(), c.reply.TryGetString("response"));
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), c.status);
        EXPECT_TRUE(access.IsBHMSupported.load());
    }
}

TEST_F(SettingsAccessTest, AnErrorStatusOutlivesLaterGoodReplies)
{
    Platform::ValueSet reply = Texts({{"response", "0x80001005"}, {"qev", "False"}});
    // The handler captures reply by reference, so the assignment further down changes what this
    // same component answers to the second request.
    ScriptedDesktopComponent component([&](const Platform::ValueSet&) { return reply; });
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.PeakShift").get(), "0x80001005");
    reply = Texts({{"response", "<GetPeakShiftTimesOutput/>"}, {"qev", "False"}});
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.PeakShift").get(), "<GetPeakShiftTimesOutput/>");
    // A good reply does not write 0: the 8 of the first request is still there after the second
    // one succeeded.
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 8);
}

TEST_F(SettingsAccessTest, RepliesWithoutTheirValuesFailTheRequest)
{
    struct Case {
        const char* name;
        Platform::ValueSet reply;
        // Tells whether IsBHMSupported has been set by the time the request fails. A text response
        // is enough to set it, even if the flag then turns out to be missing or unreadable;
        // without a text response the request fails with it still false.
        bool bhmSet;
    };
    Platform::ValueSet booleanResponse;
    // A value under the right key but of the wrong type has to fail just like a missing one, so
    // this inserts a bool where a text is expected.
    booleanResponse.Insert("response", true);
    booleanResponse.Insert("qev", std::string("False"));
    Platform::ValueSet booleanFlag = Texts({{"response", "80"}});
    booleanFlag.Insert("qev", false);
    const std::vector<Case> cases{
        {"no flag", Texts({{"response", "80"}}), true},
        {"flag no Boolean text", Texts({{"response", "80"}, {"qev", "yes"}}), true},
        {"flag not text", booleanFlag, true},
        {"no response", Texts({{"qev", "False"}}), false},
        {"response not text", booleanResponse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        access.IsBHMSupported = false;
        // None of the replies in the first test leads to 3, so finding it again shows that the
        // failed request left the status alone.
        CommonViewModel::IsValidationFailure = 3;
        ScriptedDesktopComponent component([&](const Platform::ValueSet&) { return c.reply; });
        EXPECT_THROW(access.ServiceGetKrel("PowerControl.DeviceMode").get(), SettingsReplyError);
        EXPECT_EQ(access.IsBHMSupported.load(), c.bhmSet);
        EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 3);
    }
}

TEST_F(SettingsAccessTest, ASilentOrClosedComponentFailsTheRequestAfterABoundedWait)
{
    // Lets the bounded wait run out on the test clock, so get() fails without the test waiting in
    // real time.
    TestClock().SetAutoAdvance(true);
    {
        // The inner scope removes this component before the closed one is created, so the two
        // never overlap.
        ScriptedDesktopComponent silent([](const Platform::ValueSet&) { return std::nullopt; });
        EXPECT_THROW(access.ServiceGetKrel("PowerControl.PeakShift").get(), SettingsReplyError);
    }
    ScriptedDesktopComponent closed([](const Platform::ValueSet&) { return Texts({{"response", "1"}, {"qev", "False"}}); });
    // This component has a usable reply scripted, so the failure below comes from closing it and
    // not from a missing answer.
    closed.Close();
    EXPECT_THROW(access.ServiceGetKrel("PowerControl.PeakShift").get(), SettingsReplyError);
}

TEST_F(SettingsAccessTest, WithoutARoadEveryRequestIsEmptyAtOnce)
{
    // Both fields start non-zero to tell the two effects apart: the request clears
    // IsKrelApiFailure from 5 to 0 and leaves IsValidationFailure at 8.
    CommonViewModel::IsValidationFailure = 8;
    CommonViewModel::IsKrelApiFailure = 5;
    auto reply = access.ServiceGetKrel("PowerControl.PeakShift");
    // Checked before get(), which would wait for a late result and so hide that it was not ready
    // at once.
    ASSERT_TRUE(reply.is_ready());
    EXPECT_EQ(reply.get(), "");
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 8);
    EXPECT_EQ(CommonViewModel::IsKrelApiFailure.load(), 0);
}

TEST_F(SettingsAccessTest, EachKindSendsItsKeysOnly)
{
    // An empty response text is still a valid reply, so the three requests complete and what they
    // sent can be compared.
    ScriptedDesktopComponent component([](const Platform::ValueSet&) { return Texts({{"response", ""}, {"qev", "False"}}); });
    (void)access.ServiceGetKrel("PowerControl.DeviceMode").get();
    (void)access.ServiceSetKrel("PowerControl.DeviceMode", "2").get();
    (void)access.ServiceExecuteKrel("Battery.Info").get();
    const auto sent = component.Received();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Texts({{"request", "getKrel"}, {"value", "PowerControl.DeviceMode"}}));
    EXPECT_EQ(sent[1], Texts({{"request", "setKrel"}, {"value", "PowerControl.DeviceMode"}, {"setvalue", "2"}}));
    EXPECT_EQ(sent[2], Texts({{"request", "executeKrel"}, {"value", "Battery.Info"}}));
}

TEST_F(SettingsAccessTest, TheInProcessRoadWinsOverAStoredConnection)
{
    // This reply would return "x" and set status 6, so "80", an empty list of received requests
    // and status 0 together show that the component was bypassed.
    ScriptedDesktopComponent component([](const Platform::ValueSet&) { return Texts({{"response", "x"}, {"qev", "True"}}); });
    OpenInProcessRoad();
    EXPECT_EQ(access.ServiceGetKrel("PowerControl.BatterySwitchThreshold").get(), "80");
    EXPECT_TRUE(component.Received().empty());
    EXPECT_EQ(CommonViewModel::IsValidationFailure.load(), 0);
}

TEST_F(SettingsAccessTest, SettingsWithoutAKeyWriteNothing)
{
    access.SetSettings(std::nullopt, std::string("true"));
    // A size of 0 shows that the value was dropped and not stored under some substitute key.
    EXPECT_EQ(Platform::ApplicationData::LocalSettings().Size(), 0u);
    access.SetSettings(std::string("IHS_Supported"), std::string("true"));
    EXPECT_EQ(LocalText("IHS_Supported"), "true");
}

TEST_F(SettingsAccessTest, ConcurrentFirstUsesShareOneAccessAndOneCommandObject)
{
    std::vector<std::thread> threads;
    std::mutex mutex;
    // A set drops repeated addresses: eight threads insert sixteen pointers, and two remain when
    // each object is created once and the two are distinct.
    std::set<const void*> seen;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            const void* access = &AppServiceAccess::Instance();
            const void* power = &AppServiceAccess::braxisPowerInstance();
            // Taken after both Instance calls, so the lock protects the set without serializing
            // the first uses that are meant to race.
            std::lock_guard lock(mutex);
            seen.insert(access);
            seen.insert(power);
        });
    }
    for (auto& thread : threads) {
        // Joining first makes it correct to read the set below without the lock.
        thread.join();
    }
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
