#pragma once
// Red points: one counter per notification kind for the whole run (not saved), and an event after
// every change. Badges (RedpointNode) sum the kinds they show.
#include <cstdint>
#include <map>

#include "engine/core/FieldBinder.h"
#include "framework/EasyEvent.h"

enum class ERedPointItem : int32_t {
    AutoTap = 0,
    UpReward = 1,
};
FOODSTALL_ENUM_NAMES(ERedPointItem, "AutoTap", "UpReward");

class RedPointNotify {
  public:
    // Raised after every change of a counter, with the kind that changed.
    static inline EasyEvent<ERedPointItem> OnRedPointChange;

    // Forgets the counter (it counts as 0 again).
    static void Init(ERedPointItem item);
    // Adds count (which may be negative); the counter never goes below 0 this way.
    static void AddMark(ERedPointItem item, int count);
    // Stores count as it is, negative values included.
    static void SetMark(ERedPointItem item, int count);
    static void ClearMark(ERedPointItem item);
    // 0 for a kind without a counter.
    static int GetCount(ERedPointItem item);

  private:
    static inline std::map<ERedPointItem, int32_t> RedPointCounter;
};
