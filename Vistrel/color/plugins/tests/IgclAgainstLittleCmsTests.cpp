// The colour an IGCL output shows for a mode's table, beside what LittleCMS
// computes from the same table as a 17-point CLUT.
#include "Vistrel/color/plugins/tests/ColourTestSupport.h"

#include "Platform/vendor/igcl/IgclShownColour.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace Lumira::ColourTesting {
namespace {

std::array<double, 3> Curved(double r, double g, double b)
{
    return {std::pow(r, 1.8) * 0.9 + 0.05 * g, 0.2 * r + 0.7 * std::sqrt(g) + 0.1 * b, 1.0 - 0.8 * b * b};
}

using IgclAgainstLittleCms = ColourTest;

TEST_F(IgclAgainstLittleCms, AnIgclOutputShowsAModesTableWithinOneSixteenBitStepOfLittleCms)
{
    Use(Road::Igcl);
    ASSERT_TRUE(WriteProfile(Curved));
    ColorProfile3D profile(u"SDC416C");
    ColorModeData mode;
    ASSERT_TRUE(profile.FindMode(u"Photo(AdobeRGB)", mode));
    auto& graphics = StartGraphics();
    ASSERT_TRUE(graphics.Set3DLut(0, mode.table, LutForms::kPackedBytes));
    const auto shown = Platform::Igcl::IgclShownColour::Of(kPanelOutput);
    ASSERT_TRUE(shown);

    // The same table built for LittleCMS straight from the map, quantised as
    // the profile file and its reader quantise it (12 bits in the file, 8 in
    // the profile): red index outermost, as a CLUT's first input.
    std::vector<cmsUInt16Number> clut;
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b) {
                for (const double value : Curved(r / 16.0, g / 16.0, b / 16.0)) {
                    const long byte = std::clamp(std::lround(value * 4080) / 16, 0L, 255L);
                    clut.push_back(static_cast<cmsUInt16Number>(std::lround(byte * 65535.0 / 255.0)));
                }
            }
        }
    }
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    cmsPipeline* pipeline = cmsPipelineAlloc(context, 3, 3);
    ASSERT_NE(pipeline, nullptr);
    ASSERT_TRUE(cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocCLut16bit(context, 17, 3, 3, clut.data())));

    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 65535);
    double worst = 0;
    for (int n = 0; n < 2000; ++n) {
        const cmsUInt16Number in[3] = {static_cast<cmsUInt16Number>(level(random)), static_cast<cmsUInt16Number>(level(random)),
                                       static_cast<cmsUInt16Number>(level(random))};
        cmsUInt16Number expected[3];
        cmsPipelineEval16(in, expected, pipeline);
        const auto out = shown->Show({in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0});
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(out[c] * 65535 - expected[c]));
        }
    }
    EXPECT_LE(worst, 1.0);
    cmsPipelineFree(pipeline);
    cmsDeleteContext(context);
}

} // namespace
} // namespace Lumira::ColourTesting
