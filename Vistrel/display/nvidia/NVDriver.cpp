/*
 * Maps a factory key, matched exactly and with regard to case, to a new driver the caller owns.
 */
#include "Vistrel/display/nvidia/NVDriver.h"

std::unique_ptr<CDriver> CreateNvidiaDriver(std::string_view key)
{
    if (key == "nvidia") {
        return std::make_unique<CNVDriver>();
    }
    if (key == "nvidia_ddcci") {
        return std::make_unique<CNVDDCDriver>();
    }
    if (key == "nvidia_noddcci") {
        return std::make_unique<CNVNODDCDriver>();
    }
    return nullptr;
}
