// Interface ids of parameterised interfaces (IVectorView<T>, IAsyncOperation<T>):
// the generic interface's id mixed with a signature of the type argument, so
// that every instantiation has an id of its own.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ComPtr.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::WinRT {

template <class T>
struct TypeSignature;

template <>
struct TypeSignature<std::uint8_t> {
    static constexpr GUID value{0x7E3B1A01, 0x51C2, 0x4B8E, {0x90, 0x11, 0x0A, 0x12, 0x55, 0x01, 0x00, 0x01}};
};
template <>
struct TypeSignature<std::uint16_t> {
    static constexpr GUID value{0x7E3B1A02, 0x51C2, 0x4B8E, {0x90, 0x11, 0x0A, 0x12, 0x55, 0x01, 0x00, 0x02}};
};
template <>
struct TypeSignature<std::uint32_t> {
    static constexpr GUID value{0x7E3B1A03, 0x51C2, 0x4B8E, {0x90, 0x11, 0x0A, 0x12, 0x55, 0x01, 0x00, 0x03}};
};
template <>
struct TypeSignature<std::uint64_t> {
    static constexpr GUID value{0x7E3B1A04, 0x51C2, 0x4B8E, {0x90, 0x11, 0x0A, 0x12, 0x55, 0x01, 0x00, 0x04}};
};
template <>
struct TypeSignature<std::int32_t> {
    static constexpr GUID value{0x7E3B1A05, 0x51C2, 0x4B8E, {0x90, 0x11, 0x0A, 0x12, 0x55, 0x01, 0x00, 0x05}};
};
template <>
struct TypeSignature<std::u16string> {
    static constexpr GUID value{0x7E3B1A06, 0x51C2, 0x4B8E, {0x90, 0x11, 0x0A, 0x12, 0x55, 0x01, 0x00, 0x06}};
};
// An object reference is signed by its interface.
template <class I>
struct TypeSignature<ComPtr<I>> {
    static constexpr GUID value = I::IID;
};

constexpr GUID DeriveInterfaceId(const GUID& generic, const GUID& argument)
{
    GUID out = generic;
    out.Data1 ^= (argument.Data1 << 7) | (argument.Data1 >> 25);
    out.Data2 ^= static_cast<std::uint16_t>(argument.Data2 ^ argument.Data3);
    out.Data3 ^= static_cast<std::uint16_t>((argument.Data3 << 3) | (argument.Data3 >> 13));
    for (int i = 0; i < 8; ++i)
        out.Data4[i] ^= static_cast<std::uint8_t>(argument.Data4[7 - i] + i);
    return out;
}

// The id of a non-parameterised interface, derived from its qualified name
// (e.g. "Telmora.IAnalyticsSessionN") so that no id is fixed by hand: two
// 64-bit FNV-1a hashes of the name, marked as a name-based (version 5) id.
constexpr GUID NameDerivedInterfaceId(std::string_view qualifiedName)
{
    std::uint64_t high = 0xcbf29ce484222325ull;
    std::uint64_t low = 0x84222325cbf29ce4ull;
    for (char c : qualifiedName) {
        high = (high ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
        low = (low ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
        low ^= low >> 29;
    }
    GUID id{};
    id.Data1 = static_cast<std::uint32_t>(high >> 32);
    id.Data2 = static_cast<std::uint16_t>(high >> 16);
    id.Data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x5000);
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    id.Data4[0] = static_cast<std::uint8_t>((id.Data4[0] & 0x3F) | 0x80);
    return id;
}

} // namespace Platform::WinRT
