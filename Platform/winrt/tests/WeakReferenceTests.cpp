/*
 * Exercises weak references on objects built from RuntimeClass: resolving while the object lives
 * and after it dies, refusal by a class without WeakReferenceSource, and a resolve racing the last
 * release. WeakOf gets the weak reference from an object and Resolved turns it back into a strong
 * pointer or null. The tests that pass a ModuleObjectCount also use it to see when the objects are
 * gone.
 */
#include "Platform/winrt/RuntimeClass.h"
#include "Platform/winrt/WeakReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Platform::WinRT {
namespace {

struct IGadget : IInspectable {
    static constexpr GUID IID{0x5C0A1E01, 0x7D22, 0x4F3B, {0x91, 0x10, 0x2A, 0x40, 0x61, 0x03, 0x00, 0x01}};
    virtual int Value() = 0;

protected:
    ~IGadget() = default;
};

class Gadget final : public RuntimeClass<Gadget, IGadget, IAgileObject, WeakReferenceSource> {
public:
    explicit Gadget(ModuleObjectCount* module) : RuntimeClass(module) {}
    std::u16string GetRuntimeClassName() override { return u"Test.Gadget"; }
    int Value() override { return 7; }
};

// Lacks WeakReferenceSource in its base list, which is what the refusal test depends on. It passes
// no module counter.
class PlainGadget final : public RuntimeClass<PlainGadget, IGadget> {
public:
    std::u16string GetRuntimeClassName() override { return u"Test.PlainGadget"; }
    int Value() override { return 1; }
};

ComPtr<IWeakReference> WeakOf(const ComPtr<IGadget>& gadget)
{
    ComPtr<IWeakReferenceSource> source;
    EXPECT_EQ(gadget.As(source), S_OK);
    ComPtr<IWeakReference> weak;
    // EXPECT_EQ does not stop the test, so a failed query must not lead to a call through null;
    // the caller then gets an empty pointer.
    if (source) {
        EXPECT_EQ(source->GetWeakReference(weak.Put()), S_OK);
    }
    return weak;
}

// Resolve is expected to return S_OK for a dead object too; the null pointer, not the code, tells
// that it is gone.
ComPtr<IGadget> Resolved(const ComPtr<IWeakReference>& weak)
{
    void* raw = nullptr;
    EXPECT_EQ(weak->Resolve(IGadget::IID, &raw), S_OK);
    // Resolve hands over a reference of its own, so Attach takes it without adding another; one
    // more would keep the object alive past its last release.
    return ComPtr<IGadget>::Attach(static_cast<IGadget*>(raw));
}

TEST(WeakReferenceTests, AWeakReferenceResolvesWhileTheObjectLivesAndToNothingAfter)
{
    ModuleObjectCount count;
    auto gadget = ComPtr<IGadget>::Attach(new Gadget(&count));
    auto weak = WeakOf(gadget);
    ASSERT_TRUE(weak);
    EXPECT_EQ(Resolved(weak).Get(), gadget.Get());
    EXPECT_EQ(Resolved(weak)->Value(), 7);

    void* raw = nullptr;
    EXPECT_EQ(weak->Resolve(IAgileObject::IID, &raw), S_OK);
    ComPtr<IAgileObject>::Attach(static_cast<IAgileObject*>(raw)); // released at once
    // raw still holds the address from the resolve above, so the null check that follows shows
    // that Resolve itself clears it on failure.
    EXPECT_EQ(weak->Resolve(GUID{}, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);

    // This is the last strong reference, because the pointers from the earlier resolves were
    // temporaries.
    gadget = nullptr;
    EXPECT_FALSE(Resolved(weak)) << "a weak reference keeps nothing alive";
    EXPECT_EQ(count.Count(), 1) << "the weak reference is still the library's object";
    weak = nullptr;
    EXPECT_EQ(count.Count(), 0);
}

TEST(WeakReferenceTests, OnlyAClassThatListsTheSourceGivesWeakReferences)
{
    auto plain = ComPtr<IGadget>::Attach(new PlainGadget());
    ComPtr<IWeakReferenceSource> source;
    EXPECT_EQ(plain.As(source), E_NOINTERFACE);
    auto gadget = ComPtr<IGadget>::Attach(new Gadget(nullptr));
    ComPtr<IUnknown> asUnknown;
    ASSERT_EQ(gadget.As(asUnknown), S_OK);
    ComPtr<IWeakReferenceSource> again;
    ASSERT_EQ(asUnknown.As(again), S_OK);
    // Goes gadget, IUnknown, source and back to IGadget; ending at the same address shows that the
    // interfaces belong to one object.
    ComPtr<IGadget> back;
    EXPECT_EQ(again.As(back), S_OK) << "the source answers for the same object";
    EXPECT_EQ(back.Get(), gadget.Get());
}

// The last release on one thread and resolves on another: each resolve gets
// the whole object or nothing (the sanitizer tree sees any use after free).
TEST(WeakReferenceTests, ResolvingRacesTheLastReleaseSafely)
{
    ModuleObjectCount count;
    for (int round = 0; round < 200; ++round) {
        auto gadget = ComPtr<IGadget>::Attach(new Gadget(&count));
        const auto weak = WeakOf(gadget);
        std::atomic<bool> go{false};
        std::thread resolver([&] {
            // Spins until the main thread is about to release, so that thread start-up time does
            // not separate the two sides.
            while (!go) {
            }
            for (int i = 0; i < 50; ++i) {
                // The strong pointer lives through the if body, so Value() runs on a live object
                // even if the main thread has released its own.
                if (auto strong = Resolved(weak)) {
                    EXPECT_EQ(strong->Value(), 7);
                }
            }
        });
        go = true;
        gadget = nullptr;
        // Joined before the lambda's captured locals go out of scope; after it no strong pointer
        // is left in either thread, so the next resolve must be empty.
        resolver.join();
        EXPECT_FALSE(Resolved(weak));
    }
    EXPECT_EQ(count.Count(), 0);
}

} // namespace
} // namespace Platform::WinRT
