// The application's bound commands are the client library's DelegateCommand:
// it holds its target weakly, is enabled from construction, and Execute runs
// the handler once on a living target, whatever the parameter.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/DelegateCommand.h"

namespace Norvik::AmporaClient::Helpers {

using DelegateCommand = AmporaClientLibrary::Helpers::DelegateCommand;

} // namespace Norvik::AmporaClient::Helpers
