// The charge manager's helper view model; for now only its request to the
// home page to open the battery schedule page.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"

namespace Norvik::AmporaClient::HelperViewModels {

class BatteryChargeHelperViewModel {
public:
    // Raised (sender-less) when the user chose the charging scheduler.
    static inline Helpers::PageSignal ChargeSchedulerSelected;
};

} // namespace Norvik::AmporaClient::HelperViewModels
