// CCapstring: reads a monitor's MCCS capability string over DDC/CI segment by
// segment, caches it in the display's cache record and parses it into text
// fields and two lists of control codes. One object for the process; its
// mutex is held across whole reads.
#pragma once

#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/WaitableObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CDisplay;

struct VcpEntry {
    std::uint32_t continuous = 0;
    std::uint32_t code = 0;
    std::array<std::int32_t, 32> values{};
};
static_assert(sizeof(VcpEntry) == 136);

class CCapstring : public CWaitableObject {
public:
    BOOL getCaps(CDisplay* display, char* buffer, DWORD* length);
    BOOL setCapsToCache(CDisplay* display, const char* text, DWORD length);
    BOOL ParseCapString(CDisplay* display);
    BOOL ProbeDdc(CDisplay* display);
    BOOL ResetParsed(CDisplay* display);
    DWORD GetCapStringLength(CDisplay* display);
    VcpEntry GetDiscreteVcpEntry(CDisplay* display, DWORD index);
    VcpEntry GetContinuousVcpEntry(CDisplay* display, DWORD index);
    BOOL SendCapabilitiesRequest(CDisplay* display, DWORD port, DWORD offset);
    // `text`: in, the reply buffer's first bytes and its size; out, the segment's characters.
    BOOL ReadCapabilitiesSegment(CDisplay* display, DWORD offset, std::string& text, DWORD size);
    static int ParseHexPair(char low, char high);

    int DiscreteCount() const { return discreteCount_; }
    int ContinuousCount() const { return continuousCount_; }
    bool CodeZeroSeen() const { return codeZero_ != 0; }
    void SetSegmentTries(int tries) { segmentTries_ = tries; }

private:
    VcpEntry Entry(CDisplay* display, DWORD index, std::size_t listOffset);

    int segmentTries_ = DdcTiming::kSegmentTries;
    int discreteCount_ = 0;
    int continuousCount_ = 0;
    int reserved_ = 0;
    int codeZero_ = 0;
    int checksumError_ = 1;
};

// The display system's object; null before Init and after Release.
std::shared_ptr<CCapstring> GetCapstring();

// Has the capability-string object parse the display's string into its cache
// record; false when there is no object or nothing could be parsed.
bool ParseCapabilitiesForCache(CDisplay* display);
