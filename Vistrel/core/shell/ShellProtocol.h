// A URL protocol in the classes root: the shell starts the running
// executable with the URL as its argument.
#pragma once

#include <string>
#include <string_view>

namespace Lumira {

class ShellProtocol {
public:
    ShellProtocol(std::string name, std::string description);
    virtual ~ShellProtocol() = default;

    // Writes the protocol key, its "URL Protocol" marker, the open command and
    // the icon; nothing when the executable's path is unknown. A command or
    // icon key that cannot be made is left out.
    void Register() const;

    const std::string& Name() const { return name_; }
    const std::string& Description() const { return description_; }

private:
    std::string name_;
    std::string description_;
};

class Vistrel_Protocol : public ShellProtocol {
public:
    static constexpr std::string_view ProtocolName = "norvikvistrel";
    static constexpr std::string_view ProtocolDescription = "URL:Norvik Vistrel Protocol";

    Vistrel_Protocol();
};

// The part after the last backslash, else after the last colon, else all of it.
std::string ExecutableFileName(std::string_view path);

} // namespace Lumira
