/*
 * Checks one BIOS setting change, holds it and turns it into compact JSON, then wipes the password
 * when the record ends. Construction must succeed before there is a record to serialise or to
 * wipe.
 */
#include "Norvik.Zodado.Client/wmi/SetBiosSettingRequest.h"

#include "Norvik.Zodado.Client/wmi/Constants.h"
#include "Norvik.Zodado.Client/wmi/RequestChecks.h"
#include "Norvik.Zodado.Client/wmi/SensitiveRequestText.h"
#include "Platform/core/SecureWipe.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

SetBiosSettingRequest::SetBiosSettingRequest(const std::optional<std::string>& inName,
                                             const std::optional<std::string>& inValue,
                                             const std::optional<std::string>& inAC)
{
    constexpr std::string_view recordName = "SetBiosSettingRequest";
    const Utils::UtilHelper helper = Detail::MakeRecordUtilHelper();
    // A throw in a constructor means the destructor never runs, and with it the wipe. Both checks
    // therefore come while AC is still empty.
    if (Detail::IsNullOrEmpty(inName)) {
        Detail::ThrowArgumentError(helper, recordName, "Name");
    }
    if (Detail::IsNullOrEmpty(inValue)) {
        Detail::ThrowArgumentError(helper, recordName, "Value");
    }
    Name = *inName;
    Value = *inValue;
    // Copied last, straight into its own buffer: nothing can fail after it.
    if (inAC) {
        AC.assign(*inAC);
    }
}

SetBiosSettingRequest::~SetBiosSettingRequest()
{
    Platform::SecureWipe(AC);
}

std::string SetBiosSettingRequest::ToJson() const
{
    // The views point into this record's own strings, which outlive the call, and their order here
    // is the key order in the text.
    return WriteSensitiveTextObject(
        {{Constants::NameJsonName, Name}, {Constants::ValueJsonName, Value}, {Constants::ACJsonName, AC}});
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
