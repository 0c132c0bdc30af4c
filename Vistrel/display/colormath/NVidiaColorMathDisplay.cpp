/*
 * Keeps the current conversion together with a white point, hands both out as a flat byte record,
 * and packs a caller's matrix into a driver block. Selecting a colour space changes matrix and
 * white as a pair; building a block touches neither.
 */
#include "Vistrel/display/colormath/NVidiaColorMathDisplay.h"

#include <cstring>

NVidiaColorMathDisplay::NVidiaColorMathDisplay(CDisplay& display, std::string modelId)
    : ColorMathDisplay(display, std::move(modelId), 3, 3)
{
}

bool NVidiaColorMathDisplay::GetConversionMatrix(void* out, std::size_t size)
{
    // A refused call changes neither the caller's buffer nor reportedConversion_.
    if (!out || size < kConversionSize) {
        return false;
    }
    reportedConversion_ = currentConversion_;
    BYTE bytes[kConversionSize] = {};
    const Matrix widened = ColorMath::ToDouble(currentConversion_);
    std::memcpy(bytes, widened.data(), sizeof widened);
    // The white starts at byte 72, after nine doubles.
    std::memcpy(bytes + sizeof widened, whiteXyz_.data(), sizeof whiteXyz_);
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

void NVidiaColorMathDisplay::SelectColorSpace(std::string name)
{
    if (const ColorSpaceEntry* entry = FindColorSpace(name)) {
        std::copy(entry->gamut.begin(), entry->gamut.begin() + 9, currentConversion_.begin());
        whiteXyz_ = {entry->whiteX, entry->whiteY, entry->whiteZ};
    }
}

int NVidiaColorMathDisplay::BuildDriverConversion(const Matrix& matrix, ConversionBlock& out)
{
    conversionBlock_ = {};
    // After the transpose, row 0 of the block holds column 0 of the caller's matrix.
    requestedConversion_ = ColorMath::TransposeMatrix(matrix);
    ClampMatrix(requestedConversion_);
    PutBlockInt(conversionBlock_, 16, 0x200A0);
    PutBlockInt(conversionBlock_, 20, vendorA_);
    PutBlockInt(conversionBlock_, 24, vendorB_);
    PutBlockInt(conversionBlock_, 36, 1);
    PutBlockInt(conversionBlock_, 88, 1);
    for (int row = 0; row < 3; ++row) {
        // The diagonal of a 3x4 with 16-byte rows: offsets 40, 60 and 80.
        PutBlockSingle(conversionBlock_, 40 + 16 * row + 4 * row, 1.0f);
        for (int column = 0; column < 3; ++column) {
            // Rows are again 16 bytes apart, at 92, 108 and 124; the fourth single of each is not
            // written here.
            PutBlockSingle(conversionBlock_, 92 + 16 * row + 4 * column,
                           static_cast<float>(requestedConversion_[3 * row + column]));
        }
    }
    out = conversionBlock_;
    return 1;
}
