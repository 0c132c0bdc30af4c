/*
 * Calls the value converters of the schedule and battery pages directly, forwards and backwards,
 * and compares the bound values or error codes they give. Two things outside the converters steer
 * the results: the string table that the fixture writes into a temporary package, and the current
 * culture, which some tests switch midway. Expectations after a switch hold only for the new
 * culture, so the statements in those tests cannot be reordered freely.
 */
#include "Norvik.AmporaClient/Helpers/ComboBoxAmPmConverter.h"
#include "Norvik.AmporaClient/Helpers/ComboBoxCollectionAmPmConverter.h"
#include "Norvik.AmporaClient/Helpers/ComboBoxPercentageConverter.h"
#include "Norvik.AmporaClient/Helpers/DisplayNumberConvertor.h"
#include "Norvik.AmporaClient/Helpers/DisplayTextConvertor.h"
#include "Norvik.AmporaClient/Helpers/HoursTextLocalisationConverter.h"
#include "Norvik.AmporaClient/Helpers/InverseConverter.h"
#include "Norvik.AmporaClient/Helpers/TimeConvertor.h"
#include "Norvik.AmporaClient/Helpers/ValidationMessagesConverter.h"
#include "Norvik.AmporaClient/Helpers/VisibilityConvertor.h"
#include "Norvik.AmporaClient/Helpers/WeekLocalisationConverter.h"
#include "Norvik.AmporaClientLibrary/ViewModel/SetBatteryScheduleViewModel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Culture.h"
#include "Platform/winrt/HResultError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Norvik::AmporaClient::Helpers {
namespace {

using Platform::Xaml::BoundValue;
using namespace std::chrono_literals;

// The empty bound value. It serves both as a missing input or parameter and as the expected "no
// result".
const BoundValue kNone{};

BoundValue Text(const char* text) { return BoundValue{std::string(text)}; }

// Turns a thrown HResultError into its code, and gives S_OK when nothing was thrown. Exceptions of
// other types pass through and fail the test.
HRESULT CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Platform::HResultError& error) {
        return error.Code();
    }
    return S_OK;
}

// A package whose strings hold some of the converters' keys, one of them empty.
class ScheduleConverterTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        const auto folder = Root() / "appx" / "Strings" / "en-US";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any converter looks up a string.
        std::ofstream(folder / "Resources.resw")
            << R"(<root><data name="txtMissingStartTime"><value>Start fehlt</value></data>)"
               R"(<data name="txtMissingEndTime"><value></value></data>)"
               R"(<data name="txt_PeakShift_SunTile"><value>So</value></data>)"
               R"(<data name="txt_PeakShift_MonTile"><value>Mo</value></data>)"
               R"(<data name="txt_Total_hrs"><value></value></data></root>)";
        ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
    }
    // The variable belongs to the whole process, so it is removed before another test can read a
    // package folder that is not its own.
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }
};

TEST_F(ScheduleConverterTest, PercentagesBecomeListTextsAndBackWithTheMarkInHebrew)
{
    const ComboBoxPercentageConverter converter;
    EXPECT_EQ(converter.Convert(20.0, "SelectedItem", kNone, ""), Text("20 %"));
    EXPECT_EQ(converter.ConvertBack(Text("20 %"), "SelectedItem", kNone, ""), BoundValue{20.0});
    EXPECT_EQ(converter.Convert(kNone, "SelectedItem", kNone, ""), kNone);
    EXPECT_EQ(converter.ConvertBack(kNone, "SelectedItem", kNone, ""), kNone);
    // Outside Hebrew, text without a number gives 0; under Hebrew, below, the same lack is an
    // error.
    EXPECT_EQ(ComboBoxPercentageConverter::ConvertBackText("abc %"), 0);

    ASSERT_TRUE(Platform::SetCurrentCulture("he"));
    // U+200E, the invisible left-to-right mark, sits between the digits and the space, so the text
    // differs from "20 %" although it looks alike.
    EXPECT_EQ(converter.Convert(20.0, "SelectedItem", kNone, ""), Text("20\u200E %"));
    EXPECT_EQ(converter.ConvertBack(Text("20\u200E %"), "SelectedItem", kNone, ""), BoundValue{20.0});
    // Digits alone count there; none at all, or more than a 16-bit number holds, fail.
    EXPECT_EQ(ComboBoxPercentageConverter::ConvertBackText("\u200E9\u200E5 %"), 95);
    EXPECT_EQ(CodeOf([] { (void)ComboBoxPercentageConverter::ConvertBackText("\u200E %"); }),
              MakeHResult(0x80131537u));
    // 40000 would fit an unsigned 16-bit number; it fails because the limit is the signed one,
    // 32767. The code differs from the one for missing digits.
    EXPECT_EQ(CodeOf([] { (void)ComboBoxPercentageConverter::ConvertBackText("40000 %"); }),
              MakeHResult(0x80131516u));
}

TEST_F(ScheduleConverterTest, TheLibrarysTimesGetLocalDesignatorsAndEachPicksItselfBack)
{
    // Half-hour steps over one day give 48 entries. Entry 35 is 35 x 30 = 1050 minutes after
    // midnight, which is 17:30.
    const auto times = AmporaClientLibrary::ViewModel::SetBatteryScheduleViewModel::AddTimesCollection();
    ASSERT_EQ(times->Size(), 48u);
    // Both converters need the same pair of designators, because the picker has to recognise the
    // texts that the collection produced.
    const ComboBoxCollectionAmPmConverter collection("vorm.", "nachm.");
    const ComboBoxAmPmConverter picker("vorm.", "nachm.");
    auto items = collection.ConvertItems(Platform::Xaml::ToBound(times));
    ASSERT_EQ(items->Size(), 48u);
    EXPECT_EQ(items->GetAt(0), "12:00 vorm.");
    EXPECT_EQ(items->GetAt(1), "12:30 vorm.");
    EXPECT_EQ(items->GetAt(35), "5:30 nachm.");
    EXPECT_EQ(times->GetAt(35), "5:30 PM") << "the source list is left alone";
    // Sends each text to its number and back. Two entries sharing one number, or a noon and
    // midnight mix-up, would return a different text for at least one of them.
    for (const auto& item : *items) {
        const BoundValue number = picker.ConvertBack(BoundValue{item}, "SelectedItem", kNone, "");
        EXPECT_EQ(picker.Convert(number, "SelectedItem", kNone, ""), BoundValue{item}) << item;
    }
    // Half past midnight is 0.3 and not 0.5: the minutes follow the point as written, with the
    // hour counted as 0.
    EXPECT_EQ(picker.ConvertBack(Text("12:30 vorm."), "SelectedItem", kNone, ""), BoundValue{0.3});
    // A negative number means nothing is selected, so no text comes back.
    EXPECT_EQ(picker.Convert(-1.0, "SelectedItem", kNone, ""), kNone);
    // Not a list: an empty list, never none; each call a new list.
    auto empty = collection.ConvertItems(Text("12:00 AM"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0u);
    // Compares the list pointers, not their contents: a second call must not hand out the first
    // call's list.
    EXPECT_NE(collection.ConvertItems(Platform::Xaml::ToBound(times)), items);
    EXPECT_EQ(CodeOf([&] { (void)collection.ConvertBack(kNone, "", kNone, ""); }), E_NOTIMPL);
}

TEST_F(ScheduleConverterTest, TextsComeFromResourcesWithTheirFallbacks)
{
    struct Case {
        const char* value;
        const char* expected;
    };
    // The first message has a resource. The second has an empty one and the third has none, so
    // both fall back to the English text. The last differs only in its first letter's case, is not
    // recognised and becomes empty.
    const Case messages[] = {{"Start time missing", "Start fehlt"},
                             {"End time missing", "End time missing"},
                             {"End time must be after start time", "End time must be after start time"},
                             {"", ""},
                             {"end time missing", ""}};
    const ValidationMessagesConverter validation;
    for (const auto& c : messages)
        EXPECT_EQ(validation.Convert(Text(c.value), "Text", kNone, ""), Text(c.expected)) << c.value;
    // The fixture's string for the hours is empty, so the built-in "hrs" appears, whatever the
    // input text was.
    EXPECT_EQ(HoursTextLocalisationConverter().Convert(Text("x"), "Text", kNone, ""), Text("hrs"));

    const WeekLocalisationConverter week;
    EXPECT_EQ(week.Convert(Text("Monday"), "Text", kNone, ""), Text("Mo"));
    // Day names are matched with their case, and an unknown one gives empty text.
    EXPECT_EQ(week.Convert(Text("monday"), "Text", kNone, ""), Text(""));

    const DisplayTextConvertor tiles;
    EXPECT_EQ(tiles.Convert(Text("Sunday"), "Text", kNone, ""), Text("So"));
    // Friday is a known day without a string in this package, hence empty text. "Mo" below is not
    // a day name at all, and this converter throws for it where the week converter answers empty.
    EXPECT_EQ(tiles.Convert(Text("Friday"), "Text", kNone, ""), Text(""));
    EXPECT_EQ(tiles.Convert(kNone, "Text", kNone, ""), kNone);
    EXPECT_THROW((void)tiles.Convert(Text("Mo"), "Text", kNone, ""), std::out_of_range);
    // Converting back gives no value here, while the three converters in the loop below report
    // E_NOTIMPL.
    EXPECT_EQ(tiles.ConvertBack(Text("So"), "Text", kNone, ""), kNone);

    const HoursTextLocalisationConverter hours;
    for (const auto* converter :
         std::initializer_list<const Platform::Xaml::IValueConverter*>{&validation, &week, &hours})
        EXPECT_EQ(CodeOf([&] { (void)converter->ConvertBack(Text("x"), "", kNone, ""); }), E_NOTIMPL);
}

TEST_F(ScheduleConverterTest, SwitchesInvertAndBecomeVisibilityByTheParameter)
{
    const InverseConverter inverse;
    EXPECT_EQ(inverse.Convert(true, "IsEnabled", kNone, ""), BoundValue{false});
    EXPECT_EQ(inverse.Convert(false, "IsEnabled", kNone, ""), BoundValue{true});
    // Only a real boolean is accepted; the text "True" is not parsed.
    EXPECT_EQ(CodeOf([&] { (void)inverse.Convert(Text("True"), "IsEnabled", kNone, ""); }), E_NOINTERFACE);
    EXPECT_EQ(CodeOf([&] { (void)inverse.ConvertBack(true, "IsEnabled", kNone, ""); }), E_NOTIMPL);

    const VisibilityConvertor visibility;
    struct Case {
        bool value;
        const char* parameter;
        const char* expected;
    };
    // The parameter decides the direction: with "Inverted", true collapses the element and false
    // shows it.
    const Case cases[] = {{true, "Normal", "Visible"},
                          {false, "Normal", "Collapsed"},
                          {true, "Inverted", "Collapsed"},
                          {false, "Inverted", "Visible"}};
    for (const auto& c : cases)
        EXPECT_EQ(visibility.Convert(c.value, "Visibility", Text(c.parameter), ""), Text(c.expected)) << c.parameter;
    // The parameter is matched with its case, and a missing one fails with the same code; there is
    // no default direction.
    EXPECT_EQ(CodeOf([&] { (void)visibility.Convert(true, "Visibility", Text("inverted"), ""); }), E_INVALIDARG);
    EXPECT_EQ(CodeOf([&] { (void)visibility.Convert(true, "Visibility", kNone, ""); }), E_INVALIDARG);
    EXPECT_EQ(visibility.ConvertBack(Text("Visible"), "Visibility", Text("Normal"), ""), kNone);
}

TEST_F(ScheduleConverterTest, DateTimesOfTheUsersCultureBecomeTheInvariantGeneralForm)
{
    const DisplayNumberConvertor converter;
    // US English reads the month first, so 3/7 is 7 March. The result pads each part to two
    // digits, uses the 24-hour clock and adds seconds.
    EXPECT_EQ(converter.Convert(Text("3/7/2026 5:30 PM"), "Text", kNone, ""), Text("03/07/2026 17:30:00"));
    EXPECT_EQ(converter.Convert(kNone, "Text", kNone, ""), kNone);
    EXPECT_EQ(CodeOf([&] { (void)converter.Convert(Text("soon"), "Text", kNone, ""); }),
              MakeHResult(0x80131537u));
    ASSERT_TRUE(Platform::SetCurrentCulture("de-DE"));
    // German puts the day first, so 07.03. is the same 7 March and must give the same text as the
    // US input did.
    EXPECT_EQ(converter.Convert(Text("07.03.2026 17:30"), "Text", kNone, ""), Text("03/07/2026 17:30:00"));
    EXPECT_EQ(converter.ConvertBack(Text("x"), "Text", kNone, ""), kNone);
}

TEST_F(ScheduleConverterTest, TimeSpansShowInTheUsersClock)
{
    struct Case {
        const char* culture;
        Platform::TimeSpan span;
        std::optional<std::string> expected;
        const char* format;
    };
    // Whole days are dropped, so 24h + 1h shows as 1:00 AM. A negative span has no text, yet its
    // row still expects a clock format.
    const Case cases[] = {
        {"en-US", 17h + 30min, "5:30 PM", "h:mm tt"},
        {"en-US", 9h + 5min, "9:05 AM", "h:mm tt"},
        {"en-US", 24h + 1h, "1:00 AM", "h:mm tt"},
        {"en-US", -1min, std::nullopt, "h:mm tt"},
        {"de-DE", 17h + 30min, "17:30", "H:mm"},
        {"de-DE", 9h + 5min, "9:05", "H:mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        ASSERT_TRUE(Platform::SetCurrentCulture(c.culture));
        // A new converter for each row, because the format is empty only until the first
        // conversion fills it.
        const TimeConvertor converter;
        EXPECT_FALSE(converter.SystemTimeFormat());
        EXPECT_EQ(converter.ConvertSpan(c.span), c.expected);
        EXPECT_EQ(converter.SystemTimeFormat(), std::optional<std::string>(c.format));
    }
    ASSERT_TRUE(Platform::SetCurrentCulture("en-US"));
    const TimeConvertor converter;
    // Even a missing span fills in the format, although it gives no text.
    EXPECT_EQ(converter.ConvertSpan(std::nullopt), std::nullopt);
    EXPECT_EQ(converter.SystemTimeFormat(), std::optional<std::string>("h:mm tt"));
    // Convert gives nothing for text, even when it reads like a time.
    EXPECT_EQ(converter.Convert(Text("17:30"), "Text", kNone, ""), kNone);
    EXPECT_EQ(converter.ConvertBack(Text("5:30 PM"), "Text", kNone, ""), kNone);
    EXPECT_EQ(TimeConvertor::GetCurrentCulture().Name(), "en-US");
}

} // namespace
} // namespace Norvik::AmporaClient::Helpers
