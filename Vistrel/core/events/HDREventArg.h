// "display.hdr": the product display's HDR state, 1 on, 0 off; raised by the
// displays plug-in, read by the DDC and on-screen-display plug-ins and the pages.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/system/GlobalNames.h"

#include <cstdint>
#include <string>

namespace Lumira {

class HDREventArg : public DataEventArgs {
public:
    explicit HDREventArg(std::int32_t hdr) : DataEventArgs(std::string(GlobalNames::HdrEvent)), hdr(hdr) {}

    std::int32_t hdr;
};

} // namespace Lumira
