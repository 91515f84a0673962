/*
 * Keeps the counters in a static map and raises OnRedPointChange after each write, even if the
 * value stays the same.
 */
#include "ui/framework/RedPointNotify.h"

#include <algorithm>

void RedPointNotify::Init(ERedPointItem item) {
    RedPointCounter.erase(item);
    OnRedPointChange.Trigger(item);
}

void RedPointNotify::AddMark(ERedPointItem item, int count) {
    // A counter at 2 with -5 added gives max(0, -3) = 0.
    RedPointCounter[item] = std::max(0, GetCount(item) + count);
    OnRedPointChange.Trigger(item);
}

void RedPointNotify::SetMark(ERedPointItem item, int count) {
    RedPointCounter[item] = count;
    OnRedPointChange.Trigger(item);
}

void RedPointNotify::ClearMark(ERedPointItem item) {
    RedPointCounter[item] = 0;
    OnRedPointChange.Trigger(item);
}

int RedPointNotify::GetCount(ERedPointItem item) {
    // find, unlike operator[], adds no entry on reading.
    auto it = RedPointCounter.find(item);
    return it == RedPointCounter.end() ? 0 : it->second;
}
