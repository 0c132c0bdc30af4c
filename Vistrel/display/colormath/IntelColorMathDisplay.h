// IntelColorMathDisplay: the colour maths of the Intel displays. The
// conversion goes to the driver as a 3x3 matrix; its block carries the
// clamped matrix in column order.
#pragma once

#include "Vistrel/display/colormath/ColorMathDisplay.h"

class IntelColorMathDisplay : public ColorMathDisplay {
public:
    IntelColorMathDisplay(CDisplay& display, std::string modelId);

    void SelectColorSpace(std::string name) override;
    int BuildDriverConversion(const Matrix& matrix, ConversionBlock& out) override;
};
