/*
 * Runs a request as one conversation: lock, open, connect, exchange, close. The request methods
 * give Channel::Do a lambda with their own Send and success test, and the Channel destructor
 * closes once the lambda has returned or thrown. A failed open or connect ends the request with
 * that step's code. After that the code comes from the status of Send or, where that is only the
 * generic 1, from the reply text. The two fetching requests differ only in message and token and
 * share FetchRecord.
 */
#include "Norvik.Analytics/Emitters/AbstractDataEmitter.h"

#include "Norvik.Analytics/Emitters/AnalyticsResult.h"
#include "Norvik.Analytics/Emitters/MessageFormatHelper.h"
#include "Platform/core/FailureText.h"

namespace Norvik::Analytics {

namespace {

bool Contains(std::string_view text, std::string_view token)
{
    return text.find(token) != std::string_view::npos;
}

std::string RemoveAll(std::string text, const std::string& part)
{
    // An empty part would match at the same position forever.
    if (part.empty())
        return text;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

constexpr std::int32_t kGenericError = static_cast<std::int32_t>(AnalyticsResult::GenericError);

// The code of a reply that failed its request's success test: a reply token
// of another request (status 0) is no success either.
std::int32_t RefusalCode(std::int32_t status, const std::string& reply)
{
    // A specific status wins; the generic 1 lets the reply decide. Status 5 stays 5, while status
    // 0 with "::ACK::" where "::SUCCESS::" was needed ends as 1.
    const std::int32_t code = status != kGenericError ? status : AnalyticsResultMethods::MessageToStatusCode(reply);
    return code == 0 ? kGenericError : code;
}

} // namespace

AbstractDataEmitter::Channel::~Channel()
{
    if (!Success)
        return;
    try {
        Emitter.Close();
    } catch (...) {
        // The request's own outcome stands; a failed close must not end the process.
        Platform::LogCaughtException("Closing the analytics channel of ", AppName);
    }
}

std::int32_t AbstractDataEmitter::Channel::Do(const std::function<std::int32_t()>& exchange)
{
    if (const std::int32_t opened = Emitter.Open(); opened != 0)
        return opened;
    if (const std::int32_t connected = Emitter.SendConnect(AppName); connected != 0)
        return connected;
    // Set before the exchange runs, so the destructor closes even when the exchange fails or
    // throws.
    Success = true;
    return exchange();
}

std::int32_t AbstractDataEmitter::SendConnect(const std::string& appName)
{
    std::int32_t status = 0;
    const std::string reply = Send(MessageFormatHelper::FormatConnectAppMessage(appName), status);
    // With status 1 the reply decides, so one holding "::ACK::" still counts as connected.
    return status == kGenericError ? AnalyticsResultMethods::MessageToStatusCode(reply) : status;
}

// Takes no lock and makes no Channel, so locking and closing are up to the caller.
std::int32_t AbstractDataEmitter::OpenAndConnect(const std::string& appName)
{
    if (const std::int32_t opened = Open(); opened != 0)
        return opened;
    return SendConnect(appName);
}

std::int32_t AbstractDataEmitter::SendRegistration(const std::string& appName,
                                                   const std::vector<std::string>& declarations)
{
    // Declared before the channel and so destroyed after it: Close still runs under the lock. The
    // other requests depend on the same order.
    auto lock = LockRequest();
    Channel channel(*this, appName);
    return channel.Do([&] {
        // The first non-zero status ends the loop, with earlier declarations already sent. The
        // replies are not read, and an empty list only connects.
        for (const auto& declaration : declarations) {
            std::int32_t status = 0;
            Send(MessageFormatHelper::FormatRegisterDataclassMessage(appName, declaration), status);
            if (status != 0)
                return status;
        }
        return 0;
    });
}

std::int32_t AbstractDataEmitter::SendEvents(const std::string& appName, const std::string& message)
{
    auto lock = LockRequest();
    Channel channel(*this, appName);
    return channel.Do([&] {
        std::int32_t status = 0;
        const std::string reply = Send(MessageFormatHelper::FormatSendEventsMessage(appName, message), status);
        if (Contains(reply, MessageFormatHelper::Success))
            return status;
        // Without the success token the status from Send is set aside and the reply alone gives
        // the code; a bare "::ACK::" yields 1.
        return RefusalCode(kGenericError, reply);
    });
}

std::int32_t AbstractDataEmitter::SetConsent(const std::string& appName,
                                             const Consent::ProcessingPermissions& permissions)
{
    auto lock = LockRequest();
    Channel channel(*this, appName);
    return channel.Do([&] {
        std::int32_t status = 0;
        const std::string reply = Send(MessageFormatHelper::FormatSetConsentMessage(appName, permissions), status);
        if (Contains(reply, MessageFormatHelper::Success) && status == 0)
            return 0;
        return RefusalCode(status, reply);
    });
}

std::int32_t AbstractDataEmitter::FetchRecord(const std::string& appName, const std::string& request,
                                              std::string_view token, std::string& out)
{
    // Cleared before anything can fail, so an unsuccessful open or connect leaves it empty too.
    out.clear();
    auto lock = LockRequest();
    Channel channel(*this, appName);
    return channel.Do([&] {
        std::int32_t status = 0;
        const std::string reply = Send(request, status);
        if (Contains(reply, token) && status == 0) {
            // For application "App", the reply "App::CONSENT_RECORD::{}" becomes "{}".
            out = RemoveAll(reply, appName + std::string(token));
            return 0;
        }
        return RefusalCode(status, reply);
    });
}

std::int32_t AbstractDataEmitter::GetConsent(const std::string& appName, std::string& consentJson)
{
    return FetchRecord(appName, MessageFormatHelper::FormatGetConsentMessage(appName),
                       MessageFormatHelper::ConsentRecord, consentJson);
}

std::int32_t AbstractDataEmitter::GetPrivacyDocuments(const std::string& appName, std::string& documentsJson)
{
    return FetchRecord(appName, MessageFormatHelper::FormatGetPrivacyDocumentsMessage(appName),
                       MessageFormatHelper::PrivacyDocuments, documentsJson);
}

} // namespace Norvik::Analytics
