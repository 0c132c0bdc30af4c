/*
 * Checks the support and upgrade addresses the program opens in the browser, built from a
 * simulated machine, its registry and the plug-ins of a fake product. A base address comes from
 * the registry or, failing that, from a built-in constant; parameters for build, languages,
 * system, adapters and monitors follow in a fixed order and are percent-escaped. Seed has to run
 * before an address is asked for, since it makes the machine current and fills the registry the
 * builders read. The adapter and monitor blocks are also tested alone, before escaping.
 */
#include "Vistrel/ui/Links.h"

#include "Vistrel/core/features/IBinaryColorSpace.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/tests/FakeProduct.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/desktop/ShellExecute.h"
#include "Platform/devices/SetupApi.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// Supplies a fixed panel id, so the expected address can be written out in full.
class ColorSpacePlugin : public PlugInBase, public IBinaryColorSpace {
public:
    explicit ColorSpacePlugin(IProduct* owner) : PlugInBase(owner, PluginIds::BinaryColorSpace) {}
    void GetPanelId(std::string& id) override { id = "NVK4E21"; }
};

class LinksTest : public Platform::Testing::PlatformTest {
protected:
    // The machine is made current before its registry is seeded. A failed ASSERT here ends only
    // this helper, not the test that called it.
    void Seed(const Platform::SimulatedMachine& machine)
    {
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    }

    static void SetMachineText(std::string_view subKey, std::string_view name, std::string_view text)
    {
        auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, subKey);
        ASSERT_TRUE(key && key->SetString(name, text));
    }

    // Kept out of the fixture's setup because most tests expect the address of a product without
    // displays, which ends in COUNT=0.
    void WithDisplays()
    {
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
    }

    Testing::FakeProduct product_;
};

// A stored address is used only when it starts with http or https in either case, names a host and
// holds no blank. Anything else falls back to the built-in address, so another scheme or a share
// path never reaches the browser.
TEST_F(LinksTest, OnlyWebAddressesFromTheRegistryReplaceTheBuiltInOnes)
{
    Seed(Platform::SimulatedMachine::Default());
    struct Case {
        const char* stored; // null: no value
        bool kept;
    };
    const Case cases[] = {{nullptr, false},
                          {"", false},
                          {"https://help.norvik.example/contact?", true},
                          {"HTTP://help.norvik.example/c?", true},
                          {"file:///x", false},
                          {"ms-settings:display", false},
                          {"javascript:alert(1)//", false},
                          {"https://", false},
                          {"https://host/a b?", false},
                          {"\\\\server\\share\\x.exe", false}};
    for (const auto& c : cases) {
        for (const auto& [name, builtIn] : {std::pair{"SupportUrl", BuiltInSupportUrl},
                                            std::pair{"UpgradeUrl", BuiltInUpgradeUrl}}) {
            if (c.stored != nullptr) {
                SetMachineText(AppKeyPath, name, c.stored);
            } else if (auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, AppKeyPath)) {
                // The value may not exist yet, so the result of the deletion does not matter.
                static_cast<void>(key->DeleteValue(name));
            }
            const std::string address =
                std::string_view(name) == "SupportUrl" ? SupportPageAddress(&product_) : UpgradePageAddress();
            // BUILD= follows the base directly, so a stored address has to bring its own "?" or
            // other separator. A null stored text is never marked as kept, so no string is built
            // from it.
            const std::string expected = (c.kept ? std::string(c.stored) : std::string(builtIn)) + "BUILD=";
            EXPECT_TRUE(address.starts_with(expected)) << name << " " << (c.stored ? c.stored : "none") << ": "
                                                       << address;
        }
    }
    EXPECT_TRUE(BuiltInUpgradeUrl.starts_with("https://"));
}

TEST_F(LinksTest, TheVersionCheckCarriesBuildCodesLanguagesAndSystem)
{
    Seed(Platform::SimulatedMachine::Default());
    AppInfo& info = *AppInfo::Get();
    const std::string build = GetBuildInfo(info);
    ASSERT_FALSE(build.empty());
    EXPECT_EQ(UpgradePageAddress(), std::string(BuiltInUpgradeUrl) + "BUILD=" + build +
                                        "&SDKBUILD=NONE&MFGID=NVU&MFG=NVU&ULANG=" + GetDefaultLanguageCode() +
                                        "&ILANG=" + GetProductLanguageCode() + "&OS=WIN10_64");
    // The stored field holds the bare base; the parameters are added only to the returned text.
    EXPECT_EQ(info.upgradeUrl, BuiltInUpgradeUrl);
}

TEST_F(LinksTest, TheSupportAddressCarriesEveryPartInOrder)
{
    Seed(Platform::SimulatedMachine::Default());
    // With the spline value and the plug-in both naming NVK4E21, the maker code is NVK; the
    // version check above, which has neither, sends NVU.
    SetMachineText(std::string(AppKeyPath) + "\\GammaSpline", "PNPID", "NVK4E21");
    SetMachineText("SOFTWARE\\Microsoft\\Internet Explorer", "svcVersion", "11.0.1000");
    product_.Register(PluginIds::BinaryColorSpace,
                      Testing::MakePluginFactory([](IProduct* owner) { return new ColorSpacePlugin(owner); }));
    AppInfo& info = *AppInfo::Get();
    const std::string expected =
        std::string(BuiltInSupportUrl) + "BUILD=" + GetBuildInfo(info) + "&SDKBUILD=NONE&MFGID=NVK&MFG=NVK&ULANG=" +
        GetDefaultLanguageCode() + "&ILANG=" + GetProductLanguageCode() + "&VER=" + GetVersionString(info) +
        "&OS=WIN10_64&REGPNP=NVK4E21&DATPNP=NVK4E21"
        "&NDevDesc=Intel(R)%20Iris(R)%20Xe%20Graphics&NVer=31.0.101.4255&NRelVer=31.0.101.4255"
        "&NDrvDesc=Intel(R)%20Iris(R)%20Xe%20Graphics&NDrvDate=3-8-2023&IDD=igdumdim0.dll"
        "&NDevDesc1=NVIDIA%20GeForce%20RTX%203050%20Laptop%20GPU&NVer1=31.0.15.3598"
        "&NDrvDesc1=NVIDIA%20GeForce%20RTX%203050%20Laptop%20GPU&NDrvDate1=5-24-2023&IDD1=nvldumdx.dll"
        "&COUNT=0&IE=11.0.1000";
    EXPECT_EQ(SupportPageAddress(&product_), expected);

    // Without the colour-space plug-in, the browser key and the spline value.
    Testing::FakeProduct bare;
    auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft");
    ASSERT_TRUE(key && key->DeleteSubKey("Internet Explorer"));
    key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, AppKeyPath);
    ASSERT_TRUE(key && key->DeleteSubKey("GammaSpline"));
    const std::string address = SupportPageAddress(&bare);
    EXPECT_NE(address.find("&OS=WIN10_64&REGPNP=&NDevDesc="), std::string::npos) << address;
    EXPECT_TRUE(address.ends_with("&COUNT=0")) << address;
}

TEST_F(LinksTest, AdaptersAreNumberedFromTheSecondAndReadTheirDriverKeys)
{
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
    auto& one = Simulators::AddAdapter(machine, Simulators::MakeAdapter("one", "One", 0x8086, 0x9A49, 0));
    // A version and a date are set only for this adapter; the second one goes without, to show
    // that missing driver values leave out their parameters.
    one.driverVersion = "1.2";
    one.driverDate = "1-2-2024";
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    std::string block;
    AppendAdapterParams(block);
    EXPECT_EQ(block, "&NDevDesc=One"); // the registry holds no driver key yet: the description alone
    Seed(machine);
    block.clear();
    AppendAdapterParams(block);
    EXPECT_EQ(block, "&NDevDesc=One&NVer=1.2&NDrvDesc=One&NDrvDate=1-2-2024");

    // Only the first of the installed drivers is sent, as IDD1. The first adapter carries no
    // number, so the second one has the suffix 1.
    Simulators::AddAdapter(machine, Simulators::MakeAdapter("two", "Two", 0x10DE, 0x2520, 0)).installedDisplayDrivers =
        {"a.dll", "b.dll"};
    Seed(machine);
    // The parameters are appended, so text already in the block has to survive.
    block = "&X=1";
    AppendAdapterParams(block);
    EXPECT_EQ(block, "&X=1&NDevDesc=One&NVer=1.2&NDrvDesc=One&NDrvDate=1-2-2024&NDevDesc1=Two&NDrvDesc1=Two&IDD1=a.dll");

    Platform::SetSetupApiKnobForTest(Platform::SetupApiKnob::NoDescription, "one");
    block.clear();
    AppendAdapterParams(block);
    // A device without a description still gets its NDevDesc, left empty, and its driver values
    // follow as before.
    EXPECT_TRUE(block.starts_with("&NDevDesc=&NVer=1.2")) << block;
    // When the device list cannot be opened, nothing is appended.
    Platform::SetSetupApiKnobForTest(Platform::SetupApiKnob::NoDeviceList);
    block.clear();
    AppendAdapterParams(block);
    EXPECT_EQ(block, "");
}

TEST_F(LinksTest, MonitorsAreNumberedFromZeroAndCounted)
{
    Seed(Simulators::MakeTwoMonitorMachine());
    std::string block;
    AppendMonitorParams(&product_, block);
    EXPECT_EQ(block, "&COUNT=0"); // no displays plug-in
    WithDisplays();
    // The displays plug-in is reached through the product, so the records changed below are those
    // AppendMonitorParams reads.
    auto* displays = dynamic_cast<Testing::MachineDisplaysPlugin*>(product_.GetPlugin(PluginIds::Displays));
    ASSERT_NE(displays, nullptr);
    std::vector<DisplayInfo> records;
    ASSERT_TRUE(displays->GetActiveDisplays(records));
    ASSERT_EQ(records.size(), 2u);
    // Only the first record is changed; the second keeps its empty maker and id, and MFG1 and PNP1
    // are sent without values.
    displays->Amend(records[0].displayId, [](DisplayInfo& r) {
        r.manufacturer = "NVK";
        r.pnpId = "NVK0001";
        r.nativeRefresh = 5;
    });
    block.clear();
    AppendMonitorParams(&product_, block);
    // The refresh rate is padded to two places, so 5 gives two blanks before "5Hz" and 60 gives
    // one. In the full address those two blanks become %20%20.
    EXPECT_EQ(block, "&MFG0=NVK&PNP0=NVK0001&TIMING0=1920x1080  5Hz&RES0=1920x1080x32"
                     "&MFG1=&PNP1=&TIMING1=1920x1080 60Hz&RES1=1920x1080x32&COUNT=2");
    const std::string address = SupportPageAddress(&product_);
    EXPECT_NE(address.find("&MFG0=NVK&PNP0=NVK0001&TIMING0=1920x1080%20%205Hz&RES0=1920x1080x32&MFG1="),
              std::string::npos)
        << address;
    EXPECT_TRUE(address.ends_with("&COUNT=2")) << address;
}

// Escaping runs over a parameter block that is already put together, so "&" and "=" have to pass
// unchanged or the parameters would run into one another. A percent sign is left alone as well.
TEST_F(LinksTest, EscapingTakesTheTableAndEveryByteAbove127AndKeepsTheSeparators)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"A,B@C", "A%2CB%40C"},
                          {"&K=v w", "&K=v%20w"},
                          {"$+/:;?", "%24%2B%2F%3A%3B%3F"},
                          {"Gr\xC3\xBC\xC3\x9F" "e", "Gr%C3%BC%C3%9Fe"},
                          {"100%", "100%"},
                          {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEscape(c.in), c.out) << c.in;
    }

    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
    Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Lumira, Inc.@Home&Co=1", 0x8086, 0x9A49, 0));
    Seed(machine);
    const std::string address = SupportPageAddress(&product_);
    // No driver version or date was given, so COUNT follows the driver description at once.
    EXPECT_NE(address.find("&NDevDesc=Lumira%2C%20Inc.%40Home&Co=1&NDrvDesc=Lumira%2C%20Inc.%40Home&Co=1&COUNT=0"),
              std::string::npos)
        << address;
}

TEST_F(LinksTest, TheSystemKindFollowsTheWindowsVersion)
{
    struct Case {
        DWORD major;
        DWORD minor;
        WORD servicePack;
        const char* kind;
    };
    // The listed versions below 6.2 share the Windows 7 name, and the service pack has no part in
    // the result.
    const Case cases[] = {{10, 0, 0, "WIN10_64"}, {6, 3, 0, "WIN8_1_64"}, {6, 2, 0, "WIN8_64"},
                          {6, 1, 1, "WIN7_64"},   {6, 0, 0, "WIN7_64"}};
    for (const auto& c : cases) {
        Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
        machine.os.major = c.major;
        machine.os.minor = c.minor;
        machine.os.servicePackMajor = c.servicePack;
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        EXPECT_EQ(GetOsKind(), c.kind) << c.major << "." << c.minor;
    }
}

TEST_F(LinksTest, TheTrayCommandsOpenTheAddressesInTheBrowser)
{
    Seed(Platform::SimulatedMachine::Default());
    // A refused stored address must not stop the command; it opens the built-in page instead.
    SetMachineText(AppKeyPath, "SupportUrl", "file:///x");
    OpenSupportPage();
    OpenUpgradePage();
    const auto opened = Platform::ShellExecutions();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_TRUE(opened[0].file.starts_with(std::string(BuiltInSupportUrl) + "BUILD=")) << opened[0].file;
    // Building the address again gives the same text, because neither the machine nor the registry
    // changed in between.
    EXPECT_EQ(opened[1].file, UpgradePageAddress());
}

} // namespace
} // namespace Lumira
