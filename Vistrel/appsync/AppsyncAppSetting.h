// A default application of the presets: its identity and its preset record.
#pragma once

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/core/features/IAppSync.h"

namespace Lumira {

struct AppsyncAppSetting {
    AppID identity;
    AppSync::_SETTING setting;
};

} // namespace Lumira
