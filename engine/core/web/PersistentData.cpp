#include "engine/core/PersistentData.h"

#include <emscripten.h>

// The page mounts the data directory on IndexedDB (app/web/pre.js) and owns the copying, so that a
// copy still running when the next save arrives is followed by exactly one more.
EM_JS(void, foodstall_flush_data, (), {
    if (Module.foodstallFlushData) Module.foodstallFlushData();
});

namespace PersistentData {

void Flush() { foodstall_flush_data(); }

}  // namespace PersistentData
