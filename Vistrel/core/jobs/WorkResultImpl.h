// A typed result value. Readers must name the exact type the job stored.
#pragma once

#include "Vistrel/core/jobs/JobResult.h"
#include "Vistrel/core/jobs/Object.h"
#include "Vistrel/core/jobs/WorkResultParseException.h"

#include <memory>
#include <typeinfo>
#include <utility>

namespace Lumira {

template <class T>
class WorkResultImpl : public Object {
public:
    explicit WorkResultImpl(T value) : value(std::move(value)) {}

    T value;

    // The held value; WorkResultParseException when `object` is empty or not
    // exactly a WorkResultImpl<T> (a derived type does not count either).
    static const T& Parse(const std::shared_ptr<Object>& object)
    {
        if (!object) {
            throw WorkResultParseException();
        }
        // Named first: typeid of a call's result would evaluate the call.
        const Object& held = *object;
        if (typeid(held) != typeid(WorkResultImpl<T>)) {
            throw WorkResultParseException();
        }
        return static_cast<const WorkResultImpl<T>&>(held).value;
    }

    static const T& Parse(const JobResult& result) { return Parse(result.value); }
};

} // namespace Lumira
