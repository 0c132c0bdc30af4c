/*
 * Selecting a colour space copies its gamut matrix into the current conversion, while building a
 * driver block works on a separate requested matrix and leaves the current one alone.
 */
#include "Vistrel/display/colormath/IntelColorMathDisplay.h"

IntelColorMathDisplay::IntelColorMathDisplay(CDisplay& display, std::string modelId)
    : ColorMathDisplay(display, std::move(modelId), 0, 0)
{
}

void IntelColorMathDisplay::SelectColorSpace(std::string name)
{
    // An unknown name keeps the conversion in force.
    if (const ColorSpaceEntry* entry = FindColorSpace(name)) {
        std::copy(entry->gamut.begin(), entry->gamut.begin() + 9, currentConversion_.begin());
    }
}

int IntelColorMathDisplay::BuildDriverConversion(const Matrix& matrix, ConversionBlock& out)
{
    requestedConversion_ = matrix;
    conversionBlock_ = {};
    // Clamping has to precede the packing, which reads the clamped copy.
    ClampMatrix(requestedConversion_);
    PutBlockInt(conversionBlock_, 16, 1);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // Row 1, column 0 lands at 64, directly after row 0, column 0 at 60.
            PutBlockSingle(conversionBlock_, 60 + 4 * (3 * column + row),
                           static_cast<float>(requestedConversion_[3 * row + column]));
        }
    }
    PutBlockInt(conversionBlock_, 104, 1);
    out = conversionBlock_;
    return 1;
}
