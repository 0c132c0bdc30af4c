// Ampora's "_sessionState.xml", a file any process of the user can write: a
// file either is refused as damaged or reads into a state that writes out and
// reads back the same.
#include "Norvik.AmporaClient/SessionStateXml.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using Norvik::AmporaClient::SessionStateMap;
using Norvik::AmporaClient::SessionValue;

bool Same(const SessionStateMap& a, const SessionStateMap& b);

bool Same(const SessionValue& a, const SessionValue& b)
{
    if (a.Value.index() != b.Value.index()) {
        return false;
    }
    if (const auto* x = std::get_if<double>(&a.Value)) {
        const double y = std::get<double>(b.Value);
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    if (const auto* x = std::get_if<std::shared_ptr<SessionStateMap>>(&a.Value)) {
        const auto& y = std::get<std::shared_ptr<SessionStateMap>>(b.Value);
        return *x && y && Same(**x, *y);
    }
    return a.Value == b.Value;
}

bool Same(const SessionStateMap& a, const SessionStateMap& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || !Same(x->second, y->second)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Norvik::AmporaClient;
    SessionStateMap state;
    try {
        state = DeserializeSessionState(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const SessionStateFormatError&) {
        return 0; // refused as the reader promises
    }
    // What was read must be written and read again unchanged.
    const SessionStateMap again = DeserializeSessionState(SerializeSessionState(state));
    if (!Same(state, again)) {
        std::abort();
    }
    return 0;
}
