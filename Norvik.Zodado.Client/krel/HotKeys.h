// KREL hot-key commands: the last hot key and the single scan code, 32-bit
// numbers carried in 64-bit variables. Every command catches every failure and
// answers false.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class HotKeys {
public:
    HotKeys() = default;

    bool GetLastHotKey(std::uint64_t& ulLastHotKey) const;
    bool GetSingleScanCode(std::uint64_t& ulSingleScanCode) const;
    // Sends the low 32 bits only.
    bool SetSingleScanCode(std::uint64_t ulSingleScanCode) const;
    // Always true; the flag tells whether the scan code could be read.
    bool GetSingleScanCodeSupported(bool& bSupported) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
