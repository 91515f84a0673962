#pragma once
// Makes finished writes in the data directory outlive the program. On the desktop each write is
// already flushed to disk when it returns, so there is nothing left to do; in the browser the
// data directory is a copy in memory of the page's IndexedDB store, which is brought up to date.
namespace PersistentData {

// Called after a save or a cached download has been written whole. Cheap to call often: in the
// browser calls made while a copy is running are joined into one more copy after it.
void Flush();

}  // namespace PersistentData
