#pragma once
// The list of bundle files shipped with the application ("BuildinFileManifest", a text asset of
// the built-in resources written by the packing tool) and the lookup built from it once.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct BuildinFileManifest {
    struct Element {
        std::string PackageName;
        std::string FileName;
        std::string FileCRC32;
    };
    std::vector<Element> BuildinFiles;

    // Null when the text is no such list.
    static std::optional<BuildinFileManifest> Parse(const std::string& json);
};

class StreamingAssetsHelper {
  public:
    struct PackageQuery {
        std::unordered_map<std::string, BuildinFileManifest::Element> Elements;
    };

    static void Init();
    static bool FileExists(const std::string& packageName, const std::string& fileName,
                           const std::string& fileCRC);
    // Forgets the lookup, so that the next query reads the list again (tests).
    static void Reset();

  private:
    static inline bool _isInit = false;
    static std::unordered_map<std::string, PackageQuery>& _packages();
};
