// "Tabrix.SMBiosBytes": a value object that carries the bytes of one SMBIOS
// structure. It holds the list it is given (no copy); a new object holds none.
#pragma once

#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Tabrix/SMBiosLists.h"

#include <mutex>
#include <string_view>

namespace Tabrix {

inline constexpr std::u16string_view SMBiosBytesClassName = u"Tabrix.SMBiosBytes";

struct ISMBiosBytes : Platform::WinRT::IInspectable {
    static constexpr GUID IID{0x1B6E9D34, 0x7F20, 0x4C5A, {0x9E, 0x83, 0x44, 0xD1, 0x0C, 0x6B, 0xA2, 0x17}};

    // The stored list itself (a new reference), or null.
    virtual ComPtr<ByteList> bytes() = 0;
    // Stores `value` (null allowed) and releases the list stored before.
    virtual void bytes(ComPtr<ByteList> value) = 0;

protected:
    ~ISMBiosBytes() = default;
};

using StructureList = Platform::WinRT::IVectorView<ComPtr<ISMBiosBytes>>;

class SMBiosBytes final
    : public Platform::WinRT::RuntimeClass<SMBiosBytes, ISMBiosBytes, Platform::WinRT::IAgileObject> {
public:
    SMBiosBytes();

    std::u16string GetRuntimeClassName() override;
    ComPtr<ByteList> bytes() override;
    void bytes(ComPtr<ByteList> value) override;

private:
    // Any thread may read and write the property at once.
    std::mutex mutex_;
    ComPtr<ByteList> bytes_;
};

// Answers only for IActivationFactory: the class has no statics.
class SMBiosBytesFactory final
    : public Platform::WinRT::RuntimeClass<SMBiosBytesFactory, Platform::WinRT::IActivationFactory,
                                           Platform::WinRT::IAgileObject> {
public:
    SMBiosBytesFactory();

    std::u16string GetRuntimeClassName() override;
    ComPtr<Platform::WinRT::IInspectable> ActivateInstance() override;
};

// A new object whose bytes are `bytes`.
ComPtr<ISMBiosBytes> MakeSMBiosBytes(ComPtr<ByteList> bytes);

} // namespace Tabrix
