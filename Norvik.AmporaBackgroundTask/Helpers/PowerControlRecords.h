// The background tasks' forms of the power-control records: the library's
// records under the background namespaces, so both sides read and write the
// documents alike. The background side has the peak-shift reply family and
// the whole intelligent charge and hibernate family; nothing else. The walk
// over a week's days (Records::ForEachDay, Records::DayOf) is the library's.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/PowerControlICS/IntelligentScheduleRecords.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace Records = Norvik::AmporaClientLibrary::Helpers::Records;

} // namespace Norvik::AmporaBackgroundTask::Helpers

namespace Norvik::AmporaBackgroundTask::Helpers::PowerControl {

namespace Library = Norvik::AmporaClientLibrary::Helpers::PowerControl;
using Library::Data;
using Library::GetPeakShiftTimesOutput;
using Library::Output;
using Library::Timespan;

} // namespace Norvik::AmporaBackgroundTask::Helpers::PowerControl

namespace Norvik::AmporaBackgroundTask::Helpers::PowerControlICS {

namespace Library = Norvik::AmporaClientLibrary::Helpers::PowerControlICS;
using Library::Data;
using Library::Day;
using Library::GetIntelligentChargeSchedulerOutput;
using Library::GetIntelligentHibernateTimesOutput;
using Library::Input;
using Library::Output;
using Library::SetIntelligentHibernateTimesInput;
using Library::SetIntelligentSchedulerTimesInput;
using Library::Timespan;

} // namespace Norvik::AmporaBackgroundTask::Helpers::PowerControlICS
