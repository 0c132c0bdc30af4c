/*
 * Forwards four menu keys to the product display over DDC while game mode is on, and clears the
 * key code again on request. HandleKey applies the mode and system conditions, SendDirectKey
 * checks the monitor and writes, and a false result leaves the key to the caller.
 */
#include "Vistrel/plugins/osd/GameOSD.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

std::uint16_t GameOSD::ForwardedValue(std::uint32_t key)
{
    switch (key) {
    case 0xE00078:
    case 0xE00079:
    case 0xE0007B:
    case 0xE0007F:
        // The low byte is kept under a 0xE000 prefix: 0xE00078 becomes 0xE078.
        return static_cast<std::uint16_t>(0xE000 | (key & 0xFF));
    default:
        return 0;
    }
}

IDdc* GameOSD::Ddc()
{
    // Only a found plug-in is kept; while the lookup gives null, each call tries again.
    if (ddc_ == nullptr) {
        ddc_ = PluginAs<IDdc>(product_, PluginIds::Ddc);
    }
    return ddc_;
}

bool GameOSD::HandleKey(std::uint32_t key, std::uint32_t /*repeat*/)
{
    if (mode_ == Off) {
        return false;
    }
    if (TestSystemInfo::HasType8Adapter() || TestSystemInfo::IsTessupSystem() ||
        TestSystemInfo::IsMarloDisplayAt(TestSystemInfo::GetProductDisplayIndex())) {
        return false;
    }
    // A mode other than Off and GameMode, such as 1, gets this far but still forwards nothing.
    return mode_ == GameMode && SendDirectKey(key);
}

bool GameOSD::SendDirectKey(std::uint32_t key)
{
    IDdc* ddc = Ddc();
    const std::uint32_t display = TestSystemInfo::GetProductDisplayIndex();
    // The null argument asks only whether the code is supported, without fetching its values.
    if (ddc == nullptr || !ddc->GetSupportedValues(display, VcpCode::OsdMenuKey, nullptr)) {
        return false;
    }
    const std::uint16_t value = ForwardedValue(key);
    if (value == 0) {
        return false;
    }
    // A write the DDC plug-in refused leaves the key to the on-screen-display plug-in.
    return ddc->SetVCP(display, VcpCode::OsdMenuKey, value);
}

void GameOSD::ResetKeys()
{
    // This must run before SetMode leaves game mode; afterwards it returns here and the last key
    // code is not cleared.
    if (mode_ != GameMode) {
        return;
    }
    IDdc* ddc = Ddc();
    const std::uint32_t display = TestSystemInfo::GetProductDisplayIndex();
    if (ddc != nullptr && ddc->GetSupportedValues(display, VcpCode::OsdMenuKey, nullptr)) {
        static_cast<void>(ddc->SetVCP(display, VcpCode::OsdMenuKey, 0)); // refused: the next reset clears it
    }
}

} // namespace Lumira
