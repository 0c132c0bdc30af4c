// A colour mode's ".3dl" table, which any program of the machine can write in
// the calibration folder, on its way to an IGCL output: read as the profile
// reads it, turned into the control library's doubles and shown through a
// 17-point 3D LUT. Whatever the file holds, the table is whole and every
// colour shown stays within 0..1.
#include "Platform/vendor/igcl/IgclShownColour.h"
#include "Vistrel/color/plugins/LutForms.h"
#include "Vistrel/display/ColorProfile3D.h"
#include "fuzz/support/FuzzInputFile.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    static Lumira::ColorProfile3D profile(u"Fuzz");
    auto slot = std::make_unique<Lumira::ProfileSlot>();
    if (!profile.ReadTableFile(
            Fuzz::WriteInputFile(Lumira::CalibrationFolder() + "Fuzz.3dl",
                                 std::string_view(reinterpret_cast<const char*>(data), size)),
            *slot, u"Fuzz"))
        return 0;
    const auto bytes = Lumira::LutForms::ProfileTableToDouble(slot->table.data());
    if (bytes.size() != Lumira::LutForms::kDoubleBytes)
        std::abort();
    Platform::Igcl::IgclBlockState block;
    block.type = Platform::Igcl::kBlockTypeThreeDLut;
    block.samples = Lumira::LutForms::kGrid;
    block.values.resize(Lumira::LutForms::kEntries * 3);
    std::memcpy(block.values.data(), bytes.data(), bytes.size());
    const Platform::Igcl::IgclShownColour shown({block});
    for (const Platform::Igcl::Colour in : {Platform::Igcl::Colour{0, 0, 0}, {1, 1, 1}, {0.3, 0.6, 0.9}, {0.99, 0.01, 0.5}}) {
        for (const double channel : shown.Show(in)) {
            if (!(channel >= 0.0 && channel <= 1.0))
                std::abort();
        }
    }
    return 0;
}
