/*
 * Drives toast and tile notifications through their managers and reads the results back from the
 * notification record on disk. Immediate notifications end up in one list and scheduled ones in
 * another, from which they can be removed again. The test clock supplies the present, so delivery
 * times can be compared exactly. Further tests feed the record reader damaged files and compare
 * the XML of the content builders with exact text.
 */
#include "Platform/files/FileSystem.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/NotificationContent.h"
#include "Platform/winrt/NotificationRecord.h"
#include "Platform/winrt/TileNotifications.h"
#include "Platform/winrt/ToastNotifications.h"
#include "Platform/winrt/tests/ThrownCode.h"

#include <gtest/gtest.h>

namespace Platform::Notifications {
namespace {

using namespace std::chrono_literals;
using WinRT::Testing::CodeOf;

class NotificationTest : public Platform::Testing::PlatformTest {
protected:
    // Counts from the test clock, so 0 is exactly now and two calls with the same argument give
    // equal times.
    LocalDateTime InMinutes(int minutes)
    {
        return LocalDateTime::FromTimePoint(TestClock().LocalNow() + std::chrono::minutes(minutes));
    }

    ScheduledToastNotification Scheduled(const std::string& id, int minutes)
    {
        // A snooze of 60 seconds and a count of 1 are the lowest values accepted:
        // ScheduleRefusesDeliveryTimesNotAhead shows 59 seconds and 0 being refused.
        ScheduledToastNotification toast(ToastNotificationManager::GetTemplateContent(ToastTemplateType::ToastText01),
                                         InMinutes(minutes), 60s, 1);
        toast.Tag = "ICSToastBeforeStart";
        toast.Id = id;
        return toast;
    }
};

TEST_F(NotificationTest, ShownToastKeepsTheFilledTemplateTagAndGroup)
{
    auto content = ToastNotificationManager::GetTemplateContent(ToastTemplateType::ToastText02);
    auto texts = content->select_nodes("//text");
    ASSERT_EQ(texts.size(), 2u);
    // Only the second text is filled. The first stays in the output as an empty element, so the
    // template's shape is kept.
    texts[1].node().append_child(pugi::node_pcdata).set_value("On battery");
    ToastNotification toast(content);
    toast.Tag = "KOVAToastSrt";
    toast.Group = "peak";
    // Changes after construction still count: the document is the toast's.
    content->child("toast").append_child("audio").append_attribute("src") = "ms-winsoundevent:Notification.SMS";
    ToastNotificationManager::CreateToastNotifier().Show(toast);

    // The XML is compared as one string, so it also fixes that the audio element, added after the
    // toast was built, comes after the visual.
    const auto record = ReadNotificationRecord();
    ASSERT_EQ(record.Toasts.size(), 1u);
    EXPECT_EQ(record.Toasts[0].Xml, "<toast><visual><binding template=\"ToastText02\"><text id=\"1\"/>"
                                    "<text id=\"2\">On battery</text></binding></visual>"
                                    "<audio src=\"ms-winsoundevent:Notification.SMS\"/></toast>");
    EXPECT_EQ(record.Toasts[0].Tag, "KOVAToastSrt");
    EXPECT_EQ(record.Toasts[0].Group, "peak");
}

TEST_F(NotificationTest, ADamagedRecordIsTheRecordsOwnError)
{
    // These fields are valid and carry no outer braces, so a case can append one bad field and be
    // damaged by that field alone.
    const std::string toast = R"("key":"k","xml":"<toast/>","deliveryTime":"2024-01-01T00:00:00.0")";
    // The cases cover numbers out of range or not whole, wrong value kinds, a wrong top level and
    // text that is no JSON. 4294967296 is 2^32, one more than an unsigned 32-bit count can hold.
    const std::string files[] = {
        R"({"tileClears":1e20})",
        R"({"tileClears":-1})",
        R"({"scheduledToasts":[{)" + toast + R"(,"snoozeIntervalSeconds":4294967296}]})",
        R"({"scheduledToasts":[{)" + toast + R"(,"maximumSnoozeCount":0.5}]})",
        R"({"scheduledToasts":[{"key":"k","xml":"<toast/>","deliveryTime":7}]})",
        R"({"toasts":[{"xml":1}]})",
        R"({"toasts":[{"xml":"<toast/>","tag":[]}]})",
        R"({"toasts":{}})",
        R"({"tileUpdates":[7]})",
        R"([])",
        "not json",
    };
    ASSERT_TRUE(CreateDirectoryChain(NotificationRecordPath().parent_path()));
    for (const auto& text : files) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteFileAtomic(NotificationRecordPath(), text));
        try {
            (void)ReadNotificationRecord();
            // ADD_FAILURE does not leave the test, so the remaining texts are still tried.
            ADD_FAILURE() << "read as sound";
        } catch (const std::runtime_error& e) {
            // The same message is expected for all the texts, so an error from the JSON layer must
            // not come through in its own words.
            EXPECT_STREQ(e.what(), "notifications.json is damaged");
        }
    }
}

TEST_F(NotificationTest, ScheduleRefusesDeliveryTimesNotAhead)
{
    const auto notifier = ToastNotificationManager::CreateToastNotifier();
    // One minute ago and exactly now are both refused, and the next check shows that neither left
    // an entry behind.
    EXPECT_EQ(CodeOf([&] { notifier.AddToSchedule(Scheduled("ICSToast111", -1)); }), E_INVALIDARG);
    EXPECT_EQ(CodeOf([&] { notifier.AddToSchedule(Scheduled("ICSToast111", 0)); }), E_INVALIDARG);
    EXPECT_TRUE(ReadNotificationRecord().ScheduledToasts.empty());
    auto content = ToastNotificationManager::GetTemplateContent(ToastTemplateType::ToastText01);
    // Here the constructor itself refuses the values; no notifier is involved.
    EXPECT_EQ(CodeOf([&] { ScheduledToastNotification(content, InMinutes(5), 59s, 1); }), E_INVALIDARG);
    EXPECT_EQ(CodeOf([&] { ScheduledToastNotification(content, InMinutes(5), 60s, 0); }), E_INVALIDARG);
}

TEST_F(NotificationTest, ScheduledToastsAreListedAndRemovedOneByOne)
{
    const auto notifier = ToastNotificationManager::CreateToastNotifier();
    notifier.AddToSchedule(Scheduled("ICSToast111", 30));
    notifier.AddToSchedule(Scheduled("KOVAToast222", 40));
    notifier.AddToSchedule(Scheduled("ICSToast111", 50)); // equal ids both stay

    auto scheduled = notifier.GetScheduledToastNotifications();
    ASSERT_EQ(scheduled.size(), 3u);
    // The first entry is both the first added and the earliest due, so this does not settle which
    // of the two orders the list follows.
    EXPECT_EQ(scheduled[0].DeliveryTime(), InMinutes(30));
    EXPECT_EQ(scheduled[0].SnoozeInterval(), 60s);
    EXPECT_EQ(scheduled[0].MaximumSnoozeCount(), 1u);
    EXPECT_EQ(scheduled[0].Tag, "ICSToastBeforeStart");
    // The loop walks the list fetched earlier, so removing entries from the schedule does not
    // disturb it. Both toasts with the id "ICSToast111" go, one call for each.
    for (const auto& toast : scheduled) {
        if (toast.Id == "ICSToast111") {
            notifier.RemoveFromSchedule(toast);
        }
    }
    // This toast has the same id, tag and delivery time as a scheduled one, yet nothing is
    // removed. Only a toast obtained from the schedule identifies its entry.
    notifier.RemoveFromSchedule(Scheduled("KOVAToast222", 40)); // never added: nothing happens
    scheduled = notifier.GetScheduledToastNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].Id, "KOVAToast222");
}

TEST_F(NotificationTest, TileUpdatesAndScheduleAreRecorded)
{
    // One document serves the immediate tile and the scheduled ones.
    auto content = std::make_shared<pugi::xml_document>();
    content->append_child("tile");
    const auto updater = TileUpdateManager::CreateTileUpdaterForApplication();
    TileNotification tile(content);
    tile.Tag = "KOVATile7";
    updater.Update(tile);
    ScheduledTileNotification later(content, InMinutes(60));
    later.Tag = "KOVATile8";
    updater.AddToSchedule(later);
    // Building the tile and adding it both happen inside the lambda, so a refusal by either one
    // satisfies the check.
    EXPECT_EQ(CodeOf([&] { updater.AddToSchedule(ScheduledTileNotification(content, InMinutes(0))); }), E_INVALIDARG);
    // The refused tile must not show up here; the one entry expected is the later tile, and
    // removing it leaves the schedule empty for the last check.
    for (const auto& entry : updater.GetScheduledTileNotifications()) {
        EXPECT_EQ(entry.Tag, "KOVATile8");
        updater.RemoveFromSchedule(entry);
    }
    const auto record = ReadNotificationRecord();
    ASSERT_EQ(record.TileUpdates.size(), 1u);
    EXPECT_EQ(record.TileUpdates[0].Tag, "KOVATile7");
    EXPECT_EQ(record.TileUpdates[0].Xml, "<tile/>");
    EXPECT_TRUE(record.ScheduledTiles.empty());
}

TEST_F(NotificationTest, ContentBuildersWriteTheToolkitsMarkup)
{
    // An offset of -330 minutes is 5 hours 30 minutes behind UTC and is written as -05:30. The
    // timestamp is already local, so 13:30 stays 13:30 and only gains the suffix.
    TestClock().SetLocalOffset(std::chrono::minutes(-330));
    ToastContent toast;
    toast.Visual.BindingGeneric.Children.push_back(AdaptiveText{"Charging starts in 30 minutes"});
    toast.DisplayTimestamp = LocalDateTime{2026, 12, 27, 13, 30, 0, 0};
    EXPECT_EQ(XmlText(*toast.GetXml()), "<toast displayTimestamp=\"2026-12-27T13:30:00-05:30\"><visual>"
                                        "<binding template=\"ToastGeneric\"><text>Charging starts in 30 minutes</text>"
                                        "</binding></visual></toast>");

    // Angle brackets in the text must be escaped in the output. Wrapping is left at its default
    // here and set in the wide binding, so hint-wrap appears only there.
    TileBinding narrow{{{AdaptiveText{"In <Charging> Scheduler", AdaptiveTextStyle::Base},
                         AdaptiveImage{"Assets/Square71x71Logo.png"}}}};
    TileBinding wide{{{AdaptiveText{"In <Charging> Scheduler", AdaptiveTextStyle::Base, true}}}};
    TileContent tile;
    tile.Visual.Branding = TileBranding::Name;
    // Only the small and large sizes are set; the sizes left unset must produce no binding
    // element.
    tile.Visual.TileSmall = narrow;
    tile.Visual.TileLarge = wide;
    EXPECT_EQ(XmlText(*tile.GetXml()),
              "<tile><visual branding=\"name\"><binding template=\"TileSmall\">"
              "<text hint-style=\"base\">In &lt;Charging&gt; Scheduler</text><image src=\"Assets/Square71x71Logo.png\"/>"
              "</binding><binding template=\"TileLarge\"><text hint-style=\"base\" hint-wrap=\"true\">"
              "In &lt;Charging&gt; Scheduler</text></binding></visual></tile>");
}

} // namespace
} // namespace Platform::Notifications
