/*
 * Maps request kinds to their tokens and splits a message around the token that starts first. The
 * parser takes its candidates from kAllRequests and their spelling from RequestToken, so a new
 * request kind needs an entry in both.
 */
#include "Simulators/service/SelvoMessage.h"

#include <array>

namespace Simulators::Service {

namespace {

constexpr std::array kAllRequests = {SelvoRequest::Connect,    SelvoRequest::RegisterDataClass,
                                     SelvoRequest::CollectDataClass, SelvoRequest::SetConsent,
                                     SelvoRequest::GetConsent, SelvoRequest::GetPrivacyDocuments};

} // namespace

std::string_view RequestToken(SelvoRequest request)
{
    switch (request) {
    case SelvoRequest::Connect:
        return "::CONNECT_APP::";
    case SelvoRequest::RegisterDataClass:
        return "::REGISTER_DATACLASS::";
    case SelvoRequest::CollectDataClass:
        return "::COLLECT_DATACLASS::";
    case SelvoRequest::SetConsent:
        return "::SET_CONSENT::";
    case SelvoRequest::GetConsent:
        return "::GET_CONSENT::";
    case SelvoRequest::GetPrivacyDocuments:
        return "::GET_PRIVACY_DOCUMENTS::";
    }
    // No listed request may end up here: an empty token is found at position 0 of every text and
    // would win over each real one.
    return {};
}

std::optional<SelvoMessage> ParseSelvoMessage(std::string_view text)
{
    std::optional<SelvoMessage> found;
    std::size_t foundAt = std::string_view::npos;
    for (auto request : kAllRequests) {
        const auto token = RequestToken(request);
        const auto at = text.find(token);
        // A later token is part of the payload. In "app::SET_CONSENT::x::GET_CONSENT::" the tokens
        // start at 3 and 19, so the request is SetConsent and the payload is "x::GET_CONSENT::".
        if (at == std::string_view::npos || (found && at >= foundAt))
            continue;
        foundAt = at;
        found = SelvoMessage{std::string(text.substr(0, at)), request, std::string(text.substr(at + token.size()))};
    }
    return found;
}

std::string SelvoError(std::string_view name)
{
    return std::string(kSelvoErrorMarker) + std::string(name);
}

} // namespace Simulators::Service
