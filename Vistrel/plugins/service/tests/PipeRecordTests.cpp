/*
 * Checks the typed view through which fields are written into and read from a caller's byte
 * buffer. PipeRecord works on the bytes in place, so the tests set fields through the record and
 * then look at the vector beneath it. A field is given by its offset, with a size where its kind
 * does not fix one, and has to lie wholly inside the record.
 */
#include "Vistrel/plugins/service/PipeRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lumira {
namespace {

TEST(PipeRecord, BeginClearsTheWholeRecordAndWritesItsHead)
{
    // The 0xAB fill exposes any byte that Begin leaves behind: size and code take the first eight,
    // and the other 32, the status among them, must be zero.
    std::vector<std::uint8_t> bytes(40, 0xAB);
    PipeRecord record(bytes);
    record.Begin(17);
    EXPECT_EQ(record.Get(PipeRecordHead::Size), 40u);
    EXPECT_EQ(record.Code(), 17u);
    EXPECT_EQ(record.Status(), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()), std::vector<std::uint8_t>(32, 0));
}

TEST(PipeRecord, FieldsAreLittleEndianAtTheirOffsets)
{
    std::vector<std::uint8_t> bytes(32, 0);
    PipeRecord record(bytes);
    record.Set(U32Field{4}, 0x04030201);
    record.Set(U64Field{8}, 0x0C0B0A0908070605ULL);
    record.Set(RectField{16}, RECT{-1, 2, 3, 4});
    // The compared bytes end at 20, so they show only the rectangle's left edge, -1 as four 0xFF;
    // reading it back checks the other edges.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 20),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(record.Get(U64Field{8}), 0x0C0B0A0908070605ULL);
    EXPECT_EQ(record.Get(RectField{16}), (RECT{-1, 2, 3, 4}));
}

// A field that reaches past the record's end is neither written nor read,
// whatever its kind; one that ends exactly there is.
TEST(PipeRecord, AFieldPastTheEndIsLeftAloneAndReadsEmpty)
{
    constexpr std::size_t size = 24;
    // Eight bytes of 0xEE follow the 24-byte record: a write past the end changes them, and a
    // number read past the end picks them up.
    std::vector<std::uint8_t> storage(size + 8, 0xEE);
    std::vector<std::uint8_t> guard(storage.begin() + size, storage.end());
    PipeRecord record(std::span<std::uint8_t>(storage.data(), size));
    record.Begin(1);

    record.Set(U32Field{size - 4}, 7);
    record.Set(U32Field{size - 3}, 8);
    // Covers bytes 16 to 23 and so replaces the 7 just written at 20.
    record.Set(U64Field{size - 8}, 9);
    record.Set(U64Field{size - 4}, 10);
    record.Set(TextField{size - 6, 8}, "text");
    record.Set(WideTextField{size - 6, 8}, "wide");
    record.Set(BytesField{size - 6, 8}, std::vector<std::uint8_t>{1, 2});
    record.Set(RectField{size - 12}, RECT{1, 1, 1, 1});

    EXPECT_EQ(record.Get(U64Field{size - 8}), 9u); // the last whole write
    EXPECT_EQ(record.Get(U32Field{size - 3}), 0u);
    EXPECT_EQ(record.Get(U64Field{size - 4}), 0u);
    EXPECT_EQ(record.Get(TextField{size - 6, 8}), "");
    EXPECT_EQ(record.Get(WideTextField{size - 6, 8}), "");
    EXPECT_EQ(record.Get(RectField{size - 12}), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(storage.begin() + size, storage.end()), guard);
}

TEST(PipeRecord, TextsAndBytesAreCutToTheirFieldsAndTheRestCleared)
{
    std::vector<std::uint8_t> bytes(32, 0xAA);
    PipeRecord record(bytes);
    record.Set(TextField{0, 4}, "abcdef");
    record.Set(BytesField{8, 4}, std::vector<std::uint8_t>{1, 2});
    // Eight bytes hold four wide units, so three letters and the closing zero fit.
    record.Set(WideTextField{16, 8}, "wxyz");
    EXPECT_EQ(record.Get(TextField{0, 4}), "abc");
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<std::uint8_t>{1, 2, 0, 0}));
    EXPECT_EQ(record.Get(WideTextField{16, 8}), "wxy");
    EXPECT_EQ(bytes[12], 0xAA); // past the bytes field
}

} // namespace
} // namespace Lumira
