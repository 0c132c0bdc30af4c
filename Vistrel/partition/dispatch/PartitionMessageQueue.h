// The process-wide queue of partition messages. Any thread posts; the
// partition message thread takes them in posting order and is woken through
// the listener it sets. The test fixture's reset empties it.
#pragma once

#include "Vistrel/partition/dispatch/PartitionMessages.h"

#include <functional>
#include <optional>
#include <vector>

namespace Lumira::PartitionMessageQueue {

void Post(const PartitionMessage& message);
// Everything posted so far, oldest first; the queue is empty afterwards.
std::vector<PartitionMessage> TakeAll();
// The oldest message, taken out; nullopt when none is queued.
std::optional<PartitionMessage> TakeOne();
// Called after each post, outside the queue's lock; an empty function stops it.
void SetPostListener(std::function<void()> listener);
void Reset();

} // namespace Lumira::PartitionMessageQueue
