#pragma once
// Names from manifests and bundles, checked before they touch the disk.
#include <string_view>

namespace PackageFiles {

// A plain file name of a package (bundle, manifest, version file): letters, digits, '.', '_' and
// '-', not starting with a dot, at most 128 characters. Anything else could leave the folder.
bool IsSafeFileName(std::string_view name);
// A relative path inside a bundle ("sprites/ui/btn.png"): no absolute path, no "." or ".."
// component, no backslash or control character, at most 512 characters.
bool IsSafeEntryPath(std::string_view path);

}  // namespace PackageFiles
