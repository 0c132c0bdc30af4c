#include "Norvik.Zodado.Client/wmi/RequestChecks.h"

#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceErrors.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::Detail {

Utils::UtilHelper MakeRecordUtilHelper()
{
    return Utils::UtilHelper(&Logging::SystemInformationEventSource::Log(), &Enums::WMIServiceErrors::ErrorMessages());
}

void ThrowArgumentError(const Utils::UtilHelper& helper, std::string_view recordName, std::string_view paramName)
{
    throw helper.GenerateException(recordName, Utils::ArgumentNullError::MessageFor(paramName),
                                   std::make_exception_ptr(Utils::ArgumentNullError(paramName)), 0,
                                   Utils::EventLevel::Warning);
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::Detail
