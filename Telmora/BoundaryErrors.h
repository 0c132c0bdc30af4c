// How a failure inside the component leaves it: HResultError as it is, a
// standard invalid-argument or out-of-range error as E_INVALIDARG or E_BOUNDS
// with its text, running out of memory as E_OUTOFMEMORY, anything else E_FAIL.
#pragma once

#include "Platform/winrt/HResultError.h"

#include <new>
#include <stdexcept>

namespace Telmora {

template <class Operation>
auto AcrossBoundary(Operation&& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const Platform::HResultError&) {
        throw;
    } catch (const std::invalid_argument& error) {
        throw Platform::HResultError(E_INVALIDARG, error.what());
    } catch (const std::out_of_range& error) {
        throw Platform::HResultError(E_BOUNDS, error.what());
    } catch (const std::bad_alloc&) {
        throw Platform::HResultError(E_OUTOFMEMORY, "Not enough memory.");
    } catch (const std::exception& error) {
        throw Platform::HResultError(E_FAIL, error.what());
    }
}

} // namespace Telmora
