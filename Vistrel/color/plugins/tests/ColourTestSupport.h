// The colour plug-ins' fixture: the plug-ins' test product with the machine's
// displays as plug-in 3, an initialised display layer, and machines of one
// display each: an IGCL panel "SDC416C" (serial 12345678) whose outputs run a
// 1D LUT, matrix with offsets, 1D LUT, 3x3 and a 17-point 3D LUT; the same
// panel on GDI (no control library); an NVIDIA monitor; an older Intel (CUI)
// panel. Colour profiles are written to the calibration folder.
#pragma once

#include "Vistrel/color/plugins/GraphicCardApiPlugin_Vistrel.h"
#include "Vistrel/color/plugins/LutForms.h"
#include "Vistrel/display/ColorProfile3D.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/vendor/cui/CuiExternalFake.h"
#include "Platform/vendor/igcl/IgclLibrary.h"
#include "Platform/vendor/nvapi/NvApiLibrary.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace Lumira::ColourTesting {

inline constexpr const char* kPanelOutput = "\\\\.\\DISPLAY1";
inline constexpr const char* kPanelUid = "SDC416C (12345678)";

enum class Road { Igcl, Gdi, Nvidia, Cui };

inline Platform::MachineMonitor Panel()
{
    auto monitor = Simulators::MakeMonitor("panel", "SDC", 0x416C, "Panel");
    monitor.serialNumber = 12345678;
    Platform::RebuildEdid(monitor);
    return monitor;
}

// The machine of one road; the vendor library of the road is installed.
inline void UseMachine(Road road)
{
    Platform::SimulatedMachine machine;
    // The common user interface serves Intel processors up to the 11th generation.
    machine.cpuBrand = road == Road::Cui ? "Intel(R) Core(TM) i5-1135G7 CPU" : "";
    const bool nvidia = road == Road::Nvidia;
    auto& adapter = Simulators::AddAdapter(
        machine, nvidia ? Simulators::MakeAdapter("nv", "NVIDIA GeForce", 0x10DE, 0x25A2, 0)
                        : Simulators::MakeAdapter("igpu", "Intel(R) Iris(R) Xe Graphics", 0x8086,
                                                  road == Road::Cui ? 0x0416 : 0x9A49, 0x22D81E2B));
    auto monitor = Panel();
    monitor.ddc = Platform::MakeSpeakingDdc("Panel");
    monitor.ddc.readMs = 0;
    auto output = Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, monitor);
    output.primary = true;
    output.colorPipeline = {{1, 1024}, {4, 0}, {1, 1024}, {3, 0}, {2, 17}};
    adapter.driverVersion = "31.0.101.4255";
    adapter.outputs = {output};
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    ASSERT_TRUE(Simulators::SeedMachineRegistry(machine));
    switch (road) {
    case Road::Igcl:
        DisplayTesting::SetIntelDriverVersion("31.0.101.4255");
        Platform::Igcl::InstallIgclLibrary();
        break;
    case Road::Gdi: break;
    case Road::Nvidia: Platform::InstallNvApiModule(); break;
    case Road::Cui:
        ASSERT_TRUE(SUCCEEDED(Platform::CoInitialize()));
        Platform::Cui::InstallCuiExternal();
        break;
    }
}

// A ".3dl" file: red index outermost, blue innermost, 12-bit values of `map`
// (each channel 0..1 in, 0..1 out).
inline std::string TableFile(const std::function<std::array<double, 3>(double, double, double)>& map)
{
    std::ostringstream text;
    text << "# test table\n0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023\n";
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b) {
                const auto out = map(r / 16.0, g / 16.0, b / 16.0);
                text << std::lround(out[0] * 4080) << ' ' << std::lround(out[1] * 4080) << ' '
                     << std::lround(out[2] * 4080) << '\n';
            }
        }
    }
    return text.str();
}

inline void WriteCalibrationFile(const std::string& name, const std::string& content)
{
    const auto path = Platform::MapWindowsPath(CalibrationFolder() + name);
    ASSERT_TRUE(path);
    ASSERT_TRUE(Platform::CreateDirectoryChain(path->parent_path()));
    ASSERT_TRUE(Platform::WriteFileAtomic(*path, content));
}

// Every mode's 3D table from `map`, and the marker that the calibration is complete.
inline void WriteProfile(const std::function<std::array<double, 3>(double, double, double)>& map)
{
    const std::string table = TableFile(map);
    for (const auto& name : ColorModeNames()) {
        WriteCalibrationFile(Platform::Utf16ToUtf8(name) + ".3dl", table);
    }
    WriteCalibrationFile("calcomplete.done", "");
}

inline std::array<double, 3> Identity(double r, double g, double b) { return {r, g, b}; }

class ColourTest : public DisplayTesting::DisplaySdkTest {
protected:
    void SetUp() override
    {
        DisplaySdkTest::SetUp();
        // The plug-in makes its own display system.
        system_->Release();
        system_ = nullptr;
    }
    void TearDown() override
    {
        unstarted_.reset();
        product_.DeletePlugins();
        if (cui_) {
            Platform::CoUninitialize();
        }
        system_ = CreateDisplaySystem(); // released by the base
        DisplaySdkTest::TearDown();
    }

    void Use(Road road)
    {
        cui_ = road == Road::Cui;
        UseMachine(road);
    }

    // Plug-ins 3 and 41 registered and started (the product starts what it makes),
    // so 41 is initialised; or, when told, a plug-in 41 of the test's own, not started.
    GraphicCardApiPlugin_Vistrel& StartGraphics(bool start = true)
    {
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        product_.Register(PluginIds::GraphicsColour, Testing::MakePluginFactory([](IProduct* owner) {
                              return new GraphicCardApiPlugin_Vistrel(owner);
                          }));
        Displays();
        if (!start) {
            unstarted_ = std::make_unique<GraphicCardApiPlugin_Vistrel>(&product_);
            return *unstarted_;
        }
        return *dynamic_cast<GraphicCardApiPlugin_Vistrel*>(product_.GetPlugin(PluginIds::GraphicsColour));
    }

    Testing::MachineDisplaysPlugin& Displays()
    {
        return *dynamic_cast<Testing::MachineDisplaysPlugin*>(product_.GetPlugin(PluginIds::Displays));
    }
    std::uint32_t PanelId() { return Displays().GetCurrentDisplay(); }

    Testing::PluginTestProduct product_;
    std::unique_ptr<GraphicCardApiPlugin_Vistrel> unstarted_;
    bool cui_ = false;
};

} // namespace Lumira::ColourTesting
