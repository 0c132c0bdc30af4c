// "Tabrix.SMBiosHelperNative": the SMBIOS reads, all statics of the class's
// activation factory. Each read is one request to the system service
// (SMBiosRequests.h); the asynchronous forms run their synchronous twin at once
// and return an operation that has already ended. Failures are raised as
// HResultError; an asynchronous form carries its twin's failure in the operation.
#pragma once

#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/AsyncOperation.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Tabrix/SMBiosBytes.h"
#include "Tabrix/SMBiosLists.h"

#include <cstdint>
#include <string_view>

namespace Tabrix {

// Activation compares names exactly, case included, so a changed letter here makes the class
// unavailable to its callers.
inline constexpr std::u16string_view SMBiosHelperNativeClassName = u"Tabrix.SMBiosHelperNative";

// The result type is a counted pointer, so repeated GetResults calls on one operation hand out the
// same list object and copy no elements.
template <class List>
using ListOperation = Platform::WinRT::IAsyncOperation<ComPtr<List>>;

// The instance interface declares nothing.
struct ISMBiosHelperNative : Platform::WinRT::IInspectable {
    // Callers ask for the interface by this value, so it has to stay fixed as long as the
    // interface does.
    static constexpr GUID IID{0x6A2F4C18, 0x3E95, 0x4B07, {0xB1, 0x2D, 0x8F, 0x60, 0x75, 0xC3, 0x19, 0xEA}};

protected:
    // Protected, so code that holds only an interface pointer cannot delete the object; it gives
    // up its reference instead.
    ~ISMBiosHelperNative() = default;
};

// Method order is the interface's layout: the asynchronous forms, then the synchronous ones.
struct ISMBiosHelperNativeStatics : Platform::WinRT::IInspectable {
    static constexpr GUID IID{0xD43B7E05, 0x9C1A, 0x4F6E, {0x83, 0x5B, 0x2A, 0xE9, 0x04, 0x7D, 0x61, 0xC8}};

    // Callers reach a method by its slot in the table, so inserting or moving one makes an already
    // built caller run a different method, with no error at activation. A changed set of methods
    // needs a new interface with a new IID.
    virtual ComPtr<ListOperation<ByteList>> ReadRawData_Async() = 0;
    virtual ComPtr<ListOperation<StructureList>> ReadType_Async(std::int32_t type) = 0;
    virtual ComPtr<ListOperation<StringList>> ReadString_Async(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<ListOperation<ByteList>> ReadByte_Async(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<ListOperation<WordList>> ReadWord_Async(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<ListOperation<DWordList>> ReadDWord_Async(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<ListOperation<QWordList>> ReadQWord_Async(std::int32_t type, std::int32_t index) = 0;

    // A refused request gives an empty list and not a null pointer, so Size() can be called on the
    // result either way.
    virtual ComPtr<ByteList> ReadRawData() = 0;
    virtual ComPtr<StructureList> ReadType(std::int32_t type) = 0;
    virtual ComPtr<StringList> ReadString(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<ByteList> ReadByte(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<WordList> ReadWord(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<DWordList> ReadDWord(std::int32_t type, std::int32_t index) = 0;
    virtual ComPtr<QWordList> ReadQWord(std::int32_t type, std::int32_t index) = 0;

protected:
    ~ISMBiosHelperNativeStatics() = default;
};

// The instance carries no reads: asking it for ISMBiosHelperNativeStatics gives E_NOINTERFACE.
// IAgileObject marks it as callable from any apartment without a proxy.
class SMBiosHelperNative final
    : public Platform::WinRT::RuntimeClass<SMBiosHelperNative, ISMBiosHelperNative, Platform::WinRT::IAgileObject> {
public:
    SMBiosHelperNative();
    std::u16string GetRuntimeClassName() override;
};

// Both interfaces sit on one object, so a caller that has the activation factory reaches the reads
// by querying it for the statics. The class declares no data members, so one read leaves nothing
// behind in it for the next.
class SMBiosHelperNativeFactory final
    : public Platform::WinRT::RuntimeClass<SMBiosHelperNativeFactory, Platform::WinRT::IActivationFactory,
                                           ISMBiosHelperNativeStatics, Platform::WinRT::IAgileObject> {
public:
    SMBiosHelperNativeFactory();

    std::u16string GetRuntimeClassName() override;
    ComPtr<Platform::WinRT::IInspectable> ActivateInstance() override;

    // The caller waits for the service's answer before it gets the operation, so these forms do
    // not free the calling thread.
    ComPtr<ListOperation<ByteList>> ReadRawData_Async() override;
    ComPtr<ListOperation<StructureList>> ReadType_Async(std::int32_t type) override;
    ComPtr<ListOperation<StringList>> ReadString_Async(std::int32_t type, std::int32_t index) override;
    ComPtr<ListOperation<ByteList>> ReadByte_Async(std::int32_t type, std::int32_t index) override;
    ComPtr<ListOperation<WordList>> ReadWord_Async(std::int32_t type, std::int32_t index) override;
    ComPtr<ListOperation<DWordList>> ReadDWord_Async(std::int32_t type, std::int32_t index) override;
    ComPtr<ListOperation<QWordList>> ReadQWord_Async(std::int32_t type, std::int32_t index) override;

    ComPtr<ByteList> ReadRawData() override;
    ComPtr<StructureList> ReadType(std::int32_t type) override;
    ComPtr<StringList> ReadString(std::int32_t type, std::int32_t index) override;
    ComPtr<ByteList> ReadByte(std::int32_t type, std::int32_t index) override;
    ComPtr<WordList> ReadWord(std::int32_t type, std::int32_t index) override;
    ComPtr<DWordList> ReadDWord(std::int32_t type, std::int32_t index) override;
    ComPtr<QWordList> ReadQWord(std::int32_t type, std::int32_t index) override;
};

} // namespace Tabrix
