// A machine with one display source, a GDI display on it, and colour-space
// data laid as a "ct.dat" in the program folder, for the colour maths tests.
#pragma once

#include "Platform/display/GammaRamps.h"
#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/tests/ColorSpaceTestSupport.h"
#include "Vistrel/display/tests/ColorTableImage.h"

#include <gtest/gtest.h>

namespace ColorMathTesting {

inline constexpr const char* kModelId = "NVK4E21";
inline constexpr float kSrgb[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f};

class ColorMathTest : public ColorSpaceTesting::ColorSpaceTest {
protected:
    void SetUp() override
    {
        ColorSpaceTest::SetUp();
        Platform::SimulatedMachine machine;
        auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 1));
        adapter.outputs = {Simulators::MakeOutput(1, RECT{0, 0, 1920, 1080}, Simulators::MakeMonitor("panel", "NVK", 0x4E21, "Panel"))};
        ASSERT_TRUE(Platform::SetCurrentMachine(machine));
        display_.SetDisplayNumber(1);
    }

    // A table for the display's model id with sRGB primaries (unless given).
    static ColorSpaceTesting::TableImage Table(const float (&primaries)[8] = kSrgb)
    {
        ColorSpaceTesting::TableImage table;
        table.Text(0, kModelId);
        table.Primaries(primaries);
        return table;
    }
    static void LayTable(const ColorSpaceTesting::TableImage& table) { Lay("ct.dat", table.bytes); }

    CGdiApiDisplay display_;
};

} // namespace ColorMathTesting
