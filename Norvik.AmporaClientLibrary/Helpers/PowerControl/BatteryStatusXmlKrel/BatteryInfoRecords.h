// Typed records of the battery information document: every element in the
// krel namespace, the seventeen readings as text.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/DocumentRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers::PowerControl::BatteryStatusXmlKrel {

// The innermost level of the reply: GetBatteryInfoOutput holds Output, which holds Data, which
// holds these leaves. Values stay as the document's text, so a user that needs numbers must
// convert them and handle text that does not parse.
struct Data {
    // An empty optional means no value is held, which is distinct from an element with empty text.
    std::optional<std::string> DesignCapacity, LastFullChargeCapacity, RemainingCapacity, MaxError, CycleCount,
        Temperature, Voltage, Current, DesignVoltage, StatusWord, CellVoltage1, CellVoltage2, CellVoltage3,
        CellVoltage4, SerialNumber, Manufacturer, CTLabel;

    // Self is deduced, so one list serves const and changeable records alike, and the visitor
    // decides what is done with each leaf.
    template <class Self, class V>
    static void Fields(Self& self, V& v)
    {
        // Visitors meet the leaves in this order. A new reading needs both a member above and a
        // line here; without the line it still compiles, but no visitor ever sees it.
        v.Leaf("DesignCapacity", self.DesignCapacity);
        v.Leaf("LastFullChargeCapacity", self.LastFullChargeCapacity);
        v.Leaf("RemainingCapacity", self.RemainingCapacity);
        v.Leaf("MaxError", self.MaxError);
        v.Leaf("CycleCount", self.CycleCount);
        v.Leaf("Temperature", self.Temperature);
        v.Leaf("Voltage", self.Voltage);
        v.Leaf("Current", self.Current);
        v.Leaf("DesignVoltage", self.DesignVoltage);
        v.Leaf("StatusWord", self.StatusWord);
        v.Leaf("CellVoltage1", self.CellVoltage1);
        v.Leaf("CellVoltage2", self.CellVoltage2);
        v.Leaf("CellVoltage3", self.CellVoltage3);
        v.Leaf("CellVoltage4", self.CellVoltage4);
        v.Leaf("SerialNumber", self.SerialNumber);
        v.Leaf("Manufacturer", self.Manufacturer);
        v.Leaf("CTLabel", self.CTLabel);
    }
};

using Output = Records::Output<Data>;

using GetBatteryInfoTimesOutputKrel = Records::Reply<"GetBatteryInfoOutput", Records::KrelScope::All, Output>;

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControl::BatteryStatusXmlKrel

namespace Norvik::AmporaClientLibrary::Helpers::PowerControl {

// The battery information record the direct service road fills; the same
// document as GetBatteryInfoTimesOutputKrel.
struct GetBatteryInfoOutputBraxis : BatteryStatusXmlKrel::GetBatteryInfoTimesOutputKrel {};

} // namespace Norvik::AmporaClientLibrary::Helpers::PowerControl
