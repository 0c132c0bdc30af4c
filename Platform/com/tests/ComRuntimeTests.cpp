/*
 * Checks the per-thread counting of COM initialisation, its failure paths, and how VARIANT and
 * Bstr treat cleared and null text. The runtime tests share a fixture and balance each successful
 * initialisation with an uninitialisation, since a leftover count would change the result of the
 * next CoInitializeEx on that thread. The variant tests need no apartment and use no fixture.
 */
#include "Platform/com/Bstr.h"
#include "Platform/com/ComRuntime.h"
#include "Platform/com/Variant.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Platform::ComApartment;

class ComRuntime : public Platform::Testing::PlatformTest {};

TEST_F(ComRuntime, InitialisationIsCountedPerThreadAndRefusesTheOtherApartment)
{
    EXPECT_EQ(Platform::CurrentComApartment(), std::nullopt);
    EXPECT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
    // The extra flag does not change the apartment, so this counts as a second initialisation and
    // gives S_FALSE, not a mode conflict.
    EXPECT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
    EXPECT_EQ(Platform::CoInitializeEx(COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);

    // The refused call added nothing to balance: two uninitialisations leave.
    Platform::CoUninitialize();
    // The count goes from 2 to 1 here, so the thread stays in its apartment until the next call.
    EXPECT_EQ(Platform::CurrentComApartment(), ComApartment::MultiThreaded);
    Platform::CoUninitialize();
    EXPECT_EQ(Platform::CurrentComApartment(), std::nullopt);

    // One too many does nothing, and the thread may then pick the other apartment.
    Platform::CoUninitialize();
    EXPECT_EQ(Platform::CoInitialize(), S_OK);
    EXPECT_EQ(Platform::CurrentComApartment(), ComApartment::SingleThreaded);
    Platform::CoUninitialize();
}

TEST_F(ComRuntime, EachThreadHasItsOwnApartment)
{
    ASSERT_EQ(Platform::CoInitializeEx(COINIT_APARTMENTTHREADED), S_OK);
    HRESULT other = E_FAIL;
    // Starts with a value the worker should not see, so that nullopt afterwards can only come from
    // the worker's own read.
    std::optional<ComApartment> before = ComApartment::SingleThreaded;
    std::thread worker([&] {
        before = Platform::CurrentComApartment();
        // Succeeds with the other apartment kind although the main thread is still
        // single-threaded, which shows that the state is not shared.
        other = Platform::CoInitializeEx(COINIT_MULTITHREADED);
        Platform::CoUninitialize();
    });
    // The join must come before the checks, because the worker writes both locals by reference.
    worker.join();
    EXPECT_EQ(before, std::nullopt);
    EXPECT_EQ(other, S_OK);
    Platform::CoUninitialize();
}

TEST_F(ComRuntime, UnknownFlagsAndTheFailureKnobLeaveTheThreadUninitialised)
{
    EXPECT_EQ(Platform::CoInitializeEx(0x100), E_INVALIDARG);
    Platform::SetCoInitializeFailureForTest(E_OUTOFMEMORY);
    EXPECT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), E_OUTOFMEMORY);
    EXPECT_EQ(Platform::CurrentComApartment(), std::nullopt);
    Platform::SetCoInitializeFailureForTest(std::nullopt);
    // S_OK and not S_FALSE: neither the refused flag nor the forced failure left a count behind.
    EXPECT_EQ(Platform::CoInitializeEx(COINIT_MULTITHREADED), S_OK);
    Platform::CoUninitialize();
}

TEST_F(ComRuntime, SecurityCanBeInitialisedOnlyOnce)
{
    EXPECT_EQ(Platform::CoInitializeSecurity(), S_OK);
    EXPECT_EQ(Platform::CoInitializeSecurity(), RPC_E_TOO_LATE);
}

TEST(ComVariant, ClearReleasesTheTextAndEmptiesTheValue)
{
    VARIANT value;
    value.vt = VT_BSTR;
    // The literal is split before the last letter because "e" is a hex digit and would otherwise
    // be read as part of the \x9F escape.
    value.bstrVal = Platform::Bstr::FromUtf8("Gr\xC3\xBC\xC3\x9F" "e");
    // Length counts UTF-16 units, not bytes: the text takes 7 bytes in UTF-8 but 5 units here.
    EXPECT_EQ(value.bstrVal.Length(), 5u);
    EXPECT_EQ(value.bstrVal.ToUtf8(), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(Platform::VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_TRUE(value.bstrVal.IsNull());
    EXPECT_EQ(Platform::VariantClear(nullptr), E_POINTER);
}

TEST(ComVariant, ANullTextReadsAsEmptyButIsNotAnEmptyText)
{
    const Platform::Bstr null;
    const Platform::Bstr empty(u"");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(null.Length(), 0u);
    EXPECT_EQ(null.View(), empty.View());
    // The views compare equal, yet the Bstr comparison still tells null from empty.
    EXPECT_NE(null, empty);
}

} // namespace
