// The rows that every copy of the settings access answers alike in process:
// one KREL power-control command per setting name, its result as reply text
// (Booleans "True"/"False" unless a row says lower case, integers in decimal,
// documents unchanged). Names are exact and case-sensitive.
//
// Writes are read back: the reply is what the matching read gives. A failed
// command, or a failed read-back, gives the empty text. A "setvalue" that is
// not a decimal integer (device mode, threshold) or a Boolean text (fast
// charge) throws std::invalid_argument; failures inside a command are not
// caught (the KREL error contract).
#pragma once

#include "Norvik.Zodado.Client/krel/PowerControl.h"

#include <functional>
#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::KRELAccess {

struct KrelDispatchResult {
    bool served = false;    // a row matched the name
    bool succeeded = false; // the command (and its read-back) reported success
    std::string reply;      // empty unless succeeded
};

// The chemistry is read by each copy's own settings access.
using ChemistryRead = std::function<bool(std::string& chemistry)>;

class KrelSettingsDispatch {
public:
    using PowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;

    static KrelDispatchResult Get(const PowerControl& power, std::string_view name, const ChemistryRead& chemistry);
    static KrelDispatchResult Set(const PowerControl& power, std::string_view name, std::string_view setvalue);
    // "Battery.Info" only: the first battery's information document.
    static KrelDispatchResult Execute(const PowerControl& power, std::string_view name);

    // The text parsers of the write rows (exposed for the copies' own rows).
    static std::int32_t ParseDecimal(std::string_view text);
    static bool ParseBoolean(std::string_view text);
    static std::string BooleanText(bool value) { return value ? "True" : "False"; }
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
