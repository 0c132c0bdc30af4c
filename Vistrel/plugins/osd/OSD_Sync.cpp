/*
 * Carries single control codes between the computer and a monitor over DDC, with a memory of what
 * was written so that a repeated value costs no second write. Init must supply the plug-ins first;
 * without DDC neither direction does anything but trace.
 */
#include "Vistrel/plugins/osd/OSD_Sync.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/osd/OSD_Brightness.h"

namespace Lumira {

void OSD_Sync::Init(IDdc* ddc, IWmiBrightness* wmi, OSD_Brightness* brightness)
{
    ddc_ = ddc;
    wmi_ = wmi;
    brightness_ = brightness;
}

void OSD_Sync::WriteToMonitor(std::uint32_t display, std::int32_t code, std::int32_t value)
{
    if (ddc_ == nullptr || !ddc_->GetSupportedValues(display, code, nullptr)) {
        return;
    }
    std::map<std::int32_t, std::int32_t> codes;
    written_.Get(display, codes);
    const auto last = codes.find(code);
    if (last != codes.end() && last->second == value) {
        return;
    }
    if (!ddc_->SetVCP(display, code, value)) {
        return; // not taken: the next change writes it again
    }
    // Recorded only after the write succeeded, in a copy that still holds the display's other
    // codes, because Set replaces the whole map.
    codes[code] = value;
    written_.Set(display, std::move(codes));
}

void OSD_Sync::syncFromScaler(std::uint32_t display, std::int32_t code)
{
    DebugPrintW("[OSD_Sync::syncFromScaler] vcp = %xh.\n", code);
    std::int32_t minimum = 0, maximum = 0, current = 0;
    // The read comes first in the condition so that it is made for every code, although only
    // brightness is acted on afterwards.
    if (ddc_ != nullptr && ddc_->GetVCP(display, code, minimum, maximum, current) &&
        code == VcpCode::Brightness) {
        DebugPrintW("[OSD_Sync::syncFromScaler] vcp = %xh, value = %d.\n", code, current);
        if (wmi_ != nullptr && brightness_ != nullptr && wmi_->IsSupported()) {
            brightness_->SetBrightness(display, current);
        }
    }
    DebugPrintW("[OSD_Sync::syncFromScaler] ended.\n");
}

} // namespace Lumira
