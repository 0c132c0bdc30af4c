// The application's one analytics event record, shared by the client library,
// the background tasks and the application (each refers to this class).
#pragma once

#include "Norvik.Analytics/DataClasses/BaseDataClass.h"

#include <optional>
#include <string>

namespace Norvik::Analytics {

class PeakShiftTempDataClasses : public BaseDataClass {
public:
    PeakShiftTempDataClasses();

    static const DataClassType& StaticType();
    const DataClassType& Type() const override { return StaticType(); }

    std::optional<std::string> EventId;
    std::optional<std::string> EventCategory;
    std::optional<std::string> EventType;
    std::optional<std::string> EventName;
    std::optional<std::string> EventPar1;
    std::optional<std::string> EventPar2;
    std::optional<std::string> EventPar3;
    std::optional<std::string> EventPar4;
    std::optional<std::string> EventPar5;
};

} // namespace Norvik::Analytics
