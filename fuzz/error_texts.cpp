// A service's status and the variables of its message: the text of every
// status in every module's table, placeholders filled from outside text.
#include "Norvik.Zodado.Client/ampora/AmporaErrors.h"
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerServiceErrors.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ClientErrors.h"
#include "Norvik.Zodado.Client/rpc/ErrorParser.h"
#include "Norvik.Zodado.Client/rpc/ServiceHostErrors.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"
#include "Norvik.Zodado.Client/smbios/SmbiosServiceErrors.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceErrors.h"
#include "fuzz/support/FuzzInput.h"

#include <string>
#include <vector>

// Takes one error table, one status and a list of variables from the input, then has a UtilHelper
// over that table build text four times: for the bare status and for the status after each of
// three ErrorParser conversions. The status also goes through the parser's origin and kind checks.
// Results are dropped, so nothing here is compared; an input fails only by crashing or by an
// exception that escapes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Norvik::Zodado::Client;
    using Error::ErrorParser;
    static const Error::ErrorTable* const kTables[] = {
        &Error::ClientErrors::Errors(),
        &Error::ServiceHostErrors::Errors(),
        &SDKs::AmporaSDK::Enums::AmporaErrors::ErrorMessages(),
        &SDKs::CustomTriggerSDK::Enums::CustomTriggerServiceErrors::ErrorMessages(),
        &SDKs::SmbiosSDK::Enums::SmbiosServiceErrors::ErrorMessages(),
        &SDKs::WMISDK::Enums::WMIServiceErrors::ErrorMessages(),
    };
    Fuzz::FuzzInput input(data, size);
    // The remainder keeps the index inside the list: with six tables, a byte of 8 picks index 2,
    // the Ampora messages.
    const auto* table = kTables[input.Byte() % std::size(kTables)];
    const auto status = static_cast<std::int32_t>(input.UInt32());
    std::vector<std::string> variables;
    // Stops at sixteen variables, leaving later bytes unread, which bounds the work for an input
    // full of NULs.
    while (!input.Empty() && variables.size() < 16)
        variables.emplace_back(input.TextUntil('\0'));

    const Utils::UtilHelper helper(&Norvik::Zodado::Logging::SystemInformationEventSource::Log(), table);
    (void)helper.GetErrorText(status, variables);
    (void)helper.GetErrorText(ErrorParser::ServiceApplicationErrorCode(status), variables);
    (void)helper.GetErrorText(ErrorParser::ServiceHostApplicationErrorCode(status), variables);
    (void)helper.GetErrorText(ErrorParser::ClientApplicationErrorCode(status), variables);
    (void)ErrorParser::GetErrorOrigin(status);
    (void)ErrorParser::IsApplicationErrorCode(status);
    (void)ErrorParser::IsSystemErrorCode(status);
    return 0;
}
