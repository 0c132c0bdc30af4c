// Screen names of the all-in-one product line: a cloned screen is named by
// all its displays, and the product's own panel goes without its serial.
#pragma once

#include "Vistrel/partition/ScreenUtil.h"

namespace Lumira {

class IDdc;

class ScreenUtil_NorvikAIO : public ScreenUtil {
public:
    // `ddc` helps to tell the product's panel; it may be null.
    explicit ScreenUtil_NorvikAIO(IDisplay* displays, IDdc* ddc = nullptr) : ScreenUtil(displays), ddc_(ddc) {}

    // A screen shown on several displays: their descriptions joined by " | ".
    // Otherwise as the base, except that the product's panel shows its
    // description alone.
    std::string GetDisplayName(const DisplayInfo& record) override;

private:
    IDdc* ddc_;
};

} // namespace Lumira
