// The base of every analytics data class: the class's version and the time the
// record was made, reported as "V" and "DT" ahead of the class's own fields.
#pragma once

#include "Norvik.Analytics/DataClasses/DataClassType.h"

#include <optional>
#include <string>

namespace Norvik::Analytics {

class BaseDataClass {
public:
    virtual ~BaseDataClass() = default;

    // The declaration of the concrete class.
    virtual const DataClassType& Type() const = 0;

    static const DataClassType& StaticType();

    std::optional<std::string> Version;
    std::optional<Platform::LocalDateTime> DateTime;

protected:
    // `concrete` is the declaration of the class being made; it must carry a
    // class descriptor (std::runtime_error otherwise).
    explicit BaseDataClass(const DataClassType& concrete);
    BaseDataClass(const BaseDataClass&) = default;
    BaseDataClass& operator=(const BaseDataClass&) = default;
};

} // namespace Norvik::Analytics
