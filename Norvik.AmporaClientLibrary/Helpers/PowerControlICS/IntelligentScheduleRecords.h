// Typed records of the intelligent charge and hibernate schedule documents:
// two windows per day. Conventions as for the peak-shift records.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/DocumentRecords.h"

#include <optional>
#include <string>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControlICS {

using Records::KrelNamespace;

struct Timespan {
    std::optional<std::string> Start1;
    std::optional<std::string> Stop1;
    std::optional<std::string> Start2;
    std::optional<std::string> Stop2;

    // A present time counts, even an empty text.
    bool HoldsAnyTime() const { return Start1 || Stop1 || Start2 || Stop2; }

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Leaf("Start1", self.Start1);
        v.Leaf("Stop1", self.Stop1);
        v.Leaf("Start2", self.Start2);
        v.Leaf("Stop2", self.Stop2);
    }
};

// The charge and the hibernate week share every record below their roots.
using Day = Records::Day<Timespan>;
using Data = Records::Week<Day>;
using Input = Records::Input<Data>;
using Output = Records::Output<Data>;

using SetIntelligentSchedulerTimesInput = Records::Request<"SetIntelligentSchedulerTimesInput", Input>;
using SetIntelligentHibernateTimesInput = Records::Request<"SetIntelligentHibernateTimesInput", Input>;

using GetIntelligentChargeSchedulerOutput =
    Records::Reply<"GetIntelligentChargeSchedulerOutput", Records::KrelScope::RootOnly, Output>;
using GetIntelligentHibernateTimesOutput =
    Records::Reply<"GetIntelligentHibernateTimesOutput", Records::KrelScope::RootOnly, Output>;

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControlICS
