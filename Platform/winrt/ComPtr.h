// An owning reference to a reference-counted runtime object: AddRef on copy,
// Release on destruction, interface changes through QueryInterface.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/HResultError.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Platform::WinRT {

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own.
    explicit ComPtr(T* object) noexcept : p_(object)
    {
        if (p_)
            p_->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(const ComPtr<U>& other) noexcept : ComPtr(static_cast<T*>(other.Get()))
    {
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach())
    {
    }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already owns.
    static ComPtr Attach(T* object) noexcept
    {
        ComPtr out;
        out.p_ = object;
        return out;
    }
    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept
    {
        if (T* old = std::exchange(p_, nullptr))
            old->Release();
    }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Releases what is held and hands out the slot for an out argument.
    T** Put() noexcept
    {
        Reset();
        return &p_;
    }

    // Asks the object for interface U; E_NOINTERFACE (and a null result) when it has none.
    template <class U>
    HRESULT As(ComPtr<U>& out) const noexcept
    {
        out = nullptr;
        if (!p_)
            return E_POINTER;
        void* raw = nullptr;
        HRESULT hr = p_->QueryInterface(U::IID, &raw);
        if (SUCCEEDED(hr))
            out = ComPtr<U>::Attach(static_cast<U*>(raw));
        return hr;
    }
    template <class U>
    ComPtr<U> As() const
    {
        ComPtr<U> out;
        if (HRESULT hr = As(out); FAILED(hr))
            throw HResultError(hr, "No such interface.");
        return out;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace Platform::WinRT
