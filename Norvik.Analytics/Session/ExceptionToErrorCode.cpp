/*
 * Rethrows a captured exception and picks its result code by type, trying the handlers from top to
 * bottom.
 */
#include "Norvik.Analytics/Session/ExceptionToErrorCode.h"

#include "Norvik.Analytics/DataClasses/DataClassExceptions.h"

#include <stdexcept>

namespace Norvik::Analytics::Session {

std::int32_t ExceptionToErrorCode::Map(const std::exception_ptr& failure)
{
    try {
        // The pointer must not be null; AnalyticsSession passes std::current_exception() from
        // inside a catch block.
        std::rethrow_exception(failure);
    } catch (const StringTypeNotSpecifiedException&) {
        return 31;
    } catch (const StringTypeInvalidException&) {
        return 32;
    } catch (const StringTooLongException&) {
        return 30;
    } catch (const EnumTooLongException&) {
        return 29;
    } catch (const std::invalid_argument&) {
        return 2;
    } catch (...) {
        return 1;
    }
}

} // namespace Norvik::Analytics::Session
