// The one exception of the service-client layer: a message, an optional inner
// exception, and a result code that holds the failing status where one exists.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::Exceptions {

class ZirClientException : public std::exception {
public:
    static constexpr std::string_view ClientConnectionErrorMessage = "Unable to connect to Server";
    // The result code of an exception made without one (the platform's generic code).
    static constexpr std::int32_t DefaultResultCode = static_cast<std::int32_t>(0x80131500u);

    explicit ZirClientException(std::string message);
    ZirClientException(std::string message, std::exception_ptr innerException);
    ZirClientException(std::int32_t hResult, std::string message);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    std::exception_ptr InnerException() const noexcept { return inner_; }
    std::int32_t HResult() const noexcept { return hResult_; }

private:
    std::string message_;
    std::exception_ptr inner_;
    std::int32_t hResult_ = DefaultResultCode;
};

} // namespace Norvik::Zodado::Client::Exceptions
