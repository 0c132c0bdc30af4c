// The fields of the display service's pipe records, each named once with its
// offset (and width, for texts and byte runs) in the header of its record
// family: VistrelPipeRecord.h, GenericPipeRecord.h, SessionPipeRecord.h and
// ScalerPipeRecord.h. A PipeRecord reads and writes a record through them.
// Integers are little-endian; a field that does not lie wholly inside the
// record is not written, and reads as 0 or an empty text.
#pragma once

#include "Vistrel/plugins/service/PipeMessage.h"

#include "Platform/core/WinTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace Lumira {

struct U32Field {
    std::size_t offset;
};

struct U64Field {
    std::size_t offset;
};

// Narrow, zero-terminated: at most size - 1 bytes of text.
struct TextField {
    std::size_t offset;
    std::size_t size;
};

// UTF-16, zero-terminated; size in bytes.
struct WideTextField {
    std::size_t offset;
    std::size_t size;
};

// Raw bytes, at most size of them.
struct BytesField {
    std::size_t offset;
    std::size_t size;
};

// Four 32-bit values: left, top, right, bottom.
struct RectField {
    static constexpr std::size_t Size = 16;
    std::size_t offset;
    constexpr U32Field Left() const { return {offset}; }
    constexpr U32Field Top() const { return {offset + 4}; }
    constexpr U32Field Right() const { return {offset + 8}; }
    constexpr U32Field Bottom() const { return {offset + 12}; }
};

// `count` 32-bit values one after the other.
struct U32Array {
    std::size_t offset;
    std::size_t count;
    constexpr U32Field operator[](std::size_t i) const { return {offset + 4 * i}; }
};

// `count` rectangles one after the other.
struct RectArray {
    std::size_t offset;
    std::size_t count;
    constexpr RectField operator[](std::size_t i) const { return {offset + RectField::Size * i}; }
};

// Text slots of `size` bytes each, one after the other from `offset`.
struct WideTextSlots {
    std::size_t offset;
    std::size_t size;
    constexpr WideTextField operator[](std::size_t k) const { return {offset + size * k, size}; }
};

// The head every record begins with; the parameters follow it.
namespace PipeRecordHead {
inline constexpr std::size_t Length = 12;
// The record's length in bytes.
inline constexpr U32Field Size{0};
// The request's or command's code.
inline constexpr U32Field Code{4};
// 0 in a request; the answer's result in a reply.
inline constexpr U32Field Status{8};
} // namespace PipeRecordHead

// Reads a record's fields.
class PipeRecordView {
public:
    explicit PipeRecordView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t Get(U32Field field) const { return GetU32(bytes_, field.offset); }
    std::uint64_t Get(U64Field field) const
    {
        if (!Fits(field.offset, 8)) {
            return 0;
        }
        return GetU32(bytes_, field.offset) | (static_cast<std::uint64_t>(GetU32(bytes_, field.offset + 4)) << 32);
    }
    std::string_view Get(TextField field) const { return GetText(bytes_, field.offset, field.size); }
    // UTF-8, up to the first zero unit inside the field.
    std::string Get(WideTextField field) const { return GetWideText(bytes_, field.offset, field.size); }
    RECT Get(RectField field) const
    {
        if (!Fits(field.offset, RectField::Size)) {
            return {};
        }
        return {static_cast<LONG>(Get(field.Left())), static_cast<LONG>(Get(field.Top())),
                static_cast<LONG>(Get(field.Right())), static_cast<LONG>(Get(field.Bottom()))};
    }

    std::uint32_t Code() const { return Get(PipeRecordHead::Code); }
    std::uint32_t Status() const { return Get(PipeRecordHead::Status); }
    std::size_t Length() const { return bytes_.size(); }
    // Whether `size` bytes at `offset` lie inside the record.
    bool Fits(std::size_t offset, std::size_t size) const
    {
        return offset <= bytes_.size() && bytes_.size() - offset >= size;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads and writes a record's fields.
class PipeRecord : public PipeRecordView {
public:
    explicit PipeRecord(std::span<std::uint8_t> bytes) : PipeRecordView(bytes), bytes_(bytes) {}

    // Clears the whole record and writes its head: its length and the code.
    void Begin(std::uint32_t code)
    {
        std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
        Set(PipeRecordHead::Size, static_cast<std::uint32_t>(bytes_.size()));
        Set(PipeRecordHead::Code, code);
    }

    void Set(U32Field field, std::uint32_t value) { PutU32(bytes_, field.offset, value); }
    void Set(U64Field field, std::uint64_t value)
    {
        if (Fits(field.offset, 8)) {
            PutU32(bytes_, field.offset, static_cast<std::uint32_t>(value));
            PutU32(bytes_, field.offset + 4, static_cast<std::uint32_t>(value >> 32));
        }
    }
    // Cut to the field less its terminating zero; the rest of the field is cleared.
    void Set(TextField field, std::string_view text) { PutText(bytes_, field.offset, field.size, text); }
    void Set(WideTextField field, std::string_view text) { PutWideText(bytes_, field.offset, field.size, text); }
    void Set(RectField field, const RECT& rect)
    {
        if (!Fits(field.offset, RectField::Size)) {
            return;
        }
        Set(field.Left(), static_cast<std::uint32_t>(rect.left));
        Set(field.Top(), static_cast<std::uint32_t>(rect.top));
        Set(field.Right(), static_cast<std::uint32_t>(rect.right));
        Set(field.Bottom(), static_cast<std::uint32_t>(rect.bottom));
    }
    // At most the field's size; the rest of the field is cleared.
    void Set(BytesField field, std::span<const std::uint8_t> data)
    {
        if (Fits(field.offset, field.size)) {
            const std::size_t length = std::min(data.size(), field.size);
            if (length > 0) {
                std::memcpy(bytes_.data() + field.offset, data.data(), length);
            }
            std::memset(bytes_.data() + field.offset + length, 0, field.size - length);
        }
    }
    void SetStatus(std::uint32_t status) { Set(PipeRecordHead::Status, status); }

    std::span<std::uint8_t> Bytes() const { return bytes_; }

private:
    std::span<std::uint8_t> bytes_;
};

namespace Detail {
template <std::size_t Size>
struct RecordBytes {
    std::array<std::uint8_t, Size> bytes{};
};
} // namespace Detail

// A record that holds its own `Size` bytes, cleared, with its head written.
template <std::size_t Size>
class OwnedPipeRecord : private Detail::RecordBytes<Size>, public PipeRecord {
public:
    explicit OwnedPipeRecord(std::uint32_t code) : PipeRecord(this->bytes) { Begin(code); }
    OwnedPipeRecord(const OwnedPipeRecord&) = delete;
    OwnedPipeRecord& operator=(const OwnedPipeRecord&) = delete;
};

} // namespace Lumira
