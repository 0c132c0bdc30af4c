// A display's colour-mode files in the calibration folder, which any program
// of the machine can write: the first byte picks a ".3dl" table or a ".cmv3"
// record, the rest is the file, read as the profile reads it.
#include "Vistrel/display/ColorProfile3D.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzInputFile.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <memory>
#include <string>

namespace {

std::string WriteFile(const std::string& name, std::string_view bytes)
{
    return Fuzz::WriteInputFile(Lumira::CalibrationFolder() + name, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    static Lumira::ColorProfile3D profile(u"Fuzz");
    static auto slot = std::make_unique<Lumira::ProfileSlot>();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t kind = input.Byte();
    const std::string_view bytes = input.Rest();
    if (kind % 2 == 0) {
        (void)profile.ReadTableFile(WriteFile("Fuzz.3dl", bytes), *slot, u"Fuzz");
    } else {
        Lumira::ColorModeData mode;
        if (Lumira::ReadModeFile(WriteFile("Fuzz.cmv3", bytes), mode))
            (void)profile.SetMode(u"Fuzz", mode);
    }
    return 0;
}
