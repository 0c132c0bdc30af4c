// Turns the battery information document's Data element into the battery
// status page's display texts: design energy, health, temperature, serial
// number and cycle count, numbers in the current culture.
//
// No record for an absent element or a design capacity of 0 (health would
// divide by it). A numeric field that is not a number in the current culture
// throws std::invalid_argument; absent numeric fields count as 0.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/BatteryStatusXmlKrel/BatteryInfoRecords.h"
#include "Norvik.AmporaClientLibrary/Model/BatteryDetails.h"

#include <optional>

namespace Norvik::AmporaClientLibrary::ViewModel {

std::optional<Model::BatteryDetails> BatteryInfoDataFill(
    const std::optional<Helpers::PowerControl::BatteryStatusXmlKrel::Data>& data);

} // namespace Norvik::AmporaClientLibrary::ViewModel
