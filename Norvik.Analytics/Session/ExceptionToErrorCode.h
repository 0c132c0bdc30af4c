// The result code of a failure of registration or collection.
#pragma once

#include <cstdint>
#include <exception>

namespace Norvik::Analytics::Session {

class ExceptionToErrorCode {
public:
    static std::int32_t Map(const std::exception_ptr& failure);
};

} // namespace Norvik::Analytics::Session
