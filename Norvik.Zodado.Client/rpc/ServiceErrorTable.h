// A service module's code table: the n-th text (from 1) is the text of the
// module's application code n.
#pragma once

#include "Norvik.Zodado.Client/rpc/ErrorTable.h"

#include <initializer_list>

namespace Norvik::Zodado::Client::Error {

// Built once per module and never freed: lookups may still run while statics go.
const ErrorTable* NumberedServiceErrors(std::initializer_list<const char*> texts);

} // namespace Norvik::Zodado::Client::Error
