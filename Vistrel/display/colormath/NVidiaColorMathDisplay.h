// NVidiaColorMathDisplay: the colour maths of the NVIDIA displays. The
// conversion goes to the driver as a matrix with the white point; its block
// carries an identity 3x4 and the clamped transpose of the matrix.
#pragma once

#include "Vistrel/display/colormath/ColorMathDisplay.h"

class NVidiaColorMathDisplay : public ColorMathDisplay {
public:
    // Nine doubles, the white XYZ as three singles, twelve zero bytes.
    static constexpr std::size_t kConversionSize = 96;

    NVidiaColorMathDisplay(CDisplay& display, std::string modelId);

    bool GetConversionMatrix(void* out, std::size_t size) override;
    void SelectColorSpace(std::string name) override;
    int BuildDriverConversion(const Matrix& matrix, ConversionBlock& out) override;
};
