/*
 * Picks the wording for a status by first asking `ErrorParser` where the status comes from, then
 * reading the table that belongs to that origin. Service codes use the table given at
 * construction, and service host codes use the shared `ServiceHostErrors` table.
 */
#include "Norvik.Zodado.Client/rpc/RpcErrorHelper.h"

#include "Norvik.Zodado.Client/rpc/ErrorParser.h"
#include "Norvik.Zodado.Client/rpc/ServiceHostErrors.h"

namespace Norvik::Zodado::Client::Error {
namespace {

// A code missing from the table gets the unknown-error text, whereas a listed code without text
// returns an empty optional. Callers can tell the two apart.
std::optional<std::string> Lookup(const ErrorTable& table, std::int32_t status)
{
    const auto entry = table.find(status);
    if (entry == table.end()) {
        return std::string(RpcErrorHelper::UnknownApplicationError);
    }
    return entry->second;
}

} // namespace

RpcErrorHelper::RpcErrorHelper(ErrorTable serviceErrors) : serviceErrors(std::move(serviceErrors)) {}

std::optional<std::string> RpcErrorHelper::GetMessageForStatus(std::int32_t status) const
{
    switch (ErrorParser::GetErrorOrigin(status)) {
    case ErrorOrigin::NoError:
        return std::string(Success);
    case ErrorOrigin::System:
        return std::string(SystemError);
    case ErrorOrigin::Service:
        // A default-constructed helper has no service table and must not dereference it.
        if (!serviceErrors) {
            return std::string(UnknownApplicationError);
        }
        return Lookup(*serviceErrors, status);
    case ErrorOrigin::ServiceHost:
        return Lookup(ServiceHostErrors::Errors(), status);
    case ErrorOrigin::Client:
    case ErrorOrigin::Unknown:
        break;
    }
    return std::string(UnknownApplicationError);
}

} // namespace Norvik::Zodado::Client::Error
