// What a module read from a request: status 0 with the derived record's data,
// or the failure status to answer with.
#pragma once

#include <cstdint>

namespace Simulators::Service {

template <class Record>
struct RequestOutcome {
    std::int32_t status = 0;

    static Record Failed(std::int32_t failure)
    {
        Record out;
        out.status = failure;
        return out;
    }
};

} // namespace Simulators::Service
