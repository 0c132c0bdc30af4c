// The file form of the session state ("_sessionState.xml"): the root
// "ArrayOfKeyValueOfstringanyType" with one "KeyValueOfstringanyType" per
// entry, each holding a "Key" and a "Value" typed by its "i:type" attribute
// ("string", "int", "long", "boolean", "double", or
// "ArrayOfKeyValueOfstringanyType" for a nested dictionary, whose entries are
// its children). Type names may carry a prefix ("d3p1:string").
//
// The file is outside input (any process of the user may write it): reading
// refuses, with SessionStateFormatError, what is not well-formed, nests deeper
// than Platform::MaxXmlNesting, has another root or an entry without its key
// or value, a key twice in one dictionary, an unknown type or a value that
// does not read as its type.
#pragma once

#include "Norvik.AmporaClient/SessionState.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient {

class SessionStateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string SerializeSessionState(const SessionStateMap& state);
SessionStateMap DeserializeSessionState(std::string_view xml);

} // namespace Norvik::AmporaClient
