// A colour mode's 17-point table on an IGCL output: made ready (the profile's
// packed table turned into the control library's doubles and uploaded by the
// graphics-card colour plug-in) and a 1920 x 1080 8-bit frame shown through
// the output's pipeline, beside LittleCMS building a device link of the same
// CLUT and transforming the same frame.
#include "Vistrel/color/plugins/GraphicCardApiPlugin_Vistrel.h"
#include "Vistrel/color/plugins/LutForms.h"
#include "Vistrel/color/plugins/testing/ColourMachines.h"
#include "Vistrel/display/ColorProfile3D.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/vendor/igcl/IgclShownColour.h"
#include "benchmarks/BenchStateRoot.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

using namespace Lumira;

constexpr std::size_t kPixels = 1920 * 1080;

// The colour mapping written into the test profile, curved and mixing channels so that the table
// is no plain identity. Inputs from 0 to 1 stay in that range: white (1, 1, 1) gives (0.95, 1.0,
// 0.2) and black gives (0, 0, 1).
std::array<double, 3> Curved(double r, double g, double b)
{
    return {std::pow(r, 1.8) * 0.9 + 0.05 * g, 0.2 * r + 0.7 * std::sqrt(g) + 0.1 * b, 1.0 - 0.8 * b * b};
}

// All that the four benchmarks share: the simulated machine, the plug-ins, the mode's table in
// both forms and one frame. The state root is declared first, so it is destroyed last, after the
// product that was built on it.
struct Fixture {
    Norvik::Benchmarks::BenchStateRoot root;
    Testing::PluginTestProduct product;
    GraphicCardApiPlugin_Vistrel* graphics = nullptr;
    std::uint32_t panel = 0;
    ColorModeData mode;
    std::unique_ptr<ColorProfile3D> profile;
    std::vector<cmsUInt16Number> clut; // the mode's table as a CLUT, red index outermost
    std::vector<std::uint8_t> frame;

    Fixture()
    {
        // The machine and the profile are set up before the profile is opened and the plug-ins are
        // asked for. Each step that fails throws, so no benchmark runs on a half-built fixture.
        if (!ColourTesting::UseMachine(ColourTesting::Road::Igcl) || !ColourTesting::WriteProfile(Curved)) {
            throw std::runtime_error("the IGCL machine or its profile could not be set up");
        }
        profile = std::make_unique<ColorProfile3D>(u"SDC416C");
        if (!profile->FindMode(u"Photo(AdobeRGB)", mode) || mode.table == nullptr) {
            throw std::runtime_error("the profile has no table");
        }
        product.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                             return new Testing::MachineDisplaysPlugin(owner);
                         }));
        product.Register(PluginIds::GraphicsColour, Testing::MakePluginFactory([](IProduct* owner) {
                             return new GraphicCardApiPlugin_Vistrel(owner);
                         }));
        // The casts give null for a missing plug-in as well as for one of another type, so the
        // single test below covers both.
        auto* displays = dynamic_cast<Testing::MachineDisplaysPlugin*>(product.GetPlugin(PluginIds::Displays));
        graphics = dynamic_cast<GraphicCardApiPlugin_Vistrel*>(product.GetPlugin(PluginIds::GraphicsColour));
        if (displays == nullptr || graphics == nullptr || graphics->GetState() != IPlugin::Ready) {
            throw std::runtime_error("the graphics-card colour plug-in is not ready");
        }
        panel = displays->GetCurrentDisplay();
        // Makes sure the table goes through the control library; on another road the figures would
        // carry the wrong label.
        if (graphics->GetVendorKind(panel) != IColorGraphicAPI::KindIgcl10) {
            throw std::runtime_error("the panel is not on the control library");
        }
        // The same doubles feed LittleCMS, so both sides work from one table. There are three
        // values per entry, in the order the CLUT needs.
        const auto doubles = LutForms::ProfileTableToDouble(mode.table);
        clut.resize(LutForms::kEntries * 3);
        for (std::size_t i = 0; i < clut.size(); ++i) {
            double value;
            // The doubles come as a byte buffer, so each is copied out rather than read through a
            // cast pointer, which would break the aliasing rules.
            std::memcpy(&value, doubles.data() + i * sizeof value, sizeof value);
            // Scales 0 to 1 onto the full 16-bit range, rounding to the nearest: 0.5 becomes
            // 32767.5 and is stored as 32768.
            clut[i] = static_cast<cmsUInt16Number>(std::lround(value * 65535));
        }
        // The fixed seed gives the same frame on each run. The distribution works on int because
        // the standard does not allow it a byte type.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> byte(0, 255);
        frame.resize(kPixels * 3);
        std::generate(frame.begin(), frame.end(), [&] { return static_cast<std::uint8_t>(byte(random)); });
    }
    // The plug-ins are deleted while the fixture's other members are still alive.
    ~Fixture() { product.DeletePlugins(); }

    bool MakeReady() const { return graphics->Set3DLut(panel, mode.table, LutForms::kPackedBytes); }

    // A device link of the CLUT and its 8-bit transform; null when LittleCMS refused.
    cmsHTRANSFORM LittleCmsTransform(cmsContext context) const
    {
        cmsHPROFILE link = cmsCreateProfilePlaceholder(context);
        cmsSetProfileVersion(link, 4.3);
        // A device link goes from device to device, so both its colour space and its connection
        // space are RGB.
        cmsSetDeviceClass(link, cmsSigLinkClass);
        cmsSetColorSpace(link, cmsSigRgbData);
        cmsSetPCS(link, cmsSigRgbData);
        cmsPipeline* pipeline = cmsPipelineAlloc(context, 3, 3);
        // The grid has 17 points a side with three inputs and three outputs, 17 * 17 * 17 * 3 =
        // 14739 values, which the resized CLUT must hold.
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocCLut16bit(context, 17, 3, 3, clut.data()));
        cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
        // Writing the tag stored a copy in the profile, so this pipeline is still ours to free.
        cmsPipelineFree(pipeline);
        // The link already holds both ends, so there is no output profile. The flag asks for 17
        // grid points, keeping LittleCMS at the table's own resolution.
        cmsHTRANSFORM transform = cmsCreateTransformTHR(context, link, TYPE_RGB_8, nullptr, TYPE_RGB_8,
                                                        INTENT_PERCEPTUAL, cmsFLAGS_GRIDPOINTS(17));
        cmsCloseProfile(link);
        return transform;
    }
};

Fixture& TheFixture()
{
    // Built on the first call, which each benchmark makes before its timed loop, and then shared
    // by all of them.
    static Fixture fixture;
    return fixture;
}

void BM_IgclTableReady(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        if (!f.MakeReady()) {
            state.SkipWithError("the table was not taken");
            // After an error is reported the loop must be left by hand, as the library does not
            // stop it.
            break;
        }
    }
}
BENCHMARK(BM_IgclTableReady)->Unit(benchmark::kMicrosecond);

void BM_LittleCmsDeviceLink(benchmark::State& state)
{
    Fixture& f = TheFixture();
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    for (auto _ : state) {
        // The whole road is timed, from an empty profile to the transform and its deletion; only
        // the context is made once outside.
        cmsHTRANSFORM transform = f.LittleCmsTransform(context);
        if (transform == nullptr) {
            state.SkipWithError("LittleCMS made no transform");
            break;
        }
        cmsDeleteTransform(transform);
    }
    cmsDeleteContext(context);
}
BENCHMARK(BM_LittleCmsDeviceLink)->Unit(benchmark::kMicrosecond);

void BM_IgclFrame(benchmark::State& state)
{
    Fixture& f = TheFixture();
    // Uploads the table itself, since a filter or a shuffled order may mean that the upload
    // benchmark has not run before this one.
    if (!f.MakeReady()) {
        state.SkipWithError("the table was not taken");
        return;
    }
    const auto shown = Platform::Igcl::IgclShownColour::Of(ColourTesting::kPanelOutput);
    if (!shown) {
        state.SkipWithError("the output is unknown");
        return;
    }
    // One output buffer serves every iteration, so allocation is not part of the frame's time.
    std::vector<std::uint8_t> out(f.frame.size());
    for (auto _ : state) {
        shown->ShowFrame(f.frame.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is a pixel, here and for LittleCMS, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}
BENCHMARK(BM_IgclFrame)->Unit(benchmark::kMillisecond);

void BM_LittleCmsFrame(benchmark::State& state)
{
    Fixture& f = TheFixture();
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    cmsHTRANSFORM transform = f.LittleCmsTransform(context);
    if (transform == nullptr) {
        state.SkipWithError("LittleCMS made no transform");
        cmsDeleteContext(context);
        return;
    }
    std::vector<std::uint8_t> out(f.frame.size());
    for (auto _ : state) {
        cmsDoTransform(transform, f.frame.data(), out.data(), static_cast<cmsUInt32Number>(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
    // The transform was made in this context, so it has to go first.
    cmsDeleteTransform(transform);
    cmsDeleteContext(context);
}
BENCHMARK(BM_LittleCmsFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Each ratio is the first time divided by the second, so a figure below 1 means the IGCL side
    // was faster.
    return Norvik::Benchmarks::RunAndCompare(argc, argv,
                                             {{"IGCL table made ready / LittleCMS device link", "BM_IgclTableReady",
                                               "BM_LittleCmsDeviceLink"},
                                              {"IGCL frame / LittleCMS frame", "BM_IgclFrame", "BM_LittleCmsFrame"}});
}
