/*
 * Holds the checks shared by the request records' constructors. A constructor makes a helper,
 * passes it in with its record name, and either gets its members filled or leaves by exception
 * through ThrowArgumentError.
 */
#include "Norvik.Zodado.Client/wmi/RequestChecks.h"

#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceErrors.h"

#include <utility>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::Detail {

Utils::UtilHelper MakeRecordUtilHelper()
{
    return Utils::UtilHelper(&Logging::SystemInformationEventSource::Log(), &Enums::WMIServiceErrors::ErrorMessages());
}

void ThrowArgumentError(const Utils::UtilHelper& helper, std::string_view recordName, std::string_view paramName)
{
    // The same message goes into the outer exception and the inner ArgumentNullError, and the
    // error code is 0.
    throw helper.GenerateException(recordName, Utils::ArgumentNullError::MessageFor(paramName),
                                   std::make_exception_ptr(Utils::ArgumentNullError(paramName)), 0,
                                   Utils::EventLevel::Warning);
}

void TakeObjectSelection(const Utils::UtilHelper& helper, std::string_view recordName,
                         std::optional<std::string> inWmiClass, std::optional<std::string> inFilter,
                         std::optional<std::string> inWmiNamespace, std::optional<std::string>& wmiClass,
                         std::optional<std::string>& filter, std::optional<std::string>& wmiNamespace)
{
    // Class is checked before namespace, so if both are missing the error names WmiClass.
    if (IsNullOrEmpty(inWmiClass)) {
        ThrowArgumentError(helper, recordName, "WmiClass");
    }
    wmiClass = std::move(inWmiClass);
    // An empty filter leaves the output untouched, so it ends up absent only if the caller passes
    // a member that is still empty.
    if (!IsNullOrEmpty(inFilter)) {
        filter = std::move(inFilter);
    }
    // On failure here wmiClass and filter may already be filled; the record constructors let the
    // exception through, so no half-filled record remains.
    if (IsNullOrEmpty(inWmiNamespace)) {
        ThrowArgumentError(helper, recordName, "WmiNamespace");
    }
    wmiNamespace = std::move(inWmiNamespace);
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::Detail
