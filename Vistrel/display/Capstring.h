// CCapstring: the capability reader. Reads a monitor's MCCS capability string
// over DDC/CI segment by segment (or from a driver that builds it itself),
// keeps it in the display's cache record, and stores there what
// ParseCapabilities (CapabilityParser.h) reads from it: the text fields and
// the two lists of control codes. Reading and parsing are apart: this class
// talks to the monitor, the parser only to the text.
//
// One object for the process (GetCapstring); its re-entrant mutex is held
// across whole operations, so one string read blocks the others. Tries and
// waits are DdcTiming's. Results: FALSE when nothing was read or stored; every
// answer that says whether work happened is to be looked at.
#pragma once

#include "Vistrel/display/CapabilityParser.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/WaitableObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CDisplay;

class CCapstring : public CWaitableObject {
public:
    // The cached string when the record holds one (copied when `*length` allows),
    // else read from the monitor and cached.
    [[nodiscard]] BOOL getCaps(CDisplay* display, char* buffer, DWORD* length);
    // A string from elsewhere (a registry copy) becomes the cached one.
    [[nodiscard]] BOOL setCapsToCache(CDisplay* display, const char* text, DWORD length);
    // Reads (when nothing is cached, at most kCapsReadAttempts times over the
    // display's life) and parses the string into the record.
    [[nodiscard]] BOOL ParseCapString(CDisplay* display);
    // Get VCP of the VCP version answered by the monitor.
    [[nodiscard]] BOOL ProbeDdc(CDisplay* display);
    // Clears the parsed flag while the cache switch is on.
    [[nodiscard]] BOOL ResetParsed(CDisplay* display);
    DWORD GetCapStringLength(CDisplay* display);
    VcpEntry GetDiscreteVcpEntry(CDisplay* display, DWORD index);
    VcpEntry GetContinuousVcpEntry(CDisplay* display, DWORD index);
    [[nodiscard]] BOOL SendCapabilitiesRequest(CDisplay* display, DWORD port, DWORD offset);
    // `text`: in, the reply buffer's first bytes; out, the segment's characters.
    // `size` bytes are read. FALSE for a reply that is not this offset's segment.
    [[nodiscard]] BOOL ReadCapabilitiesSegment(CDisplay* display, DWORD offset, std::string& text, DWORD size);

    // What the last parse counted.
    int DiscreteCount() const { return discreteCount_; }
    int ContinuousCount() const { return continuousCount_; }
    // Whether the display's last parsed text listed code 00 without values.
    bool CodeZeroSeen(const CDisplay* display);
    void SetSegmentTries(int tries) { segmentTries_ = tries; }

private:
    VcpEntry Entry(CDisplay* display, DWORD index, std::size_t listOffset);
    // getCaps' roads: the driver's own string, or the segments over DDC/CI.
    std::optional<std::string> ReadFromDriver(CDisplay* display, char* buffer, DWORD length);
    std::optional<std::string> ReadSegments(CDisplay* display, DWORD port, char* buffer, DWORD* length);
    // One offset's segment, asked again while its checksum is wrong until two reads agree.
    bool ReadCheckedSegment(CDisplay* display, DWORD port, DWORD offset, std::string* segment);
    // The text to parse: the cached one, else read from the monitor.
    std::optional<std::string> TextToParse(CDisplay* display, std::uint8_t* record);
    void StoreParsed(std::uint8_t* record, const ParsedCapabilities& parsed);

    int segmentTries_ = DdcTiming::kSegmentTries;
    int discreteCount_ = 0;
    int continuousCount_ = 0;
    int reserved_ = 0;
    int checksumError_ = 1;
    // Per display record: one display's parse must not answer for another's.
    std::array<bool, DisplayCache::kRecordCount> codeZero_{};
};

// The display system's object; null before Init and after Release.
std::shared_ptr<CCapstring> GetCapstring();

// Has the capability-string object parse the display's string into its cache
// record; false when there is no object or nothing could be parsed.
bool ParseCapabilitiesForCache(CDisplay* display);
