// Token messages of the client route ("Selvo") and the reading of its replies.
//   message = application name + request token + payload
#pragma once

#include "Telmora/messages/PermissionTexts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Telmora {

enum class ClientOperation {
    StartAppSession,
    RegisterDataClass,
    CollectEvent,
    SetConsent,
    GetConsent,
    GetDocumentURLs,
};

std::string_view RequestToken(ClientOperation operation);
std::string ClientMessage(std::string_view appName, ClientOperation operation, std::string_view payload = {});

// {"name":..,"id":..,"version":..,"fields":[<fields>]}; `fields` is inserted as
// it stands: the array's elements, comma-separated, without brackets.
std::string DataClassObject(std::string_view name, std::string_view id, std::string_view version,
                            std::string_view fields);

struct ClientReply {
    std::int32_t Code = 0;              // 0, the non-zero result, or MissingReplyToken
    std::optional<std::string> Payload; // after the reply token, for consent and documents
};

// Judges one exchange: a non-zero result fails with that result; then the
// reply must hold the operation's token (connect: be exactly app + "::ACK::").
ClientReply ReadClientReply(ClientOperation operation, std::int32_t result, std::string_view reply,
                            std::string_view appName);

} // namespace Telmora
