/*
 * Words statuses, builds client exceptions and writes log lines for one typed client.
 * `GetErrorText` takes a text from the error helper and fills its placeholders;
 * `GenerateException` builds through the static generator and then logs. The static generator
 * needs no instance, so it also serves the constructor's own argument checks and callers that have
 * no helper.
 */
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"

#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"

namespace Norvik::Zodado::Client::Utils {

using Exceptions::ZirClientException;

namespace {

// Goes through the static generator because it runs while the helper is still being constructed.
// The 0 keeps the argument's own message.
ZirClientException NullArgument(std::string_view name)
{
    return UtilHelper::GenerateExceptionStatic("UtilHelper", ArgumentNullError::MessageFor(name),
                                               std::make_exception_ptr(ArgumentNullError(name)), 0,
                                               EventLevel::Error);
}

// Checks both pointers before the table is dereferenced and copied into the error helper. When
// both are null, the exception names `inEventSource`.
Error::RpcErrorHelper CheckedHelper(Logging::IZirEventSource* inEventSource, const Error::ErrorTable* errorMessages)
{
    if (!inEventSource) {
        throw NullArgument("inEventSource");
    }
    if (!errorMessages) {
        throw NullArgument("errorMessages");
    }
    return Error::RpcErrorHelper(*errorMessages);
}

// Fills {0}, {1}... ; text that names no variable stays as it is.
std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& variables)
{
    std::string out;
    std::size_t i = 0;
    // One pass from left to right: "Port {0} busy" with the variable "80" gives "Port 80 busy".
    while (i < text.size()) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i + 1);
            // Skips an empty "{}" and allows at most nine digits between the braces, so `index`
            // cannot overflow. For "{0}" at position 0, `close` is 2 and both limits hold.
            if (close != std::string::npos && close > i + 1 && close - i <= 10) {
                bool digits = true;
                std::size_t index = 0;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (text[k] < '0' || text[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<std::size_t>(text[k] - '0');
                }
                // An index beyond the list is left as text: "{2}" with two variables stays "{2}".
                if (digits && index < variables.size()) {
                    // The inserted value goes straight to the output and is not scanned again, so
                    // a variable that itself contains "{1}" is kept literally.
                    out += variables[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies just one character, even after a brace that opened no valid placeholder, so a
        // real placeholder starting right behind it is still found.
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace

// The checks run inside the initializer list, so a null argument throws before any member exists.
// The table is copied, but the event source is kept as a plain pointer and must outlive this
// helper.
UtilHelper::UtilHelper(Logging::IZirEventSource* inEventSource, const Error::ErrorTable* errorMessages)
    : errorHelper(CheckedHelper(inEventSource, errorMessages)), eventSource(inEventSource)
{
}

std::optional<std::string> UtilHelper::GetErrorText(std::int32_t status, const std::vector<std::string>& variables) const
{
    std::optional<std::string> text = errorHelper.GetMessageForStatus(status);
    // Without variables the text is returned untouched, placeholders included.
    if (text && !variables.empty()) {
        text = FillPlaceholders(*text, variables);
    }
    return text;
}

ZirClientException UtilHelper::GenerateExceptionStatic(std::string_view, std::optional<std::string_view> message,
                                                       std::exception_ptr e, std::int32_t hResult, EventLevel)
{
    // A non-zero status decides the form: the exception carries the code and a text, and `e` is
    // not attached. Status 5 with an empty message gives code 5 and the default connection text.
    if (hResult != 0) {
        if (!message || message->empty()) {
            return ZirClientException(hResult, std::string(ZirClientException::ClientConnectionErrorMessage));
        }
        return ZirClientException(hResult, std::string(*message));
    }
    // With status 0 there is no default text: an absent message becomes an empty one.
    const std::string text(message.value_or(std::string_view()));
    if (e) {
        return ZirClientException(text, std::move(e));
    }
    return ZirClientException(text);
}

ZirClientException UtilHelper::GenerateException(std::string_view callerName, std::optional<std::string_view> message,
                                                 std::exception_ptr e, std::int32_t hResult,
                                                 EventLevel eventLevel) const
{
    ZirClientException exception = GenerateExceptionStatic(callerName, message, std::move(e), hResult, eventLevel);
    // Logs the message as the caller passed it, not the default text the exception may have
    // received.
    LogMessage("UtilHelper", callerName, message.value_or(std::string_view()), eventLevel);
    return exception;
}

void UtilHelper::LogMessage(std::string_view className, std::string_view callerName, std::string_view message,
                            EventLevel eventLevel) const
{
    if (!eventSource) {
        return;
    }
    std::string text;
    // The 4 covers the separators: one character for "." and three for " - ".
    text.reserve(className.size() + callerName.size() + message.size() + 4);
    text.append(className).append(".").append(callerName).append(" - ").append(message);
    switch (eventLevel) {
    case EventLevel::Error:
        eventSource->Error(text);
        break;
    case EventLevel::Warning:
        eventSource->Warn(text);
        break;
    case EventLevel::Informational:
        eventSource->Info(text);
        break;
    default:
        break;
    }
}

} // namespace Norvik::Zodado::Client::Utils
