// The two entry points the Windows Runtime looks up; the library exports nothing else.
#include "Telmora/ActivationEntry.h"

#define TELMORA_EXPORT extern "C" __attribute__((visibility("default")))

TELMORA_EXPORT HRESULT DllGetActivationFactory(const std::u16string* activatableClassId,
                                               Platform::WinRT::IActivationFactory** factory)
{
    return Telmora::GetActivationFactory(activatableClassId, factory);
}

TELMORA_EXPORT HRESULT DllCanUnloadNow()
{
    return Telmora::CanUnloadNow();
}
