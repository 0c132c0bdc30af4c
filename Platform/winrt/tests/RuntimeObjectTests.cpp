/*
 * Exercises the reference-counted objects, asynchronous operations and error records that the
 * runtime layer is built on. Objects are created through factory functions, held by ComPtr and
 * asked for other interfaces. Operations are born completed or failed, so their handlers run
 * without any waiting. Error details travel separately from the HRESULT: they are recorded first
 * and used up by the next read, so the order of calls matters.
 */
#include "Platform/winrt/AsyncOperation.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Platform/winrt/VectorView.h"
#include "Platform/winrt/tests/ThrownCode.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace Platform::WinRT {
namespace {

using Testing::CodeOf;

TEST(RuntimeObjectTests, ObjectsAreCountedWhileReferenced)
{
    // The counter is declared outside the inner block so that it outlives the objects that report
    // to it.
    ModuleObjectCount count;
    {
        auto list = MakeVectorView<std::uint8_t>({1, 2}, &count);
        EXPECT_EQ(count.Count(), 1);
        ComPtr<IInspectable> other;
        ASSERT_EQ(list.As(other), S_OK);
        // Only the first reference is dropped here. The object goes when "other" leaves the block,
        // which brings the count back to 0.
        list = nullptr;
        EXPECT_EQ(count.Count(), 1) << "a second reference keeps the object";
    }
    EXPECT_EQ(count.Count(), 0);
}

TEST(RuntimeObjectTests, QueryInterfaceAnswersOnlyForListedInterfaces)
{
    auto list = MakeVectorView<std::uint16_t>({});
    ComPtr<IAgileObject> agile;
    EXPECT_EQ(list.As(agile), S_OK);
    // The element type is part of the interface's identity, so a view of 16-bit values must not
    // answer as a view of 32-bit ones. The output pointer stays empty on failure.
    ComPtr<IVectorView<std::uint32_t>> otherElement;
    EXPECT_EQ(list.As(otherElement), E_NOINTERFACE);
    EXPECT_FALSE(otherElement);
    EXPECT_NE(IVectorView<std::uint8_t>::IID, IVectorView<std::uint16_t>::IID);
    EXPECT_NE(IAsyncOperation<ComPtr<IVectorView<std::uint8_t>>>::IID,
              IAsyncOperation<ComPtr<IVectorView<std::uint16_t>>>::IID);
}

TEST(RuntimeObjectTests, VectorViewRefusesIndexPastTheEnd)
{
    auto list = MakeVectorView<std::u16string>({u"a", u"b"});
    EXPECT_EQ(list->Size(), 2u);
    EXPECT_EQ(list->GetAt(1), u"b");
    // Two elements make 1 the last valid index, so 2 is the first one refused.
    EXPECT_EQ(CodeOf([&] { (void)list->GetAt(2); }), E_BOUNDS);
    EXPECT_EQ(ToVector(*list), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(RuntimeObjectTests, CompletedOperationRunsItsHandlerAtOnce)
{
    auto operation = MakeCompletedOperation<std::uint32_t>(7);
    // Cancelling an operation that is already complete changes nothing: status, error code and
    // result stay as they were.
    operation->Cancel();
    EXPECT_EQ(operation->Status(), AsyncStatus::Completed);
    EXPECT_EQ(operation->ErrorCode(), S_OK);
    EXPECT_EQ(operation->GetResults(), 7u);

    int calls = 0;
    // The handler captures local variables by reference. That works here because it runs inside
    // this call, as the count of 1 right afterwards shows.
    operation->Completed([&](const ComPtr<IAsyncOperation<std::uint32_t>>& sender, AsyncStatus status) {
        ++calls;
        EXPECT_EQ(sender, operation);
        EXPECT_EQ(status, AsyncStatus::Completed);
    });
    EXPECT_EQ(calls, 1);
    // A handler may be assigned once; a second assignment is refused even when it is empty.
    EXPECT_EQ(CodeOf([&] { operation->Completed({}); }), E_ILLEGAL_DELEGATE_ASSIGNMENT);
}

TEST(RuntimeObjectTests, FailedOperationRaisesItsErrorFromTheResult)
{
    auto operation = MakeFailedOperation<std::uint32_t>(HResultError(E_INVALIDARG, "bad"));
    EXPECT_EQ(operation->Status(), AsyncStatus::Error);
    EXPECT_EQ(operation->ErrorCode(), E_INVALIDARG);
    // The failure is kept in the operation and thrown only when the result is asked for, with its
    // original code and message.
    try {
        (void)operation->GetResults();
        FAIL() << "a failed operation has no result";
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), E_INVALIDARG);
        EXPECT_STREQ(error.what(), "bad");
    }
    AsyncStatus seen = AsyncStatus::Started;
    // A failed operation also calls its handler, passing Error as the status.
    operation->Completed([&](const auto&, AsyncStatus status) { seen = status; });
    EXPECT_EQ(seen, AsyncStatus::Error);
}

TEST(RuntimeObjectTests, ErrorInformationIsTakenOnce)
{
    // A success code is not an error, so nothing is recorded and the call returns false.
    EXPECT_FALSE(RoOriginateError(S_OK, "not an error"));
    EXPECT_FALSE(GetRestrictedErrorInfo());
    EXPECT_TRUE(RoOriginateError(E_ACCESSDENIED, "denied"));
    try {
        // The code matches the recorded one, so the exception takes over its message. That uses
        // the record up, and the read below finds none.
        ThrowIfFailed(E_ACCESSDENIED);
        FAIL();
    } catch (const HResultError& error) {
        EXPECT_STREQ(error.what(), "denied");
    }
    EXPECT_FALSE(GetRestrictedErrorInfo());
    // A message recorded for another code is not borrowed.
    RoOriginateError(E_FAIL, "other");
    try {
        // The record is for E_FAIL, so only the code given here reaches the exception.
        ThrowIfFailed(E_ACCESSDENIED);
        FAIL();
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), E_ACCESSDENIED);
        EXPECT_STRNE(error.what(), "other");
    }
}

TEST(RuntimeObjectTests, ExceptionsBecomeCodesAtEntryPoints)
{
    // A null message means the text is not checked, only the code.
    const struct {
        const char* what;
        std::function<void()> raise;
        HRESULT code;
        const char* message;
    } cases[] = {
        {"own error", [] { throw HResultError(E_BOUNDS, "out"); }, E_BOUNDS, "out"},
        {"memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, nullptr},
        {"other", [] { throw std::runtime_error("broken"); }, E_FAIL, "broken"},
        {"not an exception class", [] { throw 5; }, E_FAIL, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HRESULT code = S_OK;
        try {
            c.raise();
        } catch (...) {
            // Must be called inside the catch block, since it works on the exception being handled
            // at that moment.
            code = OriginateCurrentException();
        }
        EXPECT_EQ(code, c.code);
        // Reading the record also clears it, so the next case cannot pass on this one's
        // information.
        auto info = GetRestrictedErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->code, c.code);
        if (c.message) {
            EXPECT_EQ(info->message, c.message);
        }
    }
}

} // namespace
} // namespace Platform::WinRT
