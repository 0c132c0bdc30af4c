// IAsyncOperation<T> and an operation that is complete when it is handed out:
// it holds either its result or the error it ended with.
#pragma once

#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/InterfaceId.h"
#include "Platform/winrt/RuntimeClass.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Platform::WinRT {

enum class AsyncStatus : std::int32_t { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

inline constexpr HRESULT E_ILLEGAL_DELEGATE_ASSIGNMENT = MakeHResult(0x80000018u);

inline constexpr GUID AsyncOperationGenericIid{0x9FC2B0BB, 0xE446, 0x44E2,
                                               {0xAA, 0x61, 0x9C, 0xAB, 0x8F, 0x63, 0x6A, 0xF2}};

template <class TResult>
struct IAsyncOperation : IInspectable {
    static constexpr GUID IID = DeriveInterfaceId(AsyncOperationGenericIid, TypeSignature<TResult>::value);

    using CompletedHandler = std::function<void(const ComPtr<IAsyncOperation>& operation, AsyncStatus status)>;

    virtual AsyncStatus Status() = 0;
    // S_OK unless the operation ended with an error.
    virtual HRESULT ErrorCode() = 0;
    virtual void Cancel() = 0;
    // Sets the completion handler; it runs at once, on the calling thread, when
    // the operation has already ended. E_ILLEGAL_DELEGATE_ASSIGNMENT for a second one.
    virtual void Completed(CompletedHandler handler) = 0;
    // The result, or the operation's error raised as HResultError.
    virtual TResult GetResults() = 0;

protected:
    ~IAsyncOperation() = default;
};

template <class TResult>
class CompletedAsyncOperation final
    : public RuntimeClass<CompletedAsyncOperation<TResult>, IAsyncOperation<TResult>, IAgileObject> {
    using Base = RuntimeClass<CompletedAsyncOperation<TResult>, IAsyncOperation<TResult>, IAgileObject>;

public:
    CompletedAsyncOperation(TResult result, ModuleObjectCount* module) : Base(module), result_(std::move(result)) {}
    CompletedAsyncOperation(HResultError error, ModuleObjectCount* module) : Base(module), error_(std::move(error)) {}

    std::u16string GetRuntimeClassName() override { return u"Windows.Foundation.IAsyncOperation`1"; }

    AsyncStatus Status() override { return error_ ? AsyncStatus::Error : AsyncStatus::Completed; }
    HRESULT ErrorCode() override { return error_ ? error_->Code() : S_OK; }
    // The work has ended before the operation exists: nothing to cancel.
    void Cancel() override {}

    void Completed(typename IAsyncOperation<TResult>::CompletedHandler handler) override
    {
        if (handlerSet_.exchange(true))
            ThrowHResult(E_ILLEGAL_DELEGATE_ASSIGNMENT, "A completion handler is already set.");
        // Not kept: a handler that holds the operation would otherwise keep it alive.
        if (handler)
            handler(ComPtr<IAsyncOperation<TResult>>(this), Status());
    }

    TResult GetResults() override
    {
        if (error_)
            throw *error_;
        return *result_;
    }

private:
    std::optional<TResult> result_;
    std::optional<HResultError> error_;
    std::atomic<bool> handlerSet_{false};
};

template <class TResult>
ComPtr<IAsyncOperation<TResult>> MakeCompletedOperation(TResult result, ModuleObjectCount* module = nullptr)
{
    return MakeObject<CompletedAsyncOperation<TResult>>(std::move(result), module);
}

template <class TResult>
ComPtr<IAsyncOperation<TResult>> MakeFailedOperation(HResultError error, ModuleObjectCount* module = nullptr)
{
    return MakeObject<CompletedAsyncOperation<TResult>>(std::move(error), module);
}

} // namespace Platform::WinRT
