// Root of the runtime's value objects: results, delegates, view models.
#pragma once

namespace Lumira {

class Object {
public:
    virtual ~Object() = default;
};

} // namespace Lumira
