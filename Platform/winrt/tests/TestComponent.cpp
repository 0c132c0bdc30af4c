// A minimal activation library: "Test.Widget", whose instances answer 42.
#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Platform/winrt/tests/TestComponent.h"

namespace {

using namespace Platform::WinRT;
using Platform::WinRT::Testing::ITestWidget;
using Platform::WinRT::Testing::TestWidgetClassName;

// Both classes below pass this counter's address to their base, so widgets and factories count
// alike; DllCanUnloadNow reads it.
ModuleObjectCount g_objects;

class Widget final : public RuntimeClass<Widget, ITestWidget, IAgileObject> {
public:
    Widget() : RuntimeClass(&g_objects) {}
    std::u16string GetRuntimeClassName() override { return TestWidgetClassName; }
    std::int32_t Answer() override { return 42; }
};

class WidgetFactory final : public RuntimeClass<WidgetFactory, IActivationFactory, IAgileObject> {
public:
    WidgetFactory() : RuntimeClass(&g_objects) {}
    std::u16string GetRuntimeClassName() override { return TestWidgetClassName; }
    ComPtr<IInspectable> ActivateInstance() override
    {
        // The temporary from MakeObject holds the widget until the whole return expression is
        // done, so the raw pointer stays valid while the returned ComPtr is built from it.
        return ComPtr<IInspectable>(static_cast<ITestWidget*>(MakeObject<Widget>().Get()));
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetActivationFactory(
    const std::u16string* activatableClassId, IActivationFactory** factory)
{
    // Checked before the write that follows; from there on a failing call leaves the caller with a
    // null factory.
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    // The comparison is exact, case included: "test.widget" is refused.
    if (!activatableClassId || *activatableClassId != TestWidgetClassName) {
        RoOriginateError(CLASS_E_CLASSNOTAVAILABLE, "not this library's class");
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // No C++ exception may cross this C entry point, so a throw from MakeObject comes back as an
    // HRESULT.
    try {
        *factory = MakeObject<WidgetFactory>().Detach();
        return S_OK;
    } catch (...) {
        return OriginateCurrentException();
    }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // A factory still held counts too, even if it has made no widget.
    return g_objects.Count() == 0 ? S_OK : S_FALSE;
}
