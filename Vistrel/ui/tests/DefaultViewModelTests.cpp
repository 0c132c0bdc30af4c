/*
 * Checks the texts that describe a display to a page, from single EDID fields up to the JSON
 * answer of the default view model. The first tests feed raw bytes to the formatters. The next
 * call BuildDisplayInfo with a display double and, in one case, a DDC double, both of which the
 * test sets up beforehand. The last go through DefaultVM, which finds the displays plug-in by way
 * of the product, and also cover keys and calls it declines.
 */
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/IPluginFactory.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/tests/DdcStub.h"
#include "Vistrel/core/tests/FakeProduct.h"
#include "Vistrel/ui/viewmodels/DefaultVM.h"
#include "Vistrel/ui/viewmodels/EdidItems.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace Lumira {
namespace {

using Edid = std::array<std::uint8_t, EdidBaseBlockSize>;

struct EdidCase {
    const char* what;
    // Pairs of byte index and value; bytes not listed stay zero.
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    std::int32_t item;
    const char* text;
};

class EdidItemTest : public testing::TestWithParam<EdidCase> {};

TEST_P(EdidItemTest, FormatsTheItem)
{
    Edid edid{};
    for (const auto& [index, value] : GetParam().bytes) {
        edid[index] = value;
    }
    // Starts with old text, so an item that is not known must clear it rather than leave it.
    std::string out = "old";
    FormatEdidItem(edid, GetParam().item, out);
    EXPECT_EQ(out, GetParam().text);
}

// The year is byte 17 plus 1990, so 29 gives 2019, and gamma is the byte plus 100, over 100, so
// 120 gives 2.20. A colour coordinate is ten bits over 1024: eight high bits in a byte of their
// own and two low bits packed in byte 25 or 26. For white x, 0x50 is 80 and bits 3 and 2 of 0x0A
// are 2, so 80 * 4 + 2 = 322, and 322 / 1024 shows as 0.314.
INSTANTIATE_TEST_SUITE_P(
    Items, EdidItemTest,
    testing::Values(EdidCase{"date", {{16, 5}, {17, 29}}, EdidItem::ManufactureDate, "Week 05, 2019"},
                    EdidCase{"zero date", {}, EdidItem::ManufactureDate, "Week 00, 1990"},
                    EdidCase{"version", {{18, 1}, {19, 3}}, EdidItem::Version, "1.3"},
                    EdidCase{"gamma", {{23, 120}}, EdidItem::Gamma, "2.20"},
                    EdidCase{"zero gamma", {}, EdidItem::Gamma, "1.00"},
                    EdidCase{"red x full", {{27, 255}, {25, 0xC0}}, EdidItem::Red, "Rx 0.999 - Ry 0.000"},
                    EdidCase{"green y low bits", {{30, 0}, {25, 0x03}}, EdidItem::Green, "Gx 0.000 - Gy 0.003"},
                    EdidCase{"blue", {{31, 0x26}, {32, 0x0F}, {26, 0x40}}, EdidItem::Blue, "Bx 0.149 - By 0.059"},
                    EdidCase{"white", {{33, 0x50}, {34, 0x54}, {26, 0x0A}}, EdidItem::WhitePoint,
                             "Wx 0.314 - Wy 0.330"},
                    EdidCase{"unknown", {{16, 5}}, 122, ""}),
    [](const auto& info) {
        // GoogleTest does not accept blanks in the name of a parameterised test, so "zero date"
        // becomes "zero_date". The names must also differ from one another.
        std::string name = info.param.what;
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

// Bit 7 of byte 20 decides between digital and analog. For analog, bits 6 and 5 choose the voltage
// pair: 0x20 is the second pair and 0x60 the fourth. In 0xA5 bit 7 is set, so the other bits do
// not matter.
TEST(EdidTextTest, SignalAndScreenSize)
{
    Edid edid{};
    EXPECT_EQ(EdidSignalText(edid), "Analog0.700,0.300");
    edid[20] = 0x20;
    EXPECT_EQ(EdidSignalText(edid), "Analog0.714,0.286");
    edid[20] = 0x60;
    EXPECT_EQ(EdidSignalText(edid), "Analog0.700,0.000");
    edid[20] = 0xA5;
    EXPECT_EQ(EdidSignalText(edid), "Digital");
    EXPECT_EQ(EdidScreenSizeText(edid), "000mm x 000mm (~0)");
    // Bytes 21 and 22 are centimetres. 52 by 29 has a diagonal of about 59.5 cm, and divided by
    // 2.54 that is 23.4 inches, shown as 23.
    edid[21] = 52;
    edid[22] = 29;
    EXPECT_EQ(EdidScreenSizeText(edid), "520mm x 290mm (~23)");
}

TEST(EdidTextTest, AShortBlockReadsAsZeros)
{
    // Seventeen bytes end at index 16, so the week is there but the year at index 17 is just past
    // the end and must read as 0, giving 1990. The calls with an empty span go further: no byte
    // exists at all.
    const std::array<std::uint8_t, 17> shortBlock{};
    std::string out;
    FormatEdidItem(std::span(shortBlock).first(17), EdidItem::ManufactureDate, out);
    EXPECT_EQ(out, "Week 00, 1990");
    FormatEdidItem({}, EdidItem::WhitePoint, out);
    EXPECT_EQ(out, "Wx 0.000 - Wy 0.000");
    EXPECT_EQ(EdidSignalText({}), "Analog0.700,0.300");
}

// One display, its record and EDID as a test sets them.
class OneDisplay : public IDisplay {
public:
    static constexpr std::uint32_t Id = 0x10001;

    std::uint32_t GetDisplayNumber(std::uint32_t) override { return 1; }
    std::uint32_t ResolveDisplay(std::uint32_t) override { return Id; }
    std::uint32_t GetScreenNumber(std::uint32_t) override { return 1; }
    std::uint32_t GetScreenByNumber(std::uint32_t) override { return Id; }
    std::uint32_t FindDisplayByUid(const std::string&, bool) override { return 0; }
    std::uint32_t FindDisplayByModelAndSerial(const std::string&, const std::string&, bool) override { return 0; }
    std::string GetDisplayUid(const DisplayInfo& r, std::string& uid) override { return uid = DisplayUidOf(r); }
    std::uint32_t GetCurrentDisplay() override { return Id; }
    std::uint32_t SetCurrentDisplay(std::uint32_t) override { return Id; }
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& out) override
    {
        // Notes each id asked for, so a test can check which display was looked up and how often.
        asked.push_back(display);
        // The record is filled in even for a wrong id; the result alone says whether it applies.
        out = record;
        return display == Id;
    }
    // The comma expression stores the one record in the list and then yields true.
    bool GetDisplays(bool, std::vector<DisplayInfo>& out) override { return (out = {record}), true; }
    bool GetActiveDisplays(std::vector<DisplayInfo>& out) override { return (out = {record}), true; }
    bool GetEdid(std::uint32_t display, std::uint8_t* buffer, std::uint32_t size) override
    {
        if (!hasEdid || display != Id) {
            // Leaves what the caller put there.
            return false;
        }
        // Copies no more than the smaller of the two sizes, so neither the caller's buffer nor the
        // block is overrun.
        std::memcpy(buffer, edid.data(), std::min<std::size_t>(size, edid.size()));
        return true;
    }
    std::uint32_t FindDisplayByEdid(const std::uint8_t*, std::uint32_t) override { return 0; }
    std::uint32_t SetCurrentScreen(std::uint32_t) override { return Id; }
    std::uint32_t GetCurrentScreen() override { return Id; }
    bool GetScreenInfoByNumber(std::uint32_t, DisplayInfo& out) override { return (out = record), true; }
    bool GetScreens(std::vector<DisplayInfo>& out) override { return (out = {record}), true; }
    bool SetNativeResolution(std::uint32_t) override { return false; }
    bool ShowIdentification() override { return false; }
    bool RefreshAndReport() override { return true; }
    void RequestReEnumeration() override {}
    bool RunOnDisplayThread(const Delegate&, std::shared_ptr<IWorkToken>*) override { return false; }
    bool GetAllDisplays(std::vector<DisplayInfo>& out) override { return (out = {record}), true; }
    bool SetDisplayUserData(std::uint32_t, std::uint64_t) override { return true; }
    bool GetOutputTechnology(std::uint32_t, std::int32_t&) override { return false; }

    DisplayInfo record;
    Edid edid{};
    bool hasEdid = true;
    std::vector<std::uint32_t> asked;
};

// Answers for the one display and the codes the description asks about, and fails for the rest, so
// a query with a wrong id or code shows up as a missing value.
class AnsweringDdc : public Testing::DdcStub {
public:
    AnsweringDdc() : DdcStub(nullptr) {}
    bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                std::int32_t& current) override
    {
        if (display != OneDisplay::Id || code != 0xC9 || !firmware) {
            return false;
        }
        minimum = 0;
        maximum = 0xFFFF;
        // 0x0102 is 258 in decimal, the number the firmware entry is expected to show.
        current = 0x0102;
        return true;
    }
    bool GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>* values) override
    {
        // Succeeds just for a query that passes no list, one that asks whether the code is
        // supported without wanting its values.
        return display == OneDisplay::Id && code == 0xDF && values == nullptr;
    }
    bool GetDriverName(std::uint32_t display, std::string& name) override
    {
        // An empty driver name stands for a failing query and leaves the caller's text alone.
        if (display != OneDisplay::Id || driver.empty()) {
            return false;
        }
        name = driver;
        return true;
    }

    bool firmware = true;
    std::string driver = "INTEL DDC API";
};

// Sets up a complete display, which the tests then change in the one respect they are about. The
// current mode is left at its defaults, which is why the current timing shows zeros.
class DisplayInfoTest : public testing::Test {
protected:
    DisplayInfoTest()
    {
        display.record.displayId = OneDisplay::Id;
        display.record.manufacturer = "Kestrel";
        display.record.monitorName = "Kestrel 27";
        display.record.pnpId = "KST1234";
        display.record.serial = "77";
        display.record.nativeWidth = 2560;
        display.record.nativeHeight = 1440;
        display.record.nativeRefresh = 60;
        display.record.primary = true;
        display.edid[16] = 5;
        display.edid[17] = 29;
        display.edid[18] = 1;
        display.edid[19] = 4;
        display.edid[20] = 0x20;
        // 60 by 34 cm is a diagonal of about 69 cm, or 27.2 inches, shown as 27.
        display.edid[21] = 60;
        display.edid[22] = 34;
        display.edid[23] = 120;
    }

    OneDisplay display;
};

TEST_F(DisplayInfoTest, WithoutDdcEveryEntryInOrder)
{
    std::string out;
    ASSERT_TRUE(BuildDisplayInfo(display, nullptr, out));
    // The whole text is compared, so the order of the entries counts too. Lines whose text
    // contains a closing bracket followed by a quote, as in the screen size, use the delimiter j,
    // as a plain raw string would end there.
    EXPECT_EQ(out, R"({"name":"info.display","Manufacturer":"Kestrel","Description":"Kestrel 27",)"
                   R"("PNP_ID":"KST1234","serial_num":"77","manu_date":"Week 05, 2019","edid_rev":"1.4",)"
                   R"("firmware_ver":"n/a","display_sig":"Analog0.714,0.286","current_timing":"0x 0 @ 0 Hz",)"
                   R"j("timing_recommend":"2560x 1440 @60 Hz","screen_size":"600mm x 340mm (~27)",)j"
                   R"("display_gamma":"2.20","red_chrom":"Rx 0.000 - Ry 0.000","green_chrom":"Gx 0.000 - Gy 0.000",)"
                   R"("blue_chrom":"Bx 0.000 - By 0.000","white_point":"Wx 0.000 - Wy 0.000",)"
                   R"("primary_disp":"Primary","ddc":0,"ddc_api":"NULL API"})");
    // The record is fetched once, for the current display.
    EXPECT_EQ(display.asked, std::vector<std::uint32_t>{OneDisplay::Id});
}

TEST_F(DisplayInfoTest, WithDdcFirmwareSupportAndApiAreTheMonitors)
{
    AnsweringDdc ddc;
    std::string out;
    ASSERT_TRUE(BuildDisplayInfo(display, &ddc, out));
    EXPECT_NE(out.find(R"("firmware_ver":258,)"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("ddc":1,"ddc_api":"INTEL DDC API"})"), std::string::npos) << out;

    // With DDC present but failing, the firmware entry is the number 0; the text "n/a" is for a
    // description built without DDC. A missing driver name gives the same "NULL API" in both
    // cases.
    ddc.firmware = false;
    ddc.driver.clear();
    ASSERT_TRUE(BuildDisplayInfo(display, &ddc, out));
    EXPECT_NE(out.find(R"("firmware_ver":0,)"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("ddc_api":"NULL API"})"), std::string::npos) << out;
}

TEST_F(DisplayInfoTest, AnUnreadableEdidShowsZerosAndAnEmptyDescriptionThePnpId)
{
    display.hasEdid = false;
    // The double holds bytes that are all set but refuses to hand them out. Zeros in the answer
    // then show that a failed read counts as an empty block.
    display.edid.fill(0xFF);
    display.record.monitorName.clear();
    display.record.primary = false;
    std::string out;
    ASSERT_TRUE(BuildDisplayInfo(display, nullptr, out));
    for (const char* part : {R"("Description":"KST1234")", R"("manu_date":"Week 00, 1990")", R"("edid_rev":"0.0")",
                             R"("display_sig":"Analog0.700,0.300")", R"j("screen_size":"000mm x 000mm (~0)")j",
                             R"("display_gamma":"1.00")", R"("primary_disp":"Secondary")"}) {
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
    }
}

// Quotes and backslashes must come out escaped, or the page could not parse the answer. A
// description of 1000 characters does not fit, and its value is replaced as a whole by the
// helper's overflow text while the key stays.
TEST_F(DisplayInfoTest, OutsideTextsAreEscapedAndALongDescriptionIsCut)
{
    display.record.manufacturer = "A\"B\\";
    display.record.monitorName = std::string(1000, 'x');
    std::string out;
    ASSERT_TRUE(BuildDisplayInfo(display, nullptr, out));
    EXPECT_NE(out.find(R"("Manufacturer":"A\"B\\")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"j("Description":"JsonHelper::AddValue() buffer overflow")j"), std::string::npos);
}

TEST(DefaultViewModelTest, KeysItDoesNotKnowAreDeclinedAndLeaveTheAnswer)
{
    // A product without plug-ins or storage, and no presenter: the view model must cope with both.
    Testing::FakeProduct product;
    DefaultVM model(nullptr, &product);
    EXPECT_EQ(model.GetName(), "default");
    std::string out = "kept";
    EXPECT_FALSE(model.GetData("info.other", out));
    EXPECT_FALSE(model.GetData("Info.display", out));
    EXPECT_FALSE(model.SetData("info.display", "1"));
    EXPECT_EQ(out, "kept");
    // Without the displays plug-in there is nothing to describe.
    EXPECT_FALSE(model.GetData("info.display", out));
    // A known key that cannot be answered clears the text, whereas the unknown keys above left
    // "kept" in place.
    EXPECT_EQ(out, "");
    // No storage to read the version from: an empty one.
    ASSERT_TRUE(model.GetData("info.prod_version", out));
    EXPECT_EQ(out, R"({"name":"info.prod_version","value":""})");
}

// The displays plug-in as the product hands it out.
class DisplaysPlugin : public PlugInBase, public OneDisplay {
public:
    explicit DisplaysPlugin(IProduct* owner) : PlugInBase(owner, PluginIds::Displays) {}
};

struct DisplaysFactory : IPluginFactory {
    IPlugin* Create(IProduct* owner) override
    {
        // The plug-in is filled before it is handed over, since the test has no pointer to it
        // afterwards.
        auto* plugin = new DisplaysPlugin(owner);
        plugin->record.monitorName = "Panel";
        plugin->edid[16] = 5;
        plugin->edid[17] = 29;
        return plugin;
    }
};

// Goes the whole way from key to text, with the display found through the product. No DDC plug-in
// is registered, so the DDC entries must match those of a description built without one. The
// manufacturer is empty because the record does not set it.
TEST(DefaultViewModelTest, InfoDisplayReadsThePlugInsOfTheProductWithoutDdc)
{
    Testing::FakeProduct product;
    product.Register(PluginIds::Displays, std::make_unique<DisplaysFactory>());
    DefaultVM model(nullptr, &product);
    std::string out;
    ASSERT_TRUE(model.GetData("info.display", out));
    EXPECT_TRUE(out.starts_with(R"({"name":"info.display","Manufacturer":"","Description":"Panel",)")) << out;
    EXPECT_NE(out.find(R"("manu_date":"Week 05, 2019")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("firmware_ver":"n/a",)"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with(R"("ddc":0,"ddc_api":"NULL API"})")) << out;
}

TEST(DefaultViewModelTest, OnlyTheLockDownQueryAnswers)
{
    // Neither a presenter nor a product is given, so the lock-down answer must not depend on them.
    DefaultVM model(nullptr, nullptr);
    std::string out;
    ASSERT_TRUE(model.Call("display.getinfo", "lockeddown", out));
    EXPECT_EQ(out, "0");
    out = "kept";
    // Another argument, and the argument written into the command's name, are declined and leave
    // the text as it was.
    EXPECT_FALSE(model.Call("display.getinfo", "other", out));
    EXPECT_FALSE(model.Call("display.lockeddown", "", out));
    EXPECT_FALSE(model.Call("display_lockeddown", "", out));
    EXPECT_EQ(out, "kept");
}

} // namespace
} // namespace Lumira
