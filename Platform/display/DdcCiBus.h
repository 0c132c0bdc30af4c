// Each monitor's DDC/CI bus over the simulated machine: the host writes a
// packet to address 0x6E and reads the monitor's reply from 0x6F, framed as
// the protocol frames them. Every road to a monitor's controls (the
// monitor-configuration API, vendor I2C access, the display service) goes
// through here, so one monitor answers the same on all of them.
//
// Host packet (after the address): 0x51, 0x80 | n, n bytes, checksum = XOR of
// 0x6E and every byte before it. Reply: 0x6E, 0x80 | n, n bytes, checksum =
// XOR of 0x50 and every byte before it. Commands: Get VCP (0x01), Set VCP
// (0x03), capabilities (0xF3, 32 characters a segment, the end an empty
// segment, L = 3) and table read (0xE2).
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/core/WinTypes.h"
#include "Platform/machine/MachineDdc.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Platform {

inline constexpr BYTE kDdcWriteAddress = 0x6E;
inline constexpr BYTE kDdcReadAddress = 0x6F;
inline constexpr BYTE kDdcHostAddress = 0x51;
inline constexpr BYTE kDdcReplyChecksumSeed = 0x50;
inline constexpr std::size_t kDdcCapabilitySegment = 32;

// A monitor on a source, by its position under the source.
struct DdcTarget {
    std::string source; // "\\.\DISPLAY3"
    std::size_t monitor = 0;
    friend bool operator==(const DdcTarget&, const DdcTarget&) = default;
};

// "\\.\DISPLAY3\Monitor0", or a source name for its first monitor; nullopt when
// the machine has no such monitor.
[[nodiscard]] std::optional<DdcTarget> FindDdcTarget(std::string_view deviceName);

// XOR of `seed` and every byte.
BYTE DdcChecksum(BYTE seed, std::span<const BYTE> bytes);

// FALSE when the address is not 0x6E, the monitor is absent or does not speak
// DDC/CI, the packet is malformed (length byte, size or checksum), or the
// monitor is still within the write time of its last Set VCP. A well-formed
// request prepares the monitor's reply, ready after its read time.
[[nodiscard]] BOOL DdcCiWrite(const DdcTarget& target, BYTE address, std::span<const BYTE> packet);

// Fills `reply` with the prepared reply (zero bytes past its end); before the
// read time has passed on the clock, with the null message 6E 80 BE. FALSE
// when the address is not 0x6F, no reply was asked for or the monitor does
// not answer.
[[nodiscard]] BOOL DdcCiRead(const DdcTarget& target, BYTE address, std::span<BYTE> reply);

// From a Get VCP or capabilities request to its reply (the slower knob included).
Milliseconds DdcReadTime(const MachineDdc& ddc);
// After a Set VCP, before the monitor takes the next command.
Milliseconds DdcWriteTime(const MachineDdc& ddc);
// The monitor's DDC/CI description; nullopt when the machine has no such monitor.
[[nodiscard]] std::optional<MachineDdc> DdcOf(const DdcTarget& target);

// Forgets every prepared reply.
void ResetDdcCiBus();

} // namespace Platform
