/*
 * Drives the privacy panel commands against scripted service answers and checks both the caller's
 * result and the request that went out. Tests script an answer, call the panel, then look up
 * recorded requests by number: 16 for the support query, 2 for BIOS commands. Codes mean different
 * things in each direction: 250 reads as "Unsupported" but is what the word RESERVED writes. The
 * panel reports failure by returning false.
 */
#include "Norvik.Zodado.Client/krel/PrivacyPanel.h"
#include "Norvik.Zodado.Client/tests/KrelTestSupport.h"
#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {
namespace {

using Testing::BiosWmiReply;
using Testing::BiosWmiRequest;
using Testing::Bytes;
using Testing::ResultReply;

// The data is pasted in as raw markup without escaping, so a caller can pass elements, unknown
// ones or very deep nesting.
std::string StateRequest(const std::string& data)
{
    return "<SetPrivacyPanelStateInput xmlns=\"schemas-norvik-com.krel\"><Input><Data>" + data +
           "</Data></Input></SetPrivacyPanelStateInput>";
}

class PrivacyPanelTests : public Testing::KrelScriptedTest {
protected:
    PrivacyPanel panel;
};

TEST_F(PrivacyPanelTests, SupportNeedsTheFirstCodeAtAnEvenPositionBeforeTheLastThree)
{
    struct Case {
        const char* featureByte;
        bool supported;
    };
    const Case cases[] = {
        {"abj4defgh", true},      // position 2 of nine
        {"aj4bcdefg", false},     // odd position
        {"abcdefj4x", false},     // position 6 of nine reaches into the last three
        {"abcdj4fgh", true},      // position 4 of nine
        {"aj4dj4ghijkl", false},  // only the first occurrence counts
        {"abcdefgh", false},
    };
    for (const auto& c : cases) {
        Answer(16, std::nullopt, ResultReply(c.featureByte));
        // Starts at the opposite of the expected value, so a call that never writes its output
        // fails the check.
        bool supported = !c.supported;
        EXPECT_TRUE(panel.GetSupported(supported)) << c.featureByte;
        EXPECT_EQ(supported, c.supported) << c.featureByte;
    }
    EXPECT_EQ(Sent(16).front(), R"({"property":"Value","wmiClass":"NorvikBIOS_BIOSString",)"
                                R"("filter":"Name=\"Feature Byte\"","wmiNamespace":"ROOT\\Norvik\\Kelmivo"})");
    // A failing status also sets the output to false, whereas GetState leaves its text alone on
    // failure.
    AnswerStatus(16, 0x20000002);
    bool supported = true;
    EXPECT_FALSE(panel.GetSupported(supported));
    EXPECT_FALSE(supported);
}

TEST_F(PrivacyPanelTests, StateDocumentNamesTheReadingTable)
{
    std::string text;
    // Byte 0 is the state and byte 1 the visibility, so 254, 3 becomes On and 3.
    AnswerBiosWmi(0, Bytes{254, 3, 0, 0});
    ASSERT_TRUE(panel.GetState(text));
    EXPECT_EQ(text, R"(<?xml version="1.0" encoding="UTF-8"?><GetPrivacyPanelStateOutput )"
                    R"(xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data><State>On</State>)"
                    "<Visibility>3</Visibility></Data></Output></GetPrivacyPanelStateOutput>");
    EXPECT_EQ(Sent(2).front(), BiosWmiRequest(1, 62, 0, std::nullopt, 4));

    AnswerBiosWmi(0, Bytes{0, 0});
    ASSERT_TRUE(panel.GetState(text));
    EXPECT_NE(text.find("<State>Invalid</State><Visibility>0</Visibility>"), std::string::npos);

    // One byte cannot fill both fields, and code 1 fails even with complete data. Neither call may
    // touch the text.
    text = "kept";
    AnswerBiosWmi(0, Bytes{254});
    EXPECT_FALSE(panel.GetState(text));
    AnswerBiosWmi(1, Bytes{254, 3});
    EXPECT_FALSE(panel.GetState(text));
    EXPECT_EQ(text, "kept");

    EXPECT_EQ(panel.ConvertPrivacyPanelStateToString(250), "Unsupported");
    EXPECT_EQ(panel.ConvertPrivacyPanelStateToString(251), "Reserved");
    EXPECT_EQ(panel.ConvertPrivacyPanelStateToString(253), "Reserved");
    EXPECT_EQ(panel.ConvertPrivacyPanelStateToString(0), "Invalid");
    EXPECT_EQ(panel.ConvertPrivacyPanelStateToString(249), "Invalid");
}

TEST_F(PrivacyPanelTests, SetStateSendsTheWordsOfTheWritingTable)
{
    AnswerBiosWmi(0);
    struct Case {
        std::string data;
        Bytes sent;
    };
    // Words match without regard to case or outer blanks. State fills byte 0 and Adjustment byte
    // 1, so FsvEnabled with increase gives 252, 255. A request with only an Adjustment is accepted
    // and leaves byte 0 at 0.
    const Case cases[] = {
        {"<State>  on </State>", {254, 0, 0, 0}},
        {"<State>FsvEnabled</State><Adjustment>increase</Adjustment>", {252, 255, 0, 0}},
        {"<state>RESERVED</state>", {250, 0, 0, 0}},
        {"<Adjustment>DECREASE</Adjustment>", {0, 254, 0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(panel.SetState(StateRequest(c.data))) << c.data;
        EXPECT_EQ(Sent(2).back(), BiosWmiRequest(2, 62, 4, c.sent, 0)) << c.data;
    }
}

TEST_F(PrivacyPanelTests, RequestsWithoutAStateSendNothing)
{
    // A success answer is ready, so a request that slipped through would return true and be
    // noticed.
    AnswerBiosWmi(0);
    // An unknown State refuses the whole request even beside a valid Adjustment, and the deeply
    // nested document must be refused without exhausting the stack.
    const std::string refused[] = {
        StateRequest("<Adjustment>INCREASE</Adjustment><State>sideways</State>"),
        StateRequest("<Other>ON</Other>"),
        "<SetPrivacyPanelStateInput><Data><State>ON</State></Data></SetPrivacyPanelStateInput>",
        "<not xml",
        "",
        StateRequest(Platform::Testing::NestedXmlElements(Platform::Testing::kStackBreakingXmlNesting, "State")),
    };
    for (const auto& document : refused) {
        EXPECT_FALSE(panel.SetState(document)) << document;
    }
    EXPECT_TRUE(Sent(2).empty());

    AnswerBiosWmi(1);
    EXPECT_FALSE(panel.SetState(StateRequest("<State>OFF</State>")));

    // The nines make untouched bytes visible: MAX writes 253, and the absent Adjustment still
    // writes 0 to byte 1.
    Bytes buffer{9, 9, 9, 9};
    std::int32_t state = 7;
    EXPECT_FALSE(panel.ConvertPrivacyPanelStateToInt("maybe", state));
    EXPECT_EQ(state, 7);
    Bytes wrongSize(5, 0);
    EXPECT_FALSE(panel.ConvertPrivacyPanelStateXmlToDataArray(StateRequest("<State>ON</State>"), wrongSize));
    ASSERT_TRUE(panel.ConvertPrivacyPanelStateXmlToDataArray(StateRequest("<State>MAX</State>"), buffer));
    EXPECT_EQ(buffer, (Bytes{253, 0, 9, 9})); // bytes 2 and 3 untouched
}

// A lost connection comes back as false from all three calls instead of an exception.
TEST_F(PrivacyPanelTests, UnreachableServiceAnswersFalse)
{
    MakeServiceUnreachable();
    bool supported = true;
    std::string text = "kept";
    EXPECT_FALSE(panel.GetSupported(supported));
    EXPECT_FALSE(panel.GetState(text));
    EXPECT_FALSE(panel.SetState(StateRequest("<State>ON</State>")));
    EXPECT_EQ(text, "kept");
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
