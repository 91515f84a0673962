// Compiled into the tests, tools and benchmarks (never into the game): they read the source
// tree's assets and the build tree's packed content, which the game looks up at run time.
#include "engine/assets/AssetProvider.h"
#include "engine/core/ContentDirectory.h"

namespace {

const bool kBuildTreePaths = [] {
    Assets::SetDefaultRoot(FOODSTALL_ASSETS_DIR);
    ContentDirectory::SetOverride(FOODSTALL_CONTENT_DIR);
    return true;
}();

}  // namespace
