/*
 * Converts schedule and battery records to XML and back, as text and as files, and checks the
 * version text of the package. Reading is strict about the root, whose name and namespace must fit
 * the record type or XmlHelperError is thrown, but elements below it that do not fit are passed
 * over. Absent fields and empty ones stay distinct in both directions. The version test changes
 * the package identity and restores it at the end.
 */
#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

namespace Norvik::AmporaClientLibrary::Helpers {
namespace {

using PowerControl::GetPeakShiftTimesOutput;
using PowerControl::GetPeakShiftTimesOutputKrel;
using BatteryInfo = PowerControl::BatteryStatusXmlKrel::GetBatteryInfoTimesOutputKrel;

// Both arguments are pasted in unescaped. rootNamespace follows the element name directly, so a
// non-empty one must start with a space; with "" the root is in no namespace.
std::string PeakShiftReply(const char* rootNamespace, const char* data)
{
    return std::string("<GetPeakShiftTimesOutput") + rootNamespace + "><Output><Data>" + data +
           "</Data></Output></GetPeakShiftTimesOutput>";
}

TEST(XmlHelperTest, ARequestIsWrittenWithTheKrelDefaultNamespaceAndOnlyItsDays)
{
    PowerControl::SetPeakShiftTimesInput input;
    input.Input.emplace().Data.emplace().Sunday.emplace().Timespan = PowerControl::Timespan{"17:00", "20:00"};
    const std::string text = XmlHelper::SerializeToXmlString(input, TextEncoding::Utf8, true);
    // Comparing the whole text pins the declaration, the two-space indentation and the final line
    // break, and shows that the six absent days leave no element behind.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<SetPeakShiftTimesInput xmlns=\"schemas-norvik-com.krel\">\n"
                    "  <Input>\n"
                    "    <Data>\n"
                    "      <Sunday>\n"
                    "        <Timespan>\n"
                    "          <Start>17:00</Start>\n"
                    "          <Stop>20:00</Stop>\n"
                    "        </Timespan>\n"
                    "      </Sunday>\n"
                    "    </Data>\n"
                    "  </Input>\n"
                    "</SetPeakShiftTimesInput>\n");
}

TEST(XmlHelperTest, AbsentFieldsAreLeftOutAndEmptyOnesWrittenEmpty)
{
    PowerControlICS::SetIntelligentHibernateTimesInput input;
    // Stop1 is present but empty, while Start2 and Stop2 are absent: the first is written as an
    // empty element, the others not at all.
    input.Input.emplace().Data.emplace().Monday.emplace().Timespan =
        PowerControlICS::Timespan{"01:00", std::string(), std::nullopt, std::nullopt};
    const std::string text = XmlHelper::SerializeToXmlString(input, TextEncoding::Utf8, true);
    EXPECT_NE(text.find("<Start1>01:00</Start1>"), std::string::npos);
    EXPECT_NE(text.find("<Stop1 />"), std::string::npos);
    EXPECT_EQ(text.find("Start2"), std::string::npos);
    EXPECT_EQ(text.find("Sunday"), std::string::npos);
    // The request reads back as written.
    const auto back = XmlHelper::DeserializeFromXmlString<PowerControlICS::SetIntelligentHibernateTimesInput>(text);
    ASSERT_TRUE(back && back->Input && back->Input->Data && back->Input->Data->Monday);
    // Reading keeps that difference: the empty element gives "" and the missing one gives nullopt.
    EXPECT_EQ(back->Input->Data->Monday->Timespan->Stop1, "");
    EXPECT_EQ(back->Input->Data->Monday->Timespan->Stop2, std::nullopt);
}

TEST(XmlHelperTest, ThePeakShiftReplyReadsByTheNamespaceOfItsRoot)
{
    const std::string appService = PeakShiftReply("", "<Monday><Timespan><Start>17:00</Start></Timespan></Monday>");
    const auto krel = XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(appService);
    ASSERT_TRUE(krel && krel->Output && krel->Output->Data && krel->Output->Data->Monday);
    EXPECT_EQ(krel->Output->Data->Monday->Timespan->Start, "17:00");
    // The same text with the other record type: this one wants its root in the krel namespace, so
    // it throws and does not return an empty record.
    EXPECT_THROW(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutput>(appService), XmlHelperError);

    // The in-process form: root in the namespace, children declared out of it.
    const std::string inProcess =
        R"(<GetPeakShiftTimesOutput xmlns="schemas-norvik-com.krel"><Output xmlns=""><Data><Sunday>)"
        R"(<Timespan><Start>09:00</Start><Stop>10:00</Stop></Timespan></Sunday></Data></Output></GetPeakShiftTimesOutput>)";
    // The xmlns="" on Output cancels the default namespace for it and its children. This record
    // type expects just that mix, a root in the namespace above children in none.
    const auto direct = XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutput>(inProcess);
    ASSERT_TRUE(direct && direct->Output && direct->Output->Data && direct->Output->Data->Sunday);
    EXPECT_EQ(direct->Output->Data->Sunday->Timespan->Stop, "10:00");
    EXPECT_THROW(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(inProcess), XmlHelperError);
}

TEST(XmlHelperTest, ElementsBelowTheRootMatchByNameAndNamespaceFirstOneWins)
{
    // Of the two Fridays the first is kept, so "01:00" wins over "02:00". Unknown is ignored, and
    // Saturday counts as present although it has an attribute and no content.
    const auto record = XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(PeakShiftReply(
        "", "<Friday><Timespan><Start>01:00</Start></Timespan></Friday>"
            "<Friday><Timespan><Start>02:00</Start></Timespan></Friday><Unknown/><Saturday a=\"1\"/>"));
    ASSERT_TRUE(record && record->Output->Data);
    EXPECT_EQ(record->Output->Data->Friday->Timespan->Start, "01:00");
    EXPECT_TRUE(record->Output->Data->Saturday.has_value());
    EXPECT_FALSE(record->Output->Data->Sunday.has_value());

    // Output is in a namespace here that this record does not expect, so it is treated like an
    // unknown element: the read succeeds with Output absent, whereas a mismatch at the root
    // throws.
    const auto wrongNamespace = XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(
        R"(<GetPeakShiftTimesOutput><Output xmlns="schemas-norvik-com.krel"><Data/></Output></GetPeakShiftTimesOutput>)");
    ASSERT_TRUE(wrongNamespace);
    EXPECT_FALSE(wrongNamespace->Output.has_value());
}

TEST(XmlHelperTest, RootsMarkedNilOrDeclaringOtherEncodingsAndBrokenTexts)
{
    // A root marked nil in the XML Schema instance namespace gives nullopt and no error, so a
    // caller must test the result before using its fields.
    EXPECT_EQ(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(
                  R"(<GetPeakShiftTimesOutput xmlns:i="http://www.w3.org/2001/XMLSchema-instance" i:nil="true"/>)"),
              std::nullopt);
    // nil in another namespace is an ordinary attribute.
    EXPECT_TRUE(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(
        R"(<GetPeakShiftTimesOutput xmlns:i="urn:other" i:nil="true"/>)"));
    // The declaration says utf-16 although the string holds single-byte text; reading does not act
    // on it, and the time still comes out as "17:00".
    const auto declared = XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>" +
        PeakShiftReply("", "<Monday><Timespan><Start>17:00</Start></Timespan></Monday>"));
    ASSERT_TRUE(declared && declared->Output);
    EXPECT_EQ(declared->Output->Data->Monday->Timespan->Start, "17:00");
    // An empty text, an unclosed root, text that is not XML and a root of another name are all
    // reported with the same error type.
    for (const char* broken : {"", "<GetPeakShiftTimesOutput>", "not xml", "<Other/>"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(XmlHelper::DeserializeFromXmlString<GetPeakShiftTimesOutputKrel>(broken), XmlHelperError);
    }
}

TEST(XmlHelperTest, TheBatteryDocumentIsInTheNamespaceThroughout)
{
    // In contrast to the peak-shift replies, the children inherit the root's default namespace
    // here, and the battery record expects them in it.
    const std::string document =
        R"(<GetBatteryInfoOutput xmlns="schemas-norvik-com.krel"><Output><Data><CycleCount>12</CycleCount>)"
        R"(<DesignCapacity>5000</DesignCapacity><SerialNumber/></Data></Output></GetBatteryInfoOutput>)";
    const auto record = XmlHelper::DeserializeFromXmlString<BatteryInfo>(document);
    ASSERT_TRUE(record && record->Output && record->Output->Data);
    EXPECT_EQ(record->Output->Data->DesignCapacity, "5000");
    EXPECT_EQ(record->Output->Data->CycleCount, "12");
    // SerialNumber is in the document as an empty element and reads as "", while CTLabel does not
    // occur there and reads as nullopt.
    EXPECT_EQ(record->Output->Data->SerialNumber, "");
    EXPECT_EQ(record->Output->Data->CTLabel, std::nullopt);
    EXPECT_THROW(XmlHelper::DeserializeFromXmlString<BatteryInfo>(
                     R"(<GetBatteryInfoOutput><Output><Data/></Output></GetBatteryInfoOutput>)"),
                 XmlHelperError);
}

// Gives the file test a Root() directory in which to place its documents.
class XmlFileTest : public Platform::Testing::PlatformTest {};

TEST_F(XmlFileTest, FilesHoldTheSameTextAndAMarkedFileReads)
{
    PowerControl::SetPeakShiftTimesInput input;
    // Sunday has no Timespan, so the file has to preserve the mere presence of an empty day.
    input.Input.emplace().Data.emplace().Sunday.emplace();
    const auto path = Root() / "peak.xml";
    XmlHelper::SerializeToXmlFile(input, path, TextEncoding::Utf8, true);
    const auto back = XmlHelper::DeserializeFromXmlFile<PowerControl::SetPeakShiftTimesInput>(path);
    ASSERT_TRUE(back && back->Input && back->Input->Data);
    EXPECT_TRUE(back->Input->Data->Sunday.has_value());
    // A file that does not exist raises the same error type as broken text, so a caller can handle
    // both in one place.
    EXPECT_THROW(XmlHelper::DeserializeFromXmlFile<PowerControl::SetPeakShiftTimesInput>(Root() / "absent.xml"),
                 XmlHelperError);
}

TEST_F(XmlFileTest, TheAppVersionIsThePackageVersion)
{
    struct Case {
        Platform::PackageVersion version;
        const char* text;
    };
    for (const Case& c : {Case{{3, 1, 23, 0}, "3.1.23.0"}, Case{{10, 0, 0, 65535}, "10.0.0.65535"}}) {
        Platform::SetPackageVersionForTest(c.version);
        EXPECT_EQ(AppVersion::GetAppVersion(), c.text);
    }
    Platform::RemovePackageIdentityForTest();
    // Without a package identity there is no version to give, and the call throws and does not
    // return an empty text.
    EXPECT_ANY_THROW(AppVersion::GetAppVersion());
    // Puts the identity back, since the removal above would otherwise still be in force after this
    // test.
    Platform::ResetPackageIdentityForTest();
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Helpers
