/*
 * Checks which kind of color space source is picked for a display and how ColorSpaceDataSet loads
 * and serves it. The tests put files into the program folder first and construct the set
 * afterwards, because the choice depends on what lies there at that moment. Loading is a separate
 * step: StartLoad begins it and WaitForLoad joins the loader, so answers that depend on loaded
 * data are read after both. The last test leaves files aside and checks the panel codes taken from
 * a simulated machine.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataBin.h"
#include "Vistrel/display/colorspace/ColorSpaceDataDll.h"
#include "Vistrel/display/colorspace/ColorSpaceDataIni.h"
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"
#include "Vistrel/display/colorspace/NoColorSpaceData.h"
#include "Vistrel/display/tests/ColorSpaceTestSupport.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using ColorSpaceTesting::ColorSpaceTest;

const ColorSpaceDisplay kDisplay{1, "ABC1234"};

class ColorSpaceSourceTest : public ColorSpaceTest {
protected:
    static void LayLibrary()
    {
        // Without an overwrite option copy_file throws when the target exists, so this can run
        // once per emptied program folder.
        std::filesystem::copy_file(COLORSPACEDATA_LIBRARY, ProgramFolder() / "ColorspaceData.dll");
    }

    static std::string LibraryRecord()
    {
        using RecordProc = const char* (*)();
        // Only looks up a module that is already in the process; it loads nothing itself. A
        // missing module and a missing export both give "not loaded", so a search in the result
        // simply fails.
        HMODULE module = Platform::GetModuleHandle("ColorspaceData.dll");
        auto record = module ? reinterpret_cast<RecordProc>(Platform::GetProcAddress(module, "ColorspaceDataRecord"))
                             : nullptr;
        return record ? std::string(record()) : std::string("not loaded");
    }
};

TEST_F(ColorSpaceSourceTest, SourcesAreTriedInTheOrderGmTableLibraryNone)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const std::type_info& source;
    };
    const Case cases[] = {
        {"gm file and the rest", {"gm_3.ini", "ct.dat", "ColorspaceData.dll"}, typeid(CColorSpaceDataIni)},
        {"gm file deep in a sub-folder", {"a/b/gm_5.ini", "ct.dat"}, typeid(CColorSpaceDataIni)},
        {"table file and library", {"ct.dat", "ColorspaceData.dll"}, typeid(CColorSpaceDataBinQVZ2)},
        {"a name that contains ct.dat", {"backup_ct.dat", "ColorspaceData.dll"}, typeid(CColorSpaceDataBinQVZ2)},
        {"library only", {"ColorspaceData.dll"}, typeid(CColorSpaceDataDll)},
        {"nothing", {}, typeid(CNOColorSpaceData)},
        {"a hidden folder is not searched", {".cache/ct.dat"}, typeid(CNOColorSpaceData)},
    };
    for (const auto& c : cases) {
        // Leftovers would change the outcome: a gm_3.ini from the first case would still outrank
        // the library in "library only".
        std::filesystem::remove_all(ProgramFolder());
        for (const char* file : c.files) {
            Lay(file, "");
        }
        // The name list has to be built after the files are laid and before the source is created,
        // since this test calls CreateColorSpaceData without a holder.
        BuildGmIniNameList();
        const auto source = CreateColorSpaceData(kDisplay);
        EXPECT_EQ(typeid(*source), c.source) << c.name;
    }
}

TEST_F(ColorSpaceSourceTest, EveryLoaderSetsItsEventAndTheHolderJoinsIt)
{
    struct Case {
        const char* name;
        const char* file;
        bool valid;
    };
    // The laid files are empty, so a valid library or gm source here does not depend on file
    // contents. The table case shows that choosing and reading differ: sub/ct.dat is found by the
    // search, yet the load leaves the source invalid.
    const Case cases[] = {
        {"no data", nullptr, false},
        {"table file only in a sub-folder", "sub/ct.dat", false},
        {"library", "ColorspaceData.dll", true},
        {"gm file missing where it was found", "sub/xgm_1.ini", true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(ProgramFolder());
        if (c.file) {
            Lay(c.file, "");
        }
        ColorSpaceDataSet set(kDisplay);
        EXPECT_EQ(set.loadedEventName, "CSEvent1");
        ASSERT_TRUE(set.StartLoad()) << c.name;
        set.WaitForLoad();
        EXPECT_EQ(set.Source().IsValid(), c.valid) << c.name;
        // The earlier load has already ended here, so the refusal is not merely a guard against
        // two loaders at once.
        EXPECT_FALSE(set.StartLoad()) << c.name << ": a source loads once";
    }
}

TEST_F(ColorSpaceSourceTest, WaitingWithoutALoaderReturnsAndAHolderFreedEarlyWaitsForItsLoader)
{
    {
        ColorSpaceDataSet set(kDisplay);
        // No loader was started, so nothing would ever end a wait that needed one; a hang is the
        // failure this looks for.
        set.WaitForLoad();
    }
    // Freed while its loader may still run: the loader ends before the source goes.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds let the destructor meet its loader at different stages. Nothing is
        // asserted after the start, so a fault would show as a crash or a hang.
        ColorSpaceDataSet set({i, "ABC1234"});
        ASSERT_TRUE(set.StartLoad());
    }
}

TEST_F(ColorSpaceSourceTest, TheLibraryServesTheNativeGamutAndItsDefaultsStandIn)
{
    LayLibrary();
    ColorSpaceDataSet set(kDisplay);
    ASSERT_EQ(typeid(set.Source()), typeid(CColorSpaceDataDll));
    EXPECT_TRUE(set.Source().IsBound());
    NativeGamut gamut{};
    EXPECT_TRUE(set.Source().GetNativeGamut(gamut));
    EXPECT_FLOAT_EQ(gamut[0], 0.68f);
    EXPECT_FLOAT_EQ(gamut[7], 0.329f);
    // The newline at the end makes the match stop at display number 1; a call for display 10 would
    // not satisfy it.
    EXPECT_NE(LibraryRecord().find("ReadDisplayString NativeGamut Wy 1\n"), std::string::npos);
    set.StartLoad();
    set.WaitForLoad();
    std::vector<std::string> names;
    EXPECT_FALSE(set.Source().GetGamutNames(names));
    EXPECT_TRUE(set.Source().IsValid());
}

TEST_F(ColorSpaceSourceTest, WithoutReadDisplayStringTheDefaultsAreTheNativeGamut)
{
    LayLibrary();
    // Must come before the set is constructed, because the next check already expects the source
    // to be bound. Binding succeeds without this function; only the gamut falls back to the
    // defaults.
    Platform::SetFunctionAbsentForTest("ColorspaceData.dll", "ReadDisplayString", true);
    ColorSpaceDataSet set(kDisplay);
    EXPECT_TRUE(set.Source().IsBound());
    NativeGamut gamut{};
    set.Source().GetNativeGamut(gamut);
    const NativeGamut defaults = {0.6645f, 0.3196f, 0.2274f, 0.6690f, 0.1426f, 0.0706f, 0.3202f, 0.3313f};
    EXPECT_EQ(gamut, defaults);
    EXPECT_FALSE(CSingleDllObject::Instance().accessColorspaceLibrary());
}

TEST_F(ColorSpaceSourceTest, ALibraryThatDoesNotLoadIsTriedAgainByTheNextSource)
{
    // The name differs in case and carries an extra ending, yet it still selects the library
    // source. Binding then fails, as no ColorspaceData.dll exists.
    Lay("colorspacedata.dll.bak", "not a library");
    {
        ColorSpaceDataSet set(kDisplay);
        ASSERT_EQ(typeid(set.Source()), typeid(CColorSpaceDataDll));
        EXPECT_FALSE(set.Source().IsBound());
    }
    // The first set has ended with its block, so the second one shows that the failed attempt was
    // not remembered.
    LayLibrary();
    ColorSpaceDataSet set(kDisplay);
    EXPECT_TRUE(set.Source().IsBound());
}

TEST_F(ColorSpaceSourceTest, ProfileValuesAreLookedUpByTheTextAfterTheLastUnderscore)
{
    ColorSpaceDataSet set(kDisplay);
    ColorProfileValues out;
    EXPECT_FALSE(set.GetProfileValues("sRGB", out));
    ColorSpaceEntry rgb;
    rgb.colorProfileValues.values[ColorProfileValues::Type] = 7;
    set.gammaRampRecords["RGB"] = rgb;
    set.gammaRampRecords["Plain"] = ColorSpaceEntry{};
    // "ColorProfileData_Adobe_RGB" is cut to "RGB", which is stored. "Plain" has no underscore and
    // is looked up whole, while "ColorProfileData_Adobe" becomes "Adobe", which no record has.
    EXPECT_TRUE(set.GetProfileValues("ColorProfileData_Adobe_RGB", out));
    EXPECT_EQ(out.values[ColorProfileValues::Type], 7);
    EXPECT_TRUE(set.GetProfileValues("Plain", out));
    EXPECT_FALSE(set.GetProfileValues("ColorProfileData_Adobe", out));
}

TEST_F(ColorSpaceSourceTest, TheSeventhGmSourceFindsTheNameListRefilled)
{
    for (int i = 1; i <= 6; ++i) {
        Lay("gm_" + std::to_string(i) + ".ini", "");
    }
    std::vector<std::string> claimed;
    for (int i = 1; i <= 7; ++i) {
        // Each set ends before the next is made, and still the second gets gm_2.ini: a claimed
        // name is not given back when its set goes. Only the seventh, after all six are used up,
        // starts again at gm_1.ini.
        ColorSpaceDataSet set({i, "ABC1234"});
        claimed.push_back(set.Source().FileName());
    }
    EXPECT_EQ(claimed, (std::vector<std::string>{"gm_1.ini", "gm_2.ini", "gm_3.ini", "gm_4.ini", "gm_5.ini",
                                                 "gm_6.ini", "gm_1.ini"}));
}

Platform::MachineMonitor Monitor(const char* pnp, std::uint16_t product, bool active = true)
{
    Platform::MachineMonitor m;
    m.pnpId = pnp;
    m.productCode = product;
    m.active = active;
    m.instanceId = std::string("5&") + pnp;
    return m;
}

TEST_F(ColorSpaceSourceTest, PnpCodesAreKeptPerAdapterDigitForActiveMonitorsBelowFive)
{
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Default();
    machine.adapters.resize(1);
    auto& outputs = machine.adapters[0].outputs;
    outputs.clear();
    auto output = [&](const char* name, std::vector<Platform::MachineMonitor> monitors) {
        Platform::MachineOutput o;
        o.deviceName = name;
        o.monitors = std::move(monitors);
        outputs.push_back(o);
    };
    output("\\\\.\\DISPLAY1", {Monitor("NRV", 0x3610)});
    // The inactive monitor comes first on purpose: display 2 must skip it and take ABC with
    // product 0x1234, giving "ABC1234".
    output("\\\\.\\DISPLAY2", {Monitor("OFF", 0x0001, false), Monitor("ABC", 0x1234)});
    output("\\\\.\\DISPLAY6", {Monitor("XYZ", 0x0006)});
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    EXPECT_EQ(SetupDisplayPnpCodes(), 0u);
    EXPECT_EQ(DisplayPnpCode(1), "NRV3610");
    EXPECT_EQ(DisplayPnpCode(2), "ABC1234");
    EXPECT_EQ(DisplayPnpCode(5), "");
    EXPECT_TRUE(IsKnownPanel(1));
    // A code can be kept without its panel being known: display 2 has "ABC1234" but is not a known
    // panel.
    EXPECT_FALSE(IsKnownPanel(2));
    EXPECT_FALSE(IsKnownPanel(6));
}

} // namespace
