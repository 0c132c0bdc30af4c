// CColorSpaceDataBinQVZ2: the source that reads the colour table file
// "ct.dat" of the program folder: a panel id, the native primaries and 31
// named colour spaces. Only a file whose panel id is the display's PNP id
// (ignoring case) delivers names and records.
#pragma once

#include "Vistrel/display/colorspace/ColorDataObject.h"

#include <string_view>
#include <vector>

class CColorSpaceDataBinQVZ2 : public CColorDataObject {
public:
    static constexpr std::size_t kFileSize = 70848;
    static constexpr std::size_t kPanelIdSize = 58;
    static constexpr std::size_t kFirstEntry = 106;
    static constexpr std::size_t kEntrySize = 2282;
    static constexpr std::size_t kEntryCount = 31;
    static constexpr std::size_t kNameSize = 518;
    static constexpr std::size_t kMatrixOffset = 518;
    static constexpr std::size_t kProfileOffset = 686;
    static constexpr std::size_t kRampOffset = 746;

    explicit CColorSpaceDataBinQVZ2(const ColorSpaceDisplay& display);

    // The primaries of the image, all 0 before a successful read.
    bool GetNativeGamut(NativeGamut& out) override;
    bool IsBound() override { return panelMatched_; }
    DWORD DataLoadThread() override;

    // Takes the file's bytes (at most kFileSize are kept, the rest of the
    // image stays 0) and builds names and records; whether the panel matched.
    bool ReadImage(std::string_view file);

private:
    bool panelMatched_ = false;
    std::vector<unsigned char> image_ = std::vector<unsigned char>(kFileSize);
};
