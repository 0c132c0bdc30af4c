// Result codes of the managed analytics client; 0 alone means success. A reply
// of the analytics client service is read into one by MessageToStatusCode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Norvik::Analytics {

enum class AnalyticsResult : std::int32_t {
    Success = 0,
    GenericError = 1,
    ArgumentError = 2,
    ServerNotSigned = 3,
    SelvoClientNotRunning = 4,
    NamedPipeBroken = 5,
    NegativeSessionDurationError = 6,
    FutureSessionStartNotAllowed = 7,
    ApplicationIsNotConnected = 8,
    ApplicationAlreadyConnectedInOtherPipe = 9,
    ApplicationPipeNotMatch = 10,
    ApplicationIsNotAuthorizedToConnect = 11,
    DataclassIsNotAuthorizedForThisApplication = 12,
    InvalidDataclassRegistration = 13,
    MalformedDataclass = 14,
    MalformedJson = 15,
    UnregisteredDataclass = 16,
    DataclassNotFollowRegisteredFormat = 17,
    NotRightAccessToWrite = 18,
    UnableToSetConsentForManagedDevice = 19,
    MalformedOrUnknownMessage = 20,
    UnknownDataclass = 21,
    RPCServerUnavailable = 22,
    ApplicationNotSigned = 23,
    QuotaExceeded = 24,
    MaxNumberOfClientConnectionsReached = 25,
    ErrorIODataclassRegistration = 26,
    InvalidDatetimeFormat = 27,
    DateTimeFieldIsRequired = 28,
    EnumTooLong = 29,
    StringTooLong = 30,
    StringTypeNotSpecified = 31,
    StringTypeInvalid = 32,
    RPCAccessDenied = 33,
};

class AnalyticsResultMethods {
public:
    static bool Success(std::int32_t code) { return code == 0; }

    // 0 when the reply holds a reply token anywhere; else the code of the
    // service's error name, of a whole-reply text, or 1.
    static std::int32_t MessageToStatusCode(std::string_view reply);
    // The trimmed text after the first "ErrorCode :" up to the next double
    // quote (to the end when there is none); "" without the marker.
    static std::string ParseErrorCode(std::string_view reply);
};

} // namespace Norvik::Analytics
