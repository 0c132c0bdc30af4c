// ATIColorMathDisplay: the colour maths of the AMD displays. The conversion
// goes to the driver as the chromaticities of the gamut it produces; its
// block carries them x 10000, truncated.
#pragma once

#include "Vistrel/display/colormath/ColorMathDisplay.h"

class ATIColorMathDisplay : public ColorMathDisplay {
public:
    // Rx, Ry, Gx, Gy, Bx, By, Wx, Wy as singles.
    static constexpr std::size_t kConversionSize = 32;
    static constexpr std::int32_t kRec709Source = 0x40;

    ATIColorMathDisplay(CDisplay& display, std::string modelId);

    bool GetConversionMatrix(void* out, std::size_t size) override;
    void SelectColorSpace(std::string name) override;
    // 0, with every coordinate 0, for an unknown primary source or primaries that span no gamut.
    int BuildDriverConversion(const Matrix& matrix, ConversionBlock& out) override;
    int SetPrimarySource(int source) override;

    std::int32_t PrimarySource() const { return amdPrimarySource_; }
};
