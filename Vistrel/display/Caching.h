// CCaching: the display cache, one named shared-memory block with a record per
// display (index 0 to 8) and a trailer, and the numbered display-information
// requests answered from it. Results: 0 success, -1 display index above 8,
// -2 no answer for the code, -3 byte field, -4 caller's buffer too small.
#pragma once

#include "Platform/shm/FileMapping.h"
#include "Vistrel/display/WaitableObject.h"

#include <array>
#include <memory>
#include <string>

class CDisplay;

class CCaching : public CWaitableObject {
public:
    // Creates (or opens) "<appName>_TestEnumerator_Caching" and clears it.
    explicit CCaching(const std::string& appName);
    ~CCaching() override;

    bool IsInitialised() const { return view_.Data() != nullptr; }
    const std::string& MappingName() const { return mappingName_; }
    // Null for an index of 9 or more, or when there is no block.
    std::uint8_t* Record(DWORD index);
    std::uint8_t* Trailer();

    BOOL Clear();
    int GetDisplayInfo(CDisplay* display, int code, char* buffer, DWORD* length);

    // The EDID revision the monitor reported, before revision 4 was stored as 3.
    void SetReportedEdidRevision(DWORD index, BYTE revision);

    DWORD DisplayCount();
    void SetDisplayCount(DWORD count);
    bool IsValid();
    void SetValid(bool valid);
    void SetGpuCount(DWORD count);

private:
    int Answer(std::uint8_t* record, CDisplay* display, DWORD index, int code, char* buffer, DWORD* length);

    std::string mappingName_;
    std::unique_ptr<Platform::FileMapping> mapping_;
    Platform::MappedView view_;
    std::array<BYTE, 9> reportedRevision_{};
};

// The display system's cache; null before Init and after Release.
std::shared_ptr<CCaching> GetDisplayCache();
void SetDisplayCache(std::shared_ptr<CCaching> cache);

// One of the 34 symbols 0-9, A-H, J-N, P-Z; empty for any other value.
std::string Base34Digit(int value);
