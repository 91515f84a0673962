/*
 * Implements Flush as a no-op, so calling it costs nothing here.
 */
#include "engine/core/PersistentData.h"

namespace PersistentData {

void Flush() {}

}  // namespace PersistentData
