// The module "AmporaService": the OLED power saver and OPST of the simulated
// machine. Commands 1 to 8 take the JSON string "{}", command 9 {"BValue":bool}.
//   1 GET_OPST -> "1"/"0"        2 ENABLE_OPST, 3 DISABLE_OPST -> "true" (or "false" unsupported)
//   4 GET_IF_SYSTEM_SUPPORTS_OLED -> "true"/"false"
//   5 ENABLE_ED, 6 DISABLE_ED -> "true" (or "false" when OLED is not supported)
//   7 GET_OLED_FROM_REGISTRY -> "1"/"0": the machine hive's value "OLED" under
//     "SOFTWARE\Norvik\Norvik Ampora", which every switch writes ("1", "0")
//   8 GET_IF_SYSTEM_SUPPORTS_OPST -> "true"/"false"
//   9 SET_ELP -> true, or false when OPST is not supported
// A request of another form answers 0x20000003 (FAILED_TO_PARSE_JSON_ERROR).
#pragma once

#include "Simulators/service/ServiceCore.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Simulators::Service {

inline constexpr std::string_view kAmporaServiceModule = "AmporaService";
inline constexpr std::int32_t kAmporaFailedToParseJson = 0x20000003;

inline constexpr std::string_view kOledRegistryKey = "SOFTWARE\\Norvik\\Norvik Ampora";
inline constexpr std::string_view kOledRegistryValue = "OLED";

// Thread-safe. The OLED state lives in the machine hive under the state root,
// where the application reads it too.
class OledState {
public:
    void SetSupport(bool oled, bool opst);
    bool OledSupported() const;
    bool OledOn() const;
    bool OpstSupported() const;
    bool OpstOn() const;
    bool Elp() const;

    // False when the feature is not supported, or the hive cannot be written;
    // nothing changes then.
    bool SetOled(bool on);
    // Knob: the machine turns the saver back off right after a switch-on
    // accepted it, so the hive holds "0" a moment later.
    void SetOledDropsAfterSwitchOn(bool drops);
    bool SetOpst(bool on);
    bool SetElp(bool on);

private:
    mutable std::mutex mutex_;
    bool oledSupported_ = true;
    bool oledDropsAfterOn_ = false;
    bool opstSupported_ = true;
    bool opstOn_ = false;
    bool elp_ = false;
};

void AddAmporaServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<OledState> oled);

} // namespace Simulators::Service
