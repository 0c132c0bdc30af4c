/*
 * Runs the shared request path with the console as its channel, then replaces the outcome with
 * success. The base methods still open, connect and send, so a request prints the connect message
 * and then its own, one line per declaration for a registration. Send answers "::ACK::", which the
 * base does not take for "::SUCCESS::" or a record, so the overrides drop its code and report 0.
 */
#include "Norvik.Analytics/Emitters/ConsoleDataEmitter.h"

#include "Norvik.Analytics/Emitters/MessageFormatHelper.h"
#include "Platform/core/ConsoleOutput.h"

namespace Norvik::Analytics {

std::string ConsoleDataEmitter::Send(const std::string& message, std::int32_t& status)
{
    Platform::WriteConsoleLine(message);
    status = 0;
    return std::string(MessageFormatHelper::Ack);
}

std::int32_t ConsoleDataEmitter::SendRegistration(const std::string& appName,
                                                  const std::vector<std::string>& declarations)
{
    AbstractDataEmitter::SendRegistration(appName, declarations);
    return 0;
}

std::int32_t ConsoleDataEmitter::SendEvents(const std::string& appName, const std::string& message)
{
    // The base returns 1 here, since the reply lacks "::SUCCESS::".
    AbstractDataEmitter::SendEvents(appName, message);
    return 0;
}

std::int32_t ConsoleDataEmitter::SetConsent(const std::string& appName,
                                            const Consent::ProcessingPermissions& permissions)
{
    AbstractDataEmitter::SetConsent(appName, permissions);
    return 0;
}

std::int32_t ConsoleDataEmitter::GetConsent(const std::string& appName, std::string& consentJson)
{
    // An acknowledgement holds no consent record, so the base returns 1 and leaves the text empty.
    AbstractDataEmitter::GetConsent(appName, consentJson);
    consentJson.clear();
    return 0;
}

std::int32_t ConsoleDataEmitter::GetPrivacyDocuments(const std::string& appName, std::string& documentsJson)
{
    AbstractDataEmitter::GetPrivacyDocuments(appName, documentsJson);
    documentsJson.clear();
    return 0;
}

} // namespace Norvik::Analytics
