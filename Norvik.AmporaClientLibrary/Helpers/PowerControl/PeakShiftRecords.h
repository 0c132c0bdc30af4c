// Typed records of the peak-shift schedule documents. A field that is empty
// (nullopt) is left out when written and stays empty when its element is
// missing; every leaf is text, kept as it stands.
//
// Each record lists its elements in document order in Fields(); root records
// also name their root element and the namespaces of root and descendants.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/DocumentRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControl {

using Records::KrelNamespace;

struct Timespan {
    std::optional<std::string> Start;
    std::optional<std::string> Stop;

    // A present time counts, even an empty text.
    bool HoldsAnyTime() const { return Start || Stop; }

    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        v.Leaf("Start", self.Start);
        v.Leaf("Stop", self.Stop);
    }
};

// Every day record of the week has the one shape.
using Day = Records::Day<Timespan>;
using Data = Records::Week<Day>;
using Input = Records::Input<Data>;
using Output = Records::Output<Data>;

using SetPeakShiftTimesInput = Records::Request<"SetPeakShiftTimesInput", Input>;

// The schedule as the in-process command returns it: the root in the krel
// namespace, everything below in none.
using GetPeakShiftTimesOutput = Records::Reply<"GetPeakShiftTimesOutput", Records::KrelScope::RootOnly, Output>;

// The same schedule as the desktop component sends it: no namespace at all.
using GetPeakShiftTimesOutputKrel = Records::Reply<"GetPeakShiftTimesOutput", Records::KrelScope::None, Output>;

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControl
