/*
 * Answers the night-mode schedule interface with constants: the schedule reads as off, and setters
 * accept their values without keeping them.
 */
#include "Vistrel/plugins/NightModeSchedule.h"

namespace Lumira {

NightModeSchedule::NightModeSchedule(IProduct* owner, IDdc& ddc) : owner_(owner), ddc_(ddc) {}
// There is nothing to release, as the owner and the DDC interface are borrowed.
NightModeSchedule::~NightModeSchedule() = default;

bool NightModeSchedule::IsEnabled() { return false; }
void NightModeSchedule::SetEnabled(bool) {}
// Midnight is reported with success, so true does not show that a time was set.
bool NightModeSchedule::GetBeginTime(std::int32_t& hour, std::int32_t& minute) { hour = minute = 0; return true; }
bool NightModeSchedule::SetBeginTime(std::int32_t, std::int32_t) { return true; }
bool NightModeSchedule::GetEndTime(std::int32_t& hour, std::int32_t& minute) { hour = minute = 0; return true; }
bool NightModeSchedule::SetEndTime(std::int32_t, std::int32_t) { return true; }
std::int32_t NightModeSchedule::GetNightMode(std::uint32_t) { return 9; }
bool NightModeSchedule::SetNightMode(std::uint32_t, std::int32_t) { return true; }
// Clearing the list keeps a caller's earlier values from passing as an answer.
std::int32_t NightModeSchedule::GetNightModeValues(std::uint32_t, std::vector<std::int32_t>& values)
{
    values.clear();
    return 0;
}
void NightModeSchedule::Poll() {}
std::int32_t NightModeSchedule::IsDisplayKnown(std::uint32_t) { return 0; }
void NightModeSchedule::OnDisplayModeSet(std::uint32_t, std::int32_t) {}
void NightModeSchedule::SetPolling(bool, std::uint32_t) {}
void NightModeSchedule::LoadNightSchedule() {}
void NightModeSchedule::StopScheduleTimer() {}

} // namespace Lumira
