// The partition keys of the desktop-partition page over the partition
// plug-in, and its data events as page updates. The base of vmDP_Vistrel.
#pragma once

#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/ui/ViewModelBase.h"

#include <cstdint>

namespace Lumira {

class IDesktopPartition;
class IDisplay;
class IProduct;

class DesktopPartition_VM : public ViewModelBase {
public:
    DesktopPartition_VM(HtmlPresenter* presenter, IProduct* product);
    // Ends the registrations before the listener part is gone.
    ~DesktopPartition_VM() override;

    // The text is written for the handled keys, yet the result is false.
    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;
    bool Call(std::string_view command, std::string_view argument, std::string& out) override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

protected:
    std::string EnabledJson();
    // The control screen's number, which the partition plug-in's calls take.
    std::uint32_t ControlScreen();
    // A layout number the plug-in has cells for; others change nothing.
    bool IsKnownLayout(std::int32_t layoutType);
    void ApplyLayout(std::string_view text);

    IDisplay* displays_ = nullptr;
    IDesktopPartition* partition_ = nullptr;

private:
    // The keys and commands, each served by one member of a table; all answer
    // false, and nothing runs without the plug-in.
    using Getter = std::string (DesktopPartition_VM::*)();
    using Action = void (DesktopPartition_VM::*)(std::string_view text);
    std::string PartitionJson();
    void Enable(std::string_view value);
    void Identify(std::string_view text);
    void Customize(std::string_view text);
};

} // namespace Lumira
