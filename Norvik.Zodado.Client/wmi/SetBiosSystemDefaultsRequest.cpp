/*
 * Holds the password for a restore of the BIOS defaults, writes it as a one-member JSON object and
 * wipes it in the destructor.
 */
#include "Norvik.Zodado.Client/wmi/SetBiosSystemDefaultsRequest.h"

#include "Norvik.Zodado.Client/wmi/Constants.h"
#include "Norvik.Zodado.Client/wmi/SensitiveRequestText.h"
#include "Platform/core/SecureWipe.h"

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

SetBiosSystemDefaultsRequest::SetBiosSystemDefaultsRequest(const std::optional<std::string>& inAC)
{
    // Without a password AC stays empty, and ToJson still writes the key with an empty value.
    if (inAC) {
        AC.assign(*inAC);
    }
}

SetBiosSystemDefaultsRequest::~SetBiosSystemDefaultsRequest()
{
    Platform::SecureWipe(AC);
}

std::string SetBiosSystemDefaultsRequest::ToJson() const
{
    return WriteSensitiveTextObject({{Constants::ACJsonName, AC}});
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
