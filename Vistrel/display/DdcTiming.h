// DdcTiming: every try count, retry and wait of the DDC/CI road, in one
// table, from the vendor transports up to the DDC plug-in's channels.
//
// A monitor needs time to process a DDC/CI request before its reply can be
// read and before it takes the next request, and some monitors drop off the
// bus for a while after a reset or an input switch. The waits below are that
// time: part of the protocol with the monitor, not tuning, so none is to be
// shortened. Each says what it waits for.
//
// Units: names ending in Ms are milliseconds; Tries, Reads, Rounds, Passes and
// Polls are counts. Every wait goes through the process clock (Wait below), so
// tests run at once on a manual clock.
//
// Layers, lowest first, and the section of this table each one reads:
//   vendor transports (ADL, NVAPI, CUI, IGCL, display service)  Transports
//   display layer command road (CDisplay)                        Command layer
//   capability reader (CCapstring)                               Capability reader
//   monitor-configuration API (VistaDDC, CDriver, SDKVistaDrv)   Monitor API
//   DDC plug-in, its channels and variants                       Channels
#pragma once

#include "Platform/core/Clock.h"

#include <cstdint>

namespace DdcTiming {

// Waits `milliseconds` on the process clock.
inline void Wait(std::int64_t milliseconds) { Platform::GetClock().SleepFor(Platform::Milliseconds(milliseconds)); }

// --- Transports: the vendor drivers' own DDC/CI exchanges -------------------
// Each driver's DDC/CI probe sends Get VCP of the VCP version (0xDF) and reads
// the reply after the monitor's processing time.

// ADL: the monitor's time to prepare a reply before each DDC block read.
inline constexpr std::int64_t kAmdReadWaitMs = 100;
inline constexpr int kAmdProbeTries = 3;
// Between the probe's request and the read of its reply.
inline constexpr std::int64_t kAmdProbeReplyWaitMs = 20;

// NVAPI: lets the previous transfer finish before each I2C write.
inline constexpr std::int64_t kNvWriteWaitMs = 100;
inline constexpr int kNvProbeTries = 3;
inline constexpr std::int64_t kNvProbeReplyWaitMs = 100;
// After a probe that failed, before the next one.
inline constexpr std::int64_t kNvProbeGapMs = 100;
// Monitors that only answer on the old (version 1) I2C road answer slowly.
inline constexpr int kNvSlowProbeTries = 6;
inline constexpr std::int64_t kNvSlowProbeReplyWaitMs = 5000;

// CUI: the probe runs up to this many times on the raw road, then on the MCCS road.
inline constexpr int kIntelProbeTries = 3;
inline constexpr std::int64_t kIntelProbeReplyWaitMs = 20;
// The driver lists the supported codes; a list it marks invalid is asked again.
inline constexpr int kIntelCodeListTries = 3;
inline constexpr std::int64_t kIntelCodeListRetryMs = 500;
// After each MCCS value query while the capability string is built.
inline constexpr std::int64_t kIntelMccsQueryGapMs = 50;

// IGCL.
inline constexpr int kIgclProbeTries = 3;
inline constexpr std::int64_t kIgclProbeReplyWaitMs = 40;

// Display service: the service relays each packet; the monitor needs this
// before the request (the bus may still carry the last one) and before the read.
inline constexpr int kServiceProbeTries = 3;
inline constexpr std::int64_t kServiceProbeGapMs = 20;
// The serial-number table read: the monitor's time to answer, then to be ready again.
inline constexpr std::int64_t kServiceTableReplyWaitMs = 200;
inline constexpr std::int64_t kServiceTableAfterReadMs = 150;

// --- Command layer: CDisplay's Set VCP, Get VCP and raw exchanges ----------

// Defaults of a display's own settle time and retry step.
// Settle: after a request and before each read of its reply.
inline constexpr std::uint32_t kSettleMs = 20;
// Retry step: the n-th re-read of a Get VCP reply waits n steps more; a command
// of the capability reader, and each packed re-read, waits this many steps first.
inline constexpr std::uint32_t kRetryStepMs = 20;
inline constexpr int kStepsBeforeCommand = 2;
// Reads of one Get VCP reply: a malformed or foreign reply is read again.
inline constexpr int kGetVcpReads = 5;
// Back-to-back reads of a reply when the transport itself fails.
inline constexpr int kReplyReads = 6;
// Before reading a reply: give up the processor once.
inline constexpr std::int64_t kYieldMs = 0;
// The packed Get VCP: its tries and the monitor's time to answer each request.
inline constexpr int kPackedTries = 4;
inline constexpr std::int64_t kPackedReplyWaitMs = 100;
// The enumeration's DDC/CI check of a display: VCP version reads and the gap after a failed one.
inline constexpr int kVersionCheckPasses = 5;
inline constexpr std::int64_t kVersionCheckGapMs = 100;

// --- Capability reader: the capability string in segments ------------------

// Its DDC/CI probe: the monitor's time to answer Get VCP of the VCP version.
inline constexpr std::int64_t kProbeReplyWaitMs = 40;
// Tries of one segment: the try number runs from 1 while it is below this.
inline constexpr int kSegmentTries = 5;
// Before each segment request, this many milliseconds times the try number.
inline constexpr std::int64_t kSegmentStepMs = 16;
// The monitor's time to answer a capabilities request.
inline constexpr std::int64_t kSegmentReplyWaitMs = 90;
// A segment with a wrong checksum is asked again and read after this.
inline constexpr std::int64_t kSegmentVerifyWaitMs = 300;
// Request-and-verify rounds of one segment before its first read is taken.
inline constexpr int kSegmentRounds = 10;
// Reads of the string per parse, and monitor reads over a display's life
// while nothing is cached (the count lives in the display's cache record).
inline constexpr int kCapsReadsPerParse = 3;
inline constexpr int kCapsReadAttempts = 3;

// --- Monitor API: the monitor-configuration API's physical monitors --------

// Before the DDC/CI probe through the API.
inline constexpr std::int64_t kMonitorApiProbeWaitMs = 30;
// After each API transaction (and around a capability request): the monitor's
// time before the next one, kept also after a failed transaction.
inline constexpr std::int64_t kMonitorApiPauseMs = 80;

// --- Channels: the DDC plug-in's channel per display ------------------------

// Settle times a channel keeps between two commands to its monitor.
inline constexpr std::int32_t kChannelSettleMs = 100;
// Settle values that make the next command poll the VCP version first, until
// the monitor answers again: after a reset, colour reset, auto setup or input
// select, and (all-in-one line) after a display-mode write, polled slowly.
inline constexpr std::int32_t kPollFirstSettle = -1;
inline constexpr std::int32_t kPollSlowlySettle = -2;
inline constexpr int kResponsivePolls = 100;
inline constexpr std::int64_t kResponsivePollMs = 100;
inline constexpr std::int64_t kSlowResponsivePollMs = 1000;
// The support check at a channel's start: VCP version reads, the gap after a
// failed one; then the driver re-enumerates and one more read decides.
inline constexpr int kRecheckTries = 3;
inline constexpr std::int64_t kRecheckGapMs = 100;
// Capability requests when the registry holds no string, the first after this gap too.
inline constexpr int kCapabilityRequests = 10;
inline constexpr std::int64_t kCapabilityGapMs = 100;
// After a display configuration change the displays settle before the
// channels are built again; the enumeration job sleeps this on the worker.
inline constexpr std::uint32_t kConfigChangeDelayMs = 5000;

// The all-in-one DDC plug-in: after an enumeration in which a monitor did not
// answer, passes of (wait, driver re-enumeration, gap, support check).
inline constexpr int kMonitorWaitPasses = 5;
inline constexpr std::int64_t kMonitorWaitMs = 1000;
inline constexpr std::int64_t kAfterReenumerationMs = 100;
// The product display's settle after its HDR state changed (the panel
// re-trains its link), switched on and off.
inline constexpr std::int32_t kHdrOnSettleMs = 3000;
inline constexpr std::int32_t kHdrOffSettleMs = 5000;

} // namespace DdcTiming
