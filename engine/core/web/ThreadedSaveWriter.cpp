// A page that is not cross-origin isolated cannot start threads, so the browser's "threaded"
// writer is the one that writes in the caller's thread; a save is a write to memory there, and
// the copy to IndexedDB after it runs outside the frame anyway.
#include "engine/core/SaveWriter.h"

std::unique_ptr<SaveWriter> SaveWriter::Threaded(std::shared_ptr<SaveFolder> folder) {
    return Inline(std::move(folder));
}
