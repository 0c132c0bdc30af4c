// The two entry points the Windows Runtime looks up; the library exports nothing else.
#include "Tabrix/ActivationEntry.h"

#define TABRIX_EXPORT extern "C" __attribute__((visibility("default")))

TABRIX_EXPORT HRESULT DllGetActivationFactory(const std::u16string* activatableClassId,
                                              Platform::WinRT::IActivationFactory** factory)
{
    return Tabrix::GetActivationFactory(activatableClassId, factory);
}

TABRIX_EXPORT HRESULT DllCanUnloadNow()
{
    return Tabrix::CanUnloadNow();
}
