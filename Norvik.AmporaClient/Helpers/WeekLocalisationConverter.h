// The day-name converter under its second name.
#pragma once

#include "Norvik.AmporaClient/Helpers/DayOfWeekLocalisationConverter.h"

namespace Norvik::AmporaClient::Helpers {

class WeekLocalisationConverter : public DayOfWeekLocalisationConverter {
public:
    using DayOfWeekLocalisationConverter::DayOfWeekLocalisationConverter;
};

} // namespace Norvik::AmporaClient::Helpers
