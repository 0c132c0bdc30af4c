/*
 * Feeds notification texts to the battery and panel events and checks who is called, with what
 * data, and which start and stop commands go out. Most tests call WmiNotificationHandler directly;
 * the handlers have run when it returns, so plain locals can collect the results. One test lets
 * the scripted start command deliver the texts instead, and then has to wait for the handler. A
 * test that expects a delivery registers its handler first.
 */
#include "Norvik.Zodado.Client/krel/BatteryEvent.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanelEvent.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"
#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events {
namespace {

using ::Platform::Rpc::CommandScript;
using Testing::kSysInfo;

std::string PanelDocument(const char* state, int visibility, const char* control)
{
    // Tests compare this as a whole string, so element names, order and namespaces must match the
    // converter's output exactly. Output resets the default namespace to none.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><PrivacyPaneEventOutput )"
                       R"(xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data><State>)") +
           state + "</State><Visibility>" + std::to_string(visibility) + "</Visibility><Control>" + control +
           "</Control></Data></Output></PrivacyPaneEventOutput>";
}

class KrelEventTests : public Testing::KrelScriptedTest {
protected:
    void SetUp() override
    {
        KrelScriptedTest::SetUp();
        // The service answers every start and stop at once.
        Answer(4, std::nullopt, R"({"result":0})");
        Answer(8, std::nullopt, R"({"result":0})");
    }

    std::size_t Count(std::uint32_t command) { return Sent(command).size(); }
};

TEST_F(KrelEventTests, SecondRegisterAddsNothingAndStartsNoSecondListening)
{
    std::vector<std::string> seen;
    auto handler = std::make_shared<PrivacyPanelEvent::Handler>([&](auto&, auto& args) { seen.push_back(args.Data); });
    auto other = std::make_shared<PrivacyPanelEvent::Handler>([&](auto&, auto&) { seen.push_back("other"); });
    {
        PrivacyPanelEvent panel;
        EXPECT_TRUE(panel.Register(handler));
        // The registration belongs to the event, not to the handler: while it stands, a different
        // handler is refused as well and is not called.
        EXPECT_FALSE(panel.Register(other));
        // 254 is 0x0000FE: the low byte 0xFE reads as On, the next byte gives visibility 0 and the
        // third, also 0, gives None.
        panel.WmiNotificationHandler(R"({"eventId":20,"eventData":254})");
        EXPECT_EQ(seen, std::vector<std::string>{PanelDocument("On", 0, "None")});
    }
    // Read after the event is gone, so the count covers its whole life.
    EXPECT_EQ(Count(4), 1u);
    EXPECT_EQ(Sent(4).front(), R"({"filterEvent":20})");
}

TEST_F(KrelEventTests, UnRegisterOfAnUnregisteredEventSendsNoStop)
{
    auto handler = std::make_shared<BatteryEvent::Handler>([](auto&, auto&) {});
    {
        BatteryEvent battery;
        EXPECT_FALSE(battery.UnRegister(handler));
    }
    EXPECT_EQ(Count(8), 0u);
    EXPECT_EQ(Count(4), 0u);
}

TEST_F(KrelEventTests, UnRegisterRemovesTheHandlerAndStopsTheListening)
{
    int calls = 0;
    auto handler = std::make_shared<BatteryEvent::Handler>([&](auto&, auto&) { ++calls; });
    {
        BatteryEvent battery;
        ASSERT_TRUE(battery.Register(handler));
        battery.WmiNotificationHandler(R"({"eventId":24,"eventData":3})");
        EXPECT_TRUE(battery.UnRegister(handler));
        // The first call already cleared the registration, so this one fails and sends nothing; a
        // single command 8 is expected below.
        EXPECT_FALSE(battery.UnRegister(handler));
        battery.WmiNotificationHandler(R"({"eventId":24,"eventData":3})"); // a late notification reaches nobody
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Sent(8), std::vector<std::string>{R"({"filterEvent":24})"});
}

TEST_F(KrelEventTests, NotificationsAreFilteredByEventId)
{
    std::vector<std::string> documents;
    std::vector<std::int32_t> batteryData;
    auto onPanel = std::make_shared<PrivacyPanelEvent::Handler>([&](auto&, auto& a) { documents.push_back(a.Data); });
    auto onBattery = std::make_shared<BatteryEvent::Handler>([&](auto&, auto& a) { batteryData.push_back(a.Data); });
    PrivacyPanelEvent panel;
    BatteryEvent battery;
    ASSERT_TRUE(panel.Register(onPanel));
    ASSERT_TRUE(battery.Register(onBattery));

    // Both events see every text and pick by id. State byte 5 is no known state, yet it still
    // reaches the subscriber, as Invalid. Apart from the battery's 3, the texts after that one
    // lack the id or the data, have data of the wrong type or are no JSON; they must be dropped
    // without an exception.
    const char* texts[] = {
        R"({"eventId":20,"eventData":16712190})",   // FE 01 FF
        R"({"eventId":"20","eventData":16646654})", // FE 01 FE, id as text
        R"({"eventId":20,"eventData":5})",
        R"({"eventId":24,"eventData":3})",
        R"({"eventId":20})",
        R"({"eventId":24,"eventData":"x"})",
        "not json",
        "{}",
        R"({"eventData":3})",
    };
    for (const char* text : texts) {
        panel.WmiNotificationHandler(text);
        battery.WmiNotificationHandler(text);
    }
    EXPECT_EQ(documents, (std::vector<std::string>{PanelDocument("On", 1, "Invoke"), PanelDocument("On", 1, "None"),
                                                    PanelDocument("Invalid", 0, "None")}));
    EXPECT_EQ(batteryData, std::vector<std::int32_t>{3});
}

TEST_F(KrelEventTests, NotificationsNestedTooDeeplyReachNobody)
{
    int calls = 0;
    auto onPanel = std::make_shared<PrivacyPanelEvent::Handler>([&](auto&, auto&) { ++calls; });
    auto onBattery = std::make_shared<BatteryEvent::Handler>([&](auto&, auto&) { ++calls; });
    PrivacyPanelEvent panel;
    BatteryEvent battery;
    ASSERT_TRUE(panel.Register(onPanel));
    ASSERT_TRUE(battery.Register(onBattery));
    const std::string deep = ::Platform::Testing::NestedJsonArrays(::Platform::Testing::kStackBreakingJsonNesting);
    // The third text carries a usable eventData and has its depth in the unrelated member x. It
    // must be dropped too: the depth rules out the whole text, not just the field that holds it.
    for (const std::string& text : {R"({"eventId":20,"eventData":)" + deep + "}",
                                    R"({"eventId":24,"eventData":)" + deep + "}",
                                    R"({"eventId":24,"eventData":3,"x":)" + deep + "}"}) {
        panel.WmiNotificationHandler(text);
        battery.WmiNotificationHandler(text);
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(KrelEventTests, FailingSubscriberDoesNotStopTheOthers)
{
    int later = 0;
    auto failing = std::make_shared<BatteryEvent::Handler>([](auto&, auto&) { throw std::runtime_error("boom"); });
    auto counting = std::make_shared<BatteryEvent::Handler>([&](auto&, auto& args) { later += args.Data; });
    BatteryEvent battery;
    ASSERT_TRUE(battery.Register(failing));
    // UnRegister with a handler that was not added still returns true and clears the registration,
    // but removes nothing. That is why the next Register succeeds and two subscribers end up on
    // one event.
    ASSERT_TRUE(battery.UnRegister(counting)); // never added: the registered one stays
    ASSERT_TRUE(battery.Register(counting));   // and the new one stands beside it
    // The throw must neither leave this call nor cost the second subscriber its 3.
    EXPECT_NO_THROW(battery.WmiNotificationHandler(R"({"eventId":24,"eventData":3})"));
    EXPECT_EQ(later, 3);
}

TEST_F(KrelEventTests, SubscribersAreHeldWeakly)
{
    int calls = 0;
    auto handler = std::make_shared<BatteryEvent::Handler>([&](auto&, auto&) { ++calls; });
    BatteryEvent battery;
    ASSERT_TRUE(battery.Register(handler));
    // The event holds no owning reference, so a subscriber must keep its shared_ptr for as long as
    // it wants calls. Letting go without UnRegister simply ends the delivery.
    handler.reset(); // the subscriber is gone
    battery.WmiNotificationHandler(R"({"eventId":24,"eventData":3})");
    EXPECT_EQ(calls, 0);
}

TEST_F(KrelEventTests, ListeningTextsReachTheSubscriberThroughTheService)
{
    Script().ScriptCommand(std::string(kSysInfo), "WMIService", 4, std::nullopt,
                           CommandScript::Reply(R"({"result":0})")
                               .WithProgress({R"({"eventId":24,"eventData":7})", R"({"eventId":20,"eventData":1})"}));
    // Declared ahead of the battery, so it is destroyed after it and outlives the listening that
    // fills it.
    std::promise<std::int32_t> received;
    auto handler = std::make_shared<BatteryEvent::Handler>([&](auto&, auto& args) { received.set_value(args.Data); });
    BatteryEvent battery;
    ASSERT_TRUE(battery.Register(handler));
    // Blocks until the handler has run. Of the two progress texts the one with id 20 is filtered
    // out, which leaves 7.
    EXPECT_EQ(received.get_future().get(), 7);
}

TEST(PrivacyPanelEventDocument, BytesOfTheEventData)
{
    PrivacyPanelEvent panel;
    std::string text = "kept";
    // Bytes are taken low first: 0xFE is the state On, 0x01 the visibility and 0xFF the control
    // Invoke.
    ASSERT_TRUE(panel.ConvertEventDataToXml(0xFF01FEu, text));
    EXPECT_EQ(text, PanelDocument("On", 1, "Invoke"));
    // Just the low three bytes count: 0xFB gives FSVDisabled, 0xFF visibility 255 and 0xFE None.
    // The bits set in the top bytes change nothing.
    ASSERT_TRUE(panel.ConvertEventDataToXml(0xFFFF'0000'00FE'FFFBull, text));
    EXPECT_EQ(text, PanelDocument("FSVDisabled", 255, "None"));
    // State byte 0 has a name of its own, None, and is not treated as Invalid.
    ASSERT_TRUE(panel.ConvertEventDataToXml(0, text));
    EXPECT_EQ(text, PanelDocument("None", 0, "None"));
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events
