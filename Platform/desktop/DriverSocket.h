// The desktop driver's socket: a Unix-domain stream socket at
// <StateRoot()>/desktop/driver.sock (the folder and the socket for the user
// only; a peer of another user is closed unheard). One thread serves one
// connection at a time; each line a peer sends runs through the driver and is
// answered by one line (DriverCommands.h); "pick <path>" scripts the next
// file dialog's choice (FileDialogs.h) and is answered "ok pick". A peer
// that sends nothing holds the socket until it closes or the server stops.
#pragma once

#include "Platform/desktop/DriverCommands.h"

#include <filesystem>
#include <memory>

namespace Platform::DesktopDriver {

std::filesystem::path SocketPath();

class DriverSocket {
public:
    DriverSocket();
    ~DriverSocket(); // stops
    DriverSocket(const DriverSocket&) = delete;
    DriverSocket& operator=(const DriverSocket&) = delete;

    // `pictures` runs after each command. False when the socket cannot be bound.
    [[nodiscard]] bool Start(PictureWriter pictures);
    // Ends the thread (a connection too) and removes the socket file.
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Platform::DesktopDriver
