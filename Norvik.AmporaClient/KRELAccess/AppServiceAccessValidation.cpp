// Whether this computer and the system service can be used: in process with
// the client library's checks, else asked of the desktop component.
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Platform/core/FailureText.h"

#include <stdexcept>

namespace Norvik::AmporaClient::KRELAccess {

namespace {

// Stops the gathering: what was read before stays.
struct MissingReplyKey {};

std::optional<std::string> ReplyText(const Platform::ValueSet& reply, std::string_view key)
{
    if (!reply.HasKey(key)) {
        throw MissingReplyKey{};
    }
    return reply.TryGetString(key);
}

} // namespace

void AppServiceAccess::ValidateAmporaBraxis(std::string& error, std::string& peakShift)
{
    // The probe first, as an answer: a service that fails it cannot be used.
    if (!power_.IsCustomCapabilityAvailable()) {
        error = "1";
        return;
    }
    std::string code = error;
    std::string chargeInfo;
    AmporaClientLibrary::KRELAccess::AppServiceAccess::Instance().ValidateAmporaBraxis(code, peakShift, chargeInfo);
    if (!code.empty()) {
        error = code;
    }
}

Platform::Task<std::optional<std::string>> AppServiceAccess::ValidateAmpora()
{
    std::optional<std::string> error = std::string();
    std::optional<std::string> peakShift = std::string();
    // Why nothing could be validated; none when the checks ran.
    std::optional<std::string> unvalidated;
    try {
        if (AppState::IsBraxisAccess) {
            std::string code;
            std::string peak;
            ValidateAmporaBraxis(code, peak);
            error = code;
            peakShift = peak;
        } else if (const auto connection = AppState::AppServiceConnection(); DesktopLaunched && connection) {
            Platform::ValueSet request;
            request.Insert("request", std::string("validateAmpora"));
            const auto answer = co_await connection->SendMessageAsync(request);
            if (answer.Status != Platform::AppServiceResponseStatus::Success) {
                unvalidated = "the desktop component did not answer the validation";
            } else {
                error = ReplyText(answer.Message, "error");
                peakShift = ReplyText(answer.Message, "peakshift");
            }
        }
    } catch (const MissingReplyKey&) {
        // A reply without a key ends the gathering; what was read before stays.
    } catch (...) {
        unvalidated = Platform::FailureText("the checks", std::current_exception());
    }
    if (unvalidated) {
        // Without an answer nothing is validated: the home page must not open.
        AppState::IsValidationFailure = 1;
        Helpers::FileLogger::Log("ValidateAmpora: " + *unvalidated, Platform::Tracing::LoggingLevel::Error);
        co_return std::nullopt;
    }
    if (!error) {
        co_return std::nullopt;
    }
    const auto contains = [&](std::string_view digit) { return error->find(digit) != std::string::npos; };
    // The first contained code wins; "4" and "5" map crosswise.
    if (contains("1")) {
        AppState::IsValidationFailure = 1;
    } else if (contains("2")) {
        AppState::IsValidationFailure = 2;
    } else if (contains("4")) {
        AppState::IsValidationFailure = 5;
    } else if (contains("5")) {
        AppState::IsValidationFailure = 4;
    } else {
        if (contains("6")) {
            AppState::IsValidationFailure = 6;
        }
        if (!peakShift) {
            throw std::runtime_error("the validation's peak-shift answer is no text");
        }
        if (peakShift->find("False") != std::string::npos) {
            AppState::IsValidationFailure = 8;
        }
    }
    co_return error;
}

} // namespace Norvik::AmporaClient::KRELAccess
