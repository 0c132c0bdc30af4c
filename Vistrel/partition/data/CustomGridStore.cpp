/*
 * Builds the bytes of a screen's grid value and hands them to WriteCustomGrids, which picks the
 * key. StoreCustomGrids first turns away screens that must not be written.
 */
#include "Vistrel/partition/data/CustomGridStore.h"

#include "Vistrel/partition/data/CustomGridsValue.h"
#include "Vistrel/partition/data/DisplayKeys.h"

#include "Vistrel/core/features/IDisplay.h"

namespace Lumira {

namespace {

void PutInt32(std::vector<BYTE>& bytes, std::uint32_t value)
{
    // Low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<BYTE>(value >> shift));
    }
}

void PutRect(std::vector<BYTE>& bytes, const RECT& rect)
{
    for (LONG field : {rect.left, rect.top, rect.right, rect.bottom}) {
        // The cast keeps the bit pattern of negative coordinates, so -1 is stored as FF FF FF FF.
        PutInt32(bytes, static_cast<std::uint32_t>(field));
    }
}

} // namespace

std::vector<BYTE> MakeCustomGridsValue(const RECT& reference, const std::vector<RECT>& cells)
{
    std::vector<BYTE> bytes;
    // The extra one is the reference: two cells take 4 + 3 x 16 = 52 bytes.
    bytes.reserve(CustomGridsCountBytes + (cells.size() + 1) * CustomGridsRectBytes);
    PutInt32(bytes, static_cast<std::uint32_t>(cells.size() + 1));
    PutRect(bytes, reference);
    for (const RECT& cell : cells) {
        PutRect(bytes, cell);
    }
    return bytes;
}

bool StoreCustomGrids(IStorage* storage, IDisplay* displays, std::uint32_t screen, const RECT& reference,
                      const std::vector<RECT>& cells)
{
    // The displays plug-in answers screen 0 with the first screen, whose value
    // a window on no screen must not overwrite.
    if (screen == 0 || displays == nullptr || displays->GetScreenByNumber(screen) == 0) {
        return false;
    }
    // False here means that the write itself failed.
    return WriteCustomGrids(storage, displays, screen, MakeCustomGridsValue(reference, cells));
}

} // namespace Lumira
