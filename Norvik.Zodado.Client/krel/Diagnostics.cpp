/*
 * Reads and writes the warranty date through blocking BIOS WMI commands. Both directions need the
 * firmware's year form, which KnowYearDigitMode learns on demand and keeps in a process-wide
 * atomic. GetWarranty runs the command, checks its return code and converts the bytes to text;
 * SetWarranty converts the text first and sends only a buffer that was filled successfully. A
 * process reset puts the SMBIOS facts back to their defaults.
 */
#include "Norvik.Zodado.Client/krel/Diagnostics.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/core/ProcessReset.h"

#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::CommandTypes;
using Helper::InitializationType;
using Helper::InputOutputDataBytes;
using Helper::KrelSdkHelper;
using namespace Helper::Detail;

namespace {

// The SMBIOS identity the battery test learns is kept for the process.
const bool g_identityReset = (Platform::RegisterProcessReset([] {
    // These repeat the initial values in the class; a changed default has to be changed in both
    // places.
    Diagnostics::SystemID = "N/A";
    Diagnostics::BiosVersion = "N/A";
    Diagnostics::FamilyID = "N/A";
    Diagnostics::ProductName = "N/A";
    Diagnostics::FamilyType = Helper::NORVIK_FAMILY_UNKNOWN;
}), true);

// Asks the firmware once per process; false while it cannot be learnt.
bool KnowYearDigitMode()
{
    if (KrelSdkHelper::eBiosFeatureWareantyYearDigits.load() != InitializationType::NotInitialized) {
        return true;
    }
    bool fourDigits = false;
    // On failure the stored mode stays NotInitialized, so the next warranty call asks again.
    if (!KrelSdkHelper::GetFeatureWarrantyYearDigits(fourDigits)) {
        return false;
    }
    KrelSdkHelper::eBiosFeatureWareantyYearDigits.store(fourDigits ? InitializationType::FourDigitsYear
                                                                   : InitializationType::TwoDigitsYear);
    return true;
}

} // namespace

bool Diagnostics::GetWarranty(std::string& szWarranty) const
{
    try {
        const nlohmann::json reply =
            RunBiosWmiCommand(BiosWmiRequest::Read(CommandTypes::DiagsWarranty, InputOutputDataBytes::Bytes128));
        // A non-zero code ends the read before returnData is touched, so a refused command needs
        // no valid data.
        if (ReturnCodeOf(reply) != 0) {
            return false;
        }
        // The conversion below is not passed the year mode, so the mode has to be known before it
        // runs.
        if (!KnowYearDigitMode()) {
            return false;
        }
        return KrelSdkHelper::ConvertWarrantyArrayToString(ReturnDataOf(reply), szWarranty);
    } catch (...) {
        return false;
    }
}

bool Diagnostics::SetWarranty(std::string_view szWarranty) const
{
    try {
        if (!KnowYearDigitMode()) {
            return false;
        }
        const bool fourDigits =
            KrelSdkHelper::eBiosFeatureWareantyYearDigits.load() == InitializationType::FourDigitsYear;
        // The length follows the year form, 8 bytes for four digits and 6 for two, and Write later
        // sends that length as the input size.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(fourDigits ? InputOutputDataBytes::Bytes8
                                                                             : InputOutputDataBytes::Bytes6),
                                         0);
        // Converting before the command means that a rejected date leaves the stored one
        // untouched.
        if (!KrelSdkHelper::ConvertWarrantyDateStringToDataArray(szWarranty, buffer)) {
            return false;
        }
        return ReturnCodeOf(RunBiosWmiCommand(BiosWmiRequest::Write(CommandTypes::DiagsWarranty, buffer))) == 0;
    } catch (...) {
        return false;
    }
}

void Diagnostics::Dispose() const
{
    // The connection is shared and not owned by this object, so other clients of the endpoint are
    // affected too.
    WMISDK::WMIHelper::CloseWMIConnection();
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
