/*
 * Builds the exception from a message, alone or with either an inner exception or a result code;
 * without a code, DefaultResultCode stays in place.
 */
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"

namespace Norvik::Zodado::Client::Exceptions {

ZirClientException::ZirClientException(std::string message) : message_(std::move(message)) {}

ZirClientException::ZirClientException(std::string message, std::exception_ptr innerException)
    : message_(std::move(message)), inner_(std::move(innerException))
{
}

ZirClientException::ZirClientException(std::int32_t hResult, std::string message)
    : message_(std::move(message)), hResult_(hResult)
{
}

} // namespace Norvik::Zodado::Client::Exceptions
