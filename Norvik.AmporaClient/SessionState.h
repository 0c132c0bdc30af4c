// The suspension manager's session state: a string-keyed dictionary whose
// values are texts, numbers, Booleans or dictionaries of the same kind (a
// frame's own state). Dictionaries are shared: a frame's dictionary held in
// the session state is the one the frame writes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace Norvik::AmporaClient {

struct SessionValue;
using SessionStateMap = std::map<std::string, SessionValue, std::less<>>;

struct SessionValue {
    std::variant<std::string, std::int32_t, std::int64_t, bool, double, std::shared_ptr<SessionStateMap>> Value;
};

} // namespace Norvik::AmporaClient
