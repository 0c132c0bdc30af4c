// The signal that runs the application-triggered background task
// "ApplicationTriggeredICSService" is the client library's: it requests the
// library's one application trigger, fire and forget, in the background process.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/BackgroundHelper.h"

namespace Norvik::AmporaClient::Helpers {

using BackgroundHelper = AmporaClientLibrary::Helpers::BackgroundHelper;

} // namespace Norvik::AmporaClient::Helpers
