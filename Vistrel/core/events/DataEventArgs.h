// Arguments of a data event: its name; other parts derive to add fields.
#pragma once

#include <string>
#include <utility>

namespace Lumira {

class DataEventArgs {
public:
    explicit DataEventArgs(std::string name) : name(std::move(name)) {}
    virtual ~DataEventArgs() = default;

    std::string name;
};

} // namespace Lumira
