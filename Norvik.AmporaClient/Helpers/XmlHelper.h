// Typed power-control records to XML and back: the client library's helper,
// with "schemas-norvik-com.krel" as the default namespace when asked for.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"

namespace Norvik::AmporaClient::Helpers {

using AmporaClientLibrary::Helpers::TextEncoding;
using AmporaClientLibrary::Helpers::XmlHelperError;
using XmlHelper = AmporaClientLibrary::Helpers::XmlHelper;

} // namespace Norvik::AmporaClient::Helpers
