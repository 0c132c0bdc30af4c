// What a simulated monitor answers over DDC/CI: its capability string, its
// control codes, the serial text of its table read, how long it takes to
// settle after a command, and the faults tests switch on.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct MachineVcpControl {
    std::uint8_t code = 0;
    std::uint8_t type = 0;       // 0 set parameter, 1 momentary
    std::uint16_t maximum = 100;
    std::uint16_t current = 0;

    friend bool operator==(const MachineVcpControl&, const MachineVcpControl&) = default;
};

struct MachineDdc {
    bool speaks = false;                     // answers DDC/CI at all
    std::string capabilities;                // MCCS capability string
    std::vector<MachineVcpControl> controls; // 0xDF (MCCS version), 0xC8, 0xC9, 0x10 ...
    std::string serialText;                  // table read 0xE2 of code 0xA0
    int readMs = 40;                         // a reply is ready this long after its request
    int writeMs = 50;                        // after a Set VCP the monitor takes no command this long
    // Knobs.
    int badChecksumSegment = -1;             // capability segment n (from 0) answers with a wrong checksum
    int garbledReplies = 0;                  // its first n replies each carry another first character
    int silentSegment = -1;                  // capability segment n (from 0) is never answered
    bool noReply = false;                    // requests are taken, nothing ever answers
    bool wrongOffset = false;                // capability and table replies name the next offset
    int delayMs = 0;                         // a slower monitor: added to the read time
    int resultCode = 0;                      // Get VCP replies carry this result code when not 0
    bool foreignEcho = false;                // Get VCP replies echo another control code
    // After a write of 0x04, 0x08, 0x1E or 0x60 (resets, auto setup, input
    // select) the monitor answers nothing, and takes no value, for this long.
    int recoveryMs = 0;

    const MachineVcpControl* FindControl(std::uint8_t code) const;
    MachineVcpControl* FindControl(std::uint8_t code);

    friend bool operator==(const MachineDdc&, const MachineDdc&) = default;
};

// A monitor that speaks DDC/CI with MCCS 2.1 and the usual picture controls.
MachineDdc MakeSpeakingDdc(std::string model);

nlohmann::json DdcToJson(const MachineDdc& ddc);
// Throws nlohmann's errors or std::invalid_argument for a malformed entry.
MachineDdc DdcFromJson(const nlohmann::json& json);

} // namespace Platform
