/*
 * Offers each SMBIOS read in two forms, direct and _Async, on the activation factory. An _Async
 * method calls its direct twin through RunNow, and the direct one calls SMBiosRequests through
 * Guarded. Errors therefore leave a direct method as a thrown HResultError, and an _Async method
 * as an operation that has failed.
 */
#include "Tabrix/SMBiosHelperNative.h"

#include "Platform/winrt/ErrorInfo.h"
#include "Tabrix/SMBiosRequests.h"
#include "Tabrix/TabrixObjects.h"

namespace Tabrix {

namespace {

using Platform::WinRT::CurrentExceptionAsHResultError;
using Platform::WinRT::IInspectable;
using Platform::WinRT::MakeCompletedOperation;
using Platform::WinRT::MakeFailedOperation;
using Platform::WinRT::MakeObject;

// Nothing but HResultError leaves a method.
template <class Read>
auto Guarded(Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        // The conversion works on the exception being handled, so it has to be called inside the
        // catch block.
        throw CurrentExceptionAsHResultError();
    }
}

// Runs the read now and wraps its outcome in an operation that has already ended.
template <class List, class Read>
ComPtr<ListOperation<List>> RunNow(Read&& read)
{
    // The inner try turns a failed read into a failed operation. The outer guard is for what is
    // left, such as running out of memory while that operation is being made; only then does an
    // _Async call throw.
    return Guarded([&] {
        try {
            return MakeCompletedOperation<ComPtr<List>>(read(), &LiveObjects());
        } catch (...) {
            return MakeFailedOperation<ComPtr<List>>(CurrentExceptionAsHResultError(), &LiveObjects());
        }
    });
}

} // namespace

SMBiosHelperNative::SMBiosHelperNative() : RuntimeClass(&LiveObjects()) {}

std::u16string SMBiosHelperNative::GetRuntimeClassName()
{
    return std::u16string(SMBiosHelperNativeClassName);
}

SMBiosHelperNativeFactory::SMBiosHelperNativeFactory() : RuntimeClass(&LiveObjects()) {}

std::u16string SMBiosHelperNativeFactory::GetRuntimeClassName()
{
    return std::u16string(SMBiosHelperNativeClassName);
}

ComPtr<IInspectable> SMBiosHelperNativeFactory::ActivateInstance()
{
    // Making the object can throw too, so activation goes through the same guard.
    return Guarded([] {
        ComPtr<ISMBiosHelperNative> helper = MakeObject<SMBiosHelperNative>();
        return ComPtr<IInspectable>(helper);
    });
}

ComPtr<ListOperation<ByteList>> SMBiosHelperNativeFactory::ReadRawData_Async()
{
    // Despite the name, the read is finished before this returns, so a slow read blocks the
    // caller. That is also why the lambdas here may capture by reference.
    return RunNow<ByteList>([&] { return ReadRawData(); });
}

ComPtr<ListOperation<StructureList>> SMBiosHelperNativeFactory::ReadType_Async(std::int32_t type)
{
    // The type goes on unchecked, as do type and index in the methods below; a bad value shows up
    // as the outcome of the request.
    return RunNow<StructureList>([&] { return ReadType(type); });
}

ComPtr<ListOperation<StringList>> SMBiosHelperNativeFactory::ReadString_Async(std::int32_t type, std::int32_t index)
{
    return RunNow<StringList>([&] { return ReadString(type, index); });
}

ComPtr<ListOperation<ByteList>> SMBiosHelperNativeFactory::ReadByte_Async(std::int32_t type, std::int32_t index)
{
    return RunNow<ByteList>([&] { return ReadByte(type, index); });
}

ComPtr<ListOperation<WordList>> SMBiosHelperNativeFactory::ReadWord_Async(std::int32_t type, std::int32_t index)
{
    return RunNow<WordList>([&] { return ReadWord(type, index); });
}

ComPtr<ListOperation<DWordList>> SMBiosHelperNativeFactory::ReadDWord_Async(std::int32_t type, std::int32_t index)
{
    return RunNow<DWordList>([&] { return ReadDWord(type, index); });
}

ComPtr<ListOperation<QWordList>> SMBiosHelperNativeFactory::ReadQWord_Async(std::int32_t type, std::int32_t index)
{
    return RunNow<QWordList>([&] { return ReadQWord(type, index); });
}

// The direct reads return the list itself and throw on failure, with no operation in between.
ComPtr<ByteList> SMBiosHelperNativeFactory::ReadRawData()
{
    return Guarded([] { return SMBiosRequests::ReadRawData(); });
}

ComPtr<StructureList> SMBiosHelperNativeFactory::ReadType(std::int32_t type)
{
    return Guarded([&] { return SMBiosRequests::ReadType(type); });
}

ComPtr<StringList> SMBiosHelperNativeFactory::ReadString(std::int32_t type, std::int32_t index)
{
    return Guarded([&] { return SMBiosRequests::ReadString(type, index); });
}

ComPtr<ByteList> SMBiosHelperNativeFactory::ReadByte(std::int32_t type, std::int32_t index)
{
    return Guarded([&] { return SMBiosRequests::ReadByte(type, index); });
}

ComPtr<WordList> SMBiosHelperNativeFactory::ReadWord(std::int32_t type, std::int32_t index)
{
    return Guarded([&] { return SMBiosRequests::ReadWord(type, index); });
}

ComPtr<DWordList> SMBiosHelperNativeFactory::ReadDWord(std::int32_t type, std::int32_t index)
{
    return Guarded([&] { return SMBiosRequests::ReadDWord(type, index); });
}

ComPtr<QWordList> SMBiosHelperNativeFactory::ReadQWord(std::int32_t type, std::int32_t index)
{
    return Guarded([&] { return SMBiosRequests::ReadQWord(type, index); });
}

} // namespace Tabrix
