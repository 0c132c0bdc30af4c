// The status number of the smart power adapter; the battery test judges it.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class SmartAdapter {
public:
    SmartAdapter() = default;

    // False, number unchanged, on any failure.
    bool GetStatus(std::uint64_t& ulStatus) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
