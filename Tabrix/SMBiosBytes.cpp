/*
 * Implements the byte-list value object and its factory. Both pass LiveObjects() to their base,
 * the same count that CanUnloadNow uses, and the mutex guards only the swap or copy of the list
 * pointer.
 */
#include "Tabrix/SMBiosBytes.h"

#include "Tabrix/TabrixObjects.h"

namespace Tabrix {

using Platform::WinRT::IInspectable;
using Platform::WinRT::MakeObject;

SMBiosBytes::SMBiosBytes() : RuntimeClass(&LiveObjects()) {}

std::u16string SMBiosBytes::GetRuntimeClassName()
{
    return std::u16string(SMBiosBytesClassName);
}

ComPtr<ByteList> SMBiosBytes::bytes()
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

void SMBiosBytes::bytes(ComPtr<ByteList> value)
{
    // Declared before the locked block so that it outlives the lock: dropping the last reference
    // can destroy the list, which should not happen under the mutex.
    ComPtr<ByteList> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(bytes_, std::move(value));
    }
    // `previous` is released outside the lock.
}

SMBiosBytesFactory::SMBiosBytesFactory() : RuntimeClass(&LiveObjects()) {}

std::u16string SMBiosBytesFactory::GetRuntimeClassName()
{
    return std::u16string(SMBiosBytesClassName);
}

ComPtr<IInspectable> SMBiosBytesFactory::ActivateInstance()
{
    return ComPtr<IInspectable>(MakeSMBiosBytes(nullptr));
}

ComPtr<ISMBiosBytes> MakeSMBiosBytes(ComPtr<ByteList> bytes)
{
    auto object = MakeObject<SMBiosBytes>();
    object->bytes(std::move(bytes));
    return object;
}

} // namespace Tabrix
