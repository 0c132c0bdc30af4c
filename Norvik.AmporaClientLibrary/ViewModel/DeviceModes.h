// The device modes the firmware applies, with the values of its setting.
#pragma once

#include <cstdint>

namespace Norvik::AmporaClientLibrary::ViewModel {

enum class DeviceModes : std::int32_t {
    Cool = 2,
    BatterySaver = 3, // never written nor read back
    Performance = 4,
    Quiet = 5,
    Veyra = 6,
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
