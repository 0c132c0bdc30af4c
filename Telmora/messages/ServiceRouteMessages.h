// JSON messages of the service route and the version probe, and the replies
// Telmora reads from them. Readers give none for a reply that does not have
// the required shape.
#pragma once

#include "Telmora/messages/PermissionTexts.h"

#include <optional>
#include <string>
#include <string_view>

namespace Telmora {

struct SessionObject {
    std::string AppName;
    std::string AppVersion;
    std::string UserId;
};

// "{}": the probe and the commands without a payload.
std::string EmptyServiceMessage();

// {"app_session":{"app_name":..,"app_version":..,"user_id":..}}; no "user_id" when empty.
std::string SessionObjectMessage(const SessionObject& session);
// The reply must carry all three members as strings.
std::optional<SessionObject> ReadSessionObject(std::string_view reply);

// {"data_class":{"name":..,"id":..}}
std::string RegisterDataClassServiceMessage(std::string_view name, std::string_view id);

// {"marketing":..,"support":..,"product_enhancement":..,"transfer_out_of_country":..}
std::string PermissionsObject(const PermissionTexts& permissions);
// {"processing_permissions":{...},"consent_source":appName}
std::string SetConsentServiceMessage(const PermissionTexts& permissions, std::string_view appName);

// The "getVersion" text of the probe's {"result":{"getVersion":"..."}}.
std::optional<std::string> ReadServiceVersion(std::string_view reply);

} // namespace Telmora
