#include "Vistrel/partition/PartitionMgr.h"

namespace Lumira {

PartitionMgr::PartitionMgr(IDisplay* displays, IDesktopPartition* partition)
    : displays_(displays), partition_(partition)
{
}

PartitionMgr::~PartitionMgr() = default;

bool PartitionMgr::ApplyLayout(std::uint32_t, int, int) { return false; }
void PartitionMgr::OpenGrids(std::uint32_t, bool) {}
void PartitionMgr::CloseGrids(std::uint32_t, bool) {}
void PartitionMgr::PreviewCell(std::uint32_t, bool, HWND) {}
void PartitionMgr::RefreshDisplayAreas() {}

std::vector<std::uint32_t> PartitionMgr::DisplayIndexes() const
{
    std::lock_guard lock(lock_);
    std::vector<std::uint32_t> indexes;
    for (const auto& entry : areas_) {
        indexes.push_back(entry.first);
    }
    return indexes;
}

void PartitionMgr::PreviewFraction(std::uint32_t, float, float, float, float, HWND) {}
void PartitionMgr::HidePreview() {}
std::vector<RECT> PartitionMgr::GridRectsOf(std::uint32_t) const { return {}; }

std::uint32_t PartitionMgr::ListedDisplays() const
{
    std::lock_guard lock(lock_);
    return listedDisplays_;
}

std::size_t PartitionMgr::AreaCount() const
{
    std::lock_guard lock(lock_);
    return areas_.size();
}

std::optional<DisplayArea> PartitionMgr::DisplayAreaOf(std::uint32_t) const { return std::nullopt; }
void PartitionMgr::ClearCells(std::uint32_t) {}
std::vector<PartitionCell> PartitionMgr::CellsOf(std::uint32_t) const { return {}; }
std::optional<PartitionCell> PartitionMgr::FindCell(std::uint32_t) const { return std::nullopt; }
bool PartitionMgr::FindDisplayAt(LONG, LONG, DisplayArea&) const { return false; }
std::uint32_t PartitionMgr::FindCellAt(POINT, RECT&) const { return 0; }
void PartitionMgr::ToWorkspace(RECT&) const {}
HWND PartitionMgr::EnsureOverlayWindows() { return nullptr; }
void PartitionMgr::ShowGridWindows(std::uint32_t, bool) {}
void PartitionMgr::OnGridClick(POINT, HWND) {}

} // namespace Lumira
