/*
 * Plays the monitor's side of a DDC/CI exchange in memory. A write checks the host packet, then
 * either stores a Set VCP value in the current machine or builds a reply and notes the tick from
 * which it may be read; a read hands out that reply. Timing and the last reply live in one map,
 * keyed by source and monitor and guarded by one mutex, so a read depends on the write before it.
 * The knobs in the monitor's description delay, damage or silence the answers.
 */
#include "Platform/display/DdcCiBus.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/core/Clock.h"
#include "Platform/core/Text.h"
#include "Platform/machine/CurrentMachine.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

// Reading does not consume the reply: it can be read again until a later write replaces or drops
// it.
struct PendingReply {
    std::vector<BYTE> bytes;
    std::uint64_t readyAt = 0;
};

// Per monitor: the reply it prepares, the end of its last Set VCP's write time
// and of its recovery from a reset or an input switch.
struct MonitorBus {
    std::optional<PendingReply> reply;
    // Before this tick a write is refused with FALSE; between it and recoveredAt a write returns
    // TRUE but has no effect.
    std::uint64_t busyUntil = 0;
    std::uint64_t recoveredAt = 0;
    int badSegmentReplies = 0; // answers so far to the bad-checksum segment
};

bool IsRecoveryCode(BYTE code) { return code == 0x04 || code == 0x08 || code == 0x1E || code == 0x60; }

// Not recursive, so ResetDdcCiBus, which locks it, must not be called with it held.
std::mutex& BusMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Call with BusMutex held. The static flag registers the reset hook once, on the first call.
std::map<std::pair<std::string, std::size_t>, MonitorBus>& Pending()
{
    static std::map<std::pair<std::string, std::size_t>, MonitorBus> pending;
    static const bool registered = (RegisterProcessReset([] { ResetDdcCiBus(); }), true);
    (void)registered;
    return pending;
}

// Upper case makes the key agree with FindMonitor, which ignores case; otherwise two spellings of
// one source would keep separate timing and replies.
std::pair<std::string, std::size_t> Key(const DdcTarget& target) { return {ToUpperAscii(target.source), target.monitor}; }

// The pointer leads into `machine` and is valid no longer than it. The first output with the name
// decides, even when its monitor index is out of range.
const MachineMonitor* FindMonitor(const SimulatedMachine& machine, const DdcTarget& target)
{
    for (const auto& adapter : machine.adapters) {
        for (const auto& output : adapter.outputs) {
            if (EqualsIgnoreCase(output.deviceName, target.source)) {
                return target.monitor < output.monitors.size() ? &output.monitors[target.monitor] : nullptr;
            }
        }
    }
    return nullptr;
}

// An empty payload gives 6E 80 BE: 0x50 ^ 0x6E ^ 0x80 = 0xBE. The length shares its byte with the
// 0x80 flag, so a payload must stay below 128 bytes; the longest here is 35.
std::vector<BYTE> Frame(std::vector<BYTE> payload, bool badChecksum = false)
{
    std::vector<BYTE> reply;
    reply.reserve(payload.size() + 3);
    reply.push_back(kDdcWriteAddress);
    reply.push_back(static_cast<BYTE>(0x80 | payload.size()));
    for (BYTE b : payload) {
        reply.push_back(b);
    }
    BYTE checksum = DdcChecksum(kDdcReplyChecksumSeed, reply);
    reply.push_back(badChecksum ? static_cast<BYTE>(checksum ^ 0xFF) : checksum);
    return reply;
}

// `first`, when given, stands in for the segment's first character.
std::vector<BYTE> Segment(BYTE opcode, const std::string& text, unsigned offset, const MachineDdc& ddc,
                          bool badChecksum = false, std::optional<char> first = std::nullopt)
{
    // The wrong-offset knob changes just the offset the reply names; the text still comes from the
    // requested one.
    const unsigned named = ddc.wrongOffset ? offset + 1 : offset;
    std::vector<BYTE> payload{opcode, static_cast<BYTE>(named >> 8), static_cast<BYTE>(named & 0xFF)};
    // At or past the end the payload stays at its three header bytes, which is the empty segment.
    // With 70 characters, offset 64 yields 6 and offset 70 yields none.
    if (offset < text.size()) {
        const auto count = std::min(kDdcCapabilitySegment, text.size() - offset);
        payload.insert(payload.end(), text.begin() + offset, text.begin() + offset + count);
        if (first) {
            payload[3] = static_cast<BYTE>(*first);
        }
    }
    return Frame(std::move(payload), badChecksum);
}

// A negative knob matches no segment, which turns that fault off.
bool IsSegment(int knob, unsigned segment) { return knob >= 0 && segment == static_cast<unsigned>(knob); }

// The capability segment at `offset` as the monitor's knobs break it; nullopt when it is not answered.
std::optional<std::vector<BYTE>> CapabilitySegment(const MachineDdc& ddc, unsigned offset, MonitorBus& bus)
{
    const unsigned segment = offset / static_cast<unsigned>(kDdcCapabilitySegment);
    if (IsSegment(ddc.silentSegment, segment)) {
        return std::nullopt;
    }
    const bool bad = IsSegment(ddc.badChecksumSegment, segment);
    std::optional<char> first;
    // Once garbledReplies answers have gone out, the segment carries its real text, still with the
    // bad checksum.
    if (bad && bus.badSegmentReplies < ddc.garbledReplies) {
        // Each garbled answer differs from the one before it.
        first = static_cast<char>('a' + bus.badSegmentReplies % 26);
    }
    if (bad) {
        ++bus.badSegmentReplies;
    }
    return Segment(0xE3, ddc.capabilities, offset, ddc, bad, first);
}

// Builds the reply to a request; nullopt for a command without one.
std::optional<std::vector<BYTE>> Answer(const MachineMonitor& monitor, std::span<const BYTE> body, MonitorBus& bus)
{
    const MachineDdc& ddc = monitor.ddc;
    // DdcCiWrite refuses a zero length, so body[0] exists.
    switch (body[0]) {
    case 0x01: { // Get VCP
        if (body.size() < 2) {
            return std::nullopt;
        }
        const auto* control = ddc.FindControl(body[1]);
        // A nonzero resultCode overrides the outcome even for a known control; otherwise 0 means
        // found and 1 unknown.
        const BYTE result = ddc.resultCode ? static_cast<BYTE>(ddc.resultCode) : control ? 0 : 1;
        const unsigned maximum = control ? control->maximum : 0;
        const unsigned current = control ? control->current : 0;
        // Flipping the lowest bit names a neighbouring code: a request for 0x10 is echoed as 0x11.
        const BYTE echo = ddc.foreignEcho ? static_cast<BYTE>(body[1] ^ 0x01) : body[1];
        return Frame({0x02, result, echo, static_cast<BYTE>(control ? control->type : 0),
                      static_cast<BYTE>(maximum >> 8), static_cast<BYTE>(maximum), static_cast<BYTE>(current >> 8),
                      static_cast<BYTE>(current)});
    }
    case 0xF3: // capabilities
        if (body.size() < 3) {
            return std::nullopt;
        }
        return CapabilitySegment(ddc, static_cast<unsigned>((body[1] << 8) | body[2]), bus);
    case 0xE2: // table read
        if (body.size() < 4 || body[1] != 0xA0) {
            return std::nullopt;
        }
        return Segment(0xE4, ddc.serialText, (body[2] << 8) | body[3], ddc);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<DdcTarget> FindDdcTarget(std::string_view deviceName)
{
    std::string source(deviceName);
    std::size_t index = 0;
    const auto cut = ToUpperAscii(source).find("\\MONITOR");
    if (cut != std::string::npos) {
        const std::string digits = source.substr(cut + 8);
        // The three-digit limit keeps std::stoul within range, and the digit check rules out the
        // signs and spaces it would accept.
        if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        index = static_cast<std::size_t>(std::stoul(digits));
        source.resize(cut);
    }
    DdcTarget target{source, index};
    if (!FindMonitor(*CurrentMachine(), target)) {
        return std::nullopt;
    }
    return target;
}

BYTE DdcChecksum(BYTE seed, std::span<const BYTE> bytes)
{
    BYTE sum = seed;
    for (BYTE b : bytes) {
        sum ^= b;
    }
    return sum;
}

BOOL DdcCiWrite(const DdcTarget& target, BYTE address, std::span<const BYTE> packet)
{
    // The size test comes first because the following tests index the packet.
    if (address != kDdcWriteAddress || packet.size() < 3 || packet[0] != kDdcHostAddress || !(packet[1] & 0x80)) {
        return FALSE;
    }
    const std::size_t length = packet[1] & 0x7F;
    // Get VCP for code 0x10 is 51 82 01 10 AC: length 2, size 5, and 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^
    // 0x10 = 0xAC.
    if (length == 0 || packet.size() != length + 3 ||
        DdcChecksum(kDdcWriteAddress, packet.first(packet.size() - 1)) != packet.back()) {
        return FALSE;
    }
    const auto body = packet.subspan(2, length);
    // Held in a local because `monitor` points into it until the function returns.
    const auto machine = CurrentMachine();
    const MachineMonitor* monitor = FindMonitor(*machine, target);
    if (!monitor || !monitor->ddc.speaks) {
        return FALSE;
    }
    const std::uint64_t now = GetClock().TickCount64();
    {
        // This scope ends before the Set VCP and reply paths, which lock the same mutex again.
        std::lock_guard lock(BusMutex());
        auto& bus = Pending()[Key(target)];
        if (now < bus.busyUntil) {
            return FALSE; // still taking the last value
        }
        if (now < bus.recoveredAt) {
            bus.reply.reset();
            return TRUE; // taken, but nothing answers while the monitor recovers
        }
    }
    if (body[0] == 0x03) { // Set VCP: the monitor takes the value, no reply
        if (body.size() < 4) {
            return FALSE;
        }
        const BYTE code = body[1];
        const std::uint16_t value = static_cast<std::uint16_t>((body[2] << 8) | body[3]);
        // The monitor changed in this process all the same; a machine file that cannot be written is logged.
        static_cast<void>(UpdateCurrentMachine([&](SimulatedMachine& m) {
            for (auto& adapter : m.adapters) {
                for (auto& output : adapter.outputs) {
                    if (EqualsIgnoreCase(output.deviceName, target.source) && target.monitor < output.monitors.size()) {
                        if (auto* control = output.monitors[target.monitor].ddc.FindControl(code)) {
                            // A value above the maximum is clamped: 150 on a control with maximum
                            // 100 stores 100. An unknown code changes nothing, yet the write still
                            // succeeds and starts the write time.
                            control->current = std::min<std::uint16_t>(value, control->maximum);
                        }
                    }
                }
            }
        }));
        std::lock_guard lock(BusMutex());
        auto& bus = Pending()[Key(target)];
        bus.reply.reset();
        bus.busyUntil = now + static_cast<std::uint64_t>(std::max(monitor->ddc.writeMs, 0));
        if (IsRecoveryCode(code) && monitor->ddc.recoveryMs > 0) {
            // Recovery follows the write time. With writeMs 50 and recoveryMs 1000, a set at tick
            // 5000 refuses writes before 5050, swallows them before 6050 and answers from then on.
            bus.recoveredAt = bus.busyUntil + static_cast<std::uint64_t>(monitor->ddc.recoveryMs);
        }
        return TRUE;
    }
    std::lock_guard lock(BusMutex());
    auto& bus = Pending()[Key(target)];
    // Runs under the lock because it may advance the bad-segment counter in `bus`.
    auto reply = Answer(*monitor, body, bus);
    // Silence is not a write error: the write returns TRUE and the following read returns FALSE.
    if (!reply || monitor->ddc.noReply) {
        bus.reply.reset();
        return TRUE;
    }
    bus.reply = PendingReply{std::move(*reply), now + DdcReadTime(monitor->ddc).count()};
    return TRUE;
}

BOOL DdcCiRead(const DdcTarget& target, BYTE address, std::span<BYTE> reply)
{
    if (address != kDdcReadAddress) {
        return FALSE;
    }
    std::lock_guard lock(BusMutex());
    // find() rather than [], so reading an unused monitor adds no entry.
    auto it = Pending().find(Key(target));
    if (it == Pending().end() || !it->second.reply) {
        return FALSE;
    }
    static const std::vector<BYTE> kNullMessage = Frame({});
    const auto& bytes = GetClock().TickCount64() < it->second.reply->readyAt ? kNullMessage : it->second.reply->bytes;
    std::fill(reply.begin(), reply.end(), BYTE{0});
    // A short buffer receives the start of the reply and the read still succeeds: 4 bytes of an
    // 11-byte Get VCP reply, for instance.
    std::copy_n(bytes.begin(), std::min(bytes.size(), reply.size()), reply.begin());
    return TRUE;
}

Milliseconds DdcReadTime(const MachineDdc& ddc)
{
    // Each knob is clamped separately, so a negative delay cannot shorten the read time: 40 and
    // -10 give 40.
    return Milliseconds(static_cast<std::uint64_t>(std::max(ddc.readMs, 0)) + static_cast<std::uint64_t>(std::max(ddc.delayMs, 0)));
}

// DdcCiWrite derives busyUntil from writeMs itself, so a change to this rule has to be made there
// too.
Milliseconds DdcWriteTime(const MachineDdc& ddc) { return Milliseconds(std::max(ddc.writeMs, 0)); }

std::optional<MachineDdc> DdcOf(const DdcTarget& target)
{
    const auto machine = CurrentMachine();
    const MachineMonitor* monitor = FindMonitor(*machine, target);
    // Returns a copy, which stays valid after `machine` is released.
    return monitor ? std::optional<MachineDdc>(monitor->ddc) : std::nullopt;
}

void ResetDdcCiBus()
{
    std::lock_guard lock(BusMutex());
    // Also clears write times, recovery periods and bad-segment counts, so the next write meets an
    // idle monitor.
    Pending().clear();
}

} // namespace Platform
