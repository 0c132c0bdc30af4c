// The colour plug-ins' fixture: the plug-ins' test product with the machine's
// displays as plug-in 3, an initialised display layer, and the machines of
// ColourMachines.
#pragma once

#include "Vistrel/color/plugins/GraphicCardApiPlugin_Vistrel.h"
#include "Vistrel/color/plugins/LutForms.h"
#include "Vistrel/color/plugins/testing/ColourMachines.h"
#include "Vistrel/display/ColorProfile3D.h"
#include "Vistrel/display/tests/DisplayTestSupport.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/vendor/cui/CuiExternalFake.h"
#include "Platform/vendor/igcl/IgclLibrary.h"

#include <gtest/gtest.h>

namespace Lumira::ColourTesting {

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
        if (cui_) {
            ASSERT_TRUE(SUCCEEDED(Platform::CoInitialize()));
        }
        ASSERT_TRUE(UseMachine(road));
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
