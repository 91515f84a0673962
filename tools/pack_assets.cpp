// Packs assets/ into the content package: scrambled bundles, the manifest, the version file and
// the built-in file list, as the application's built-in content (--builtin) and/or in the folder
// layout a static web server or CDN serves as it is (--cdn DIR gives DIR/CDN/<platform>/<app version>/).
//
//   pack_assets --assets assets --builtin build/content --cdn build/cdn --app-version 0.1.0
//   pack_assets --new-key ~/keys/publisher.pem      (prints the public key for assets/text/updates.json)
//   pack_assets --assets assets --cdn www --app-version 0.1.0 --version 2 --sign-key ~/keys/publisher.pem
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <filesystem>

#include "engine/package/ContentPacker.h"
#include "engine/package/PackageRelease.h"
#include "engine/package/Signature.h"

namespace {

// Turns the command line into a PackOptions, has PackContent do the packing and prints a summary
// of the result. Options are read left to right as name and value pairs, and a repeated one
// replaces the earlier value, except --resources, which adds to the list. The two key commands act
// as soon as they are met and end the run, so they never reach the packing step. The exit status
// is 2 for a command line that cannot be used and 1 when the work itself fails.
const char* kUsage =
    "Usage: pack_assets --assets DIR [--builtin DIR] [--cdn DIR] [options]\n"
    "\n"
    "  --assets DIR        the content to pack\n"
    "  --builtin DIR       write the built-in content there (packages/ and resources/)\n"
    "  --cdn DIR           write the server's folder DIR/CDN/<platform>/<app version>/\n"
    "  --app-version V     application version folder on the server (needed with --cdn)\n"
    "  --platform NAME     platform folder on the server (default PC)\n"
    "  --version V         content version (default: derived from the content)\n"
    "  --package NAME      package name (default DefaultPackage)\n"
    "  --key BYTE          scrambling key, decimal or 0x.. (default: the build's setting)\n"
    "  --resources FILE    list of the files shipped plain beside the packages\n"
    "  --sign-key FILE     sign the version file and the manifest with this Ed25519 private key (PEM)\n"
    "  --sequence N        the release's number (default: built-in 0, server folder one more than before)\n"
    "  --new-key FILE      make a new key pair, write the private key there and print the public key\n"
    "  --public-key FILE   print the public key of a private key\n";

// Appends one entry per line to out, without clearing it first. Only a file that cannot be opened
// gives false; an empty list is a success.
bool ReadList(const std::string& path, std::vector<std::string>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // This has to follow the trimming: in a file with Windows line ends a blank line is a lone
        // carriage return until then. Leading spaces are kept, so an indented # is taken as an
        // entry.
        if (line.empty() || line[0] == '#') continue;
        out.push_back(line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PackOptions o;
    // The key and application version start from the build's settings and are replaced only if an
    // option gives others.
    o.key = static_cast<uint8_t>(FOODSTALL_BUNDLE_KEY);
    o.appVersion = FOODSTALL_VERSION;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Apart from help, every option takes a value, so this is tested before the name is looked
        // at. An unknown option in last place is therefore reported as lacking a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "pack_assets: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        // The next argument is taken whatever it looks like: in "--assets --cdn" the folder
        // becomes "--cdn".
        std::string v = argv[++i];
        if (a == "--assets") {
            o.assets = v;
        } else if (a == "--builtin") {
            o.builtinOut = v;
        } else if (a == "--cdn") {
            o.cdnOut = v;
        } else if (a == "--app-version") {
            o.appVersion = v;
        } else if (a == "--platform") {
            o.platform = v;
        } else if (a == "--version") {
            o.version = v;
        } else if (a == "--package") {
            o.packageName = v;
        } else if (a == "--key") {
            char* end = nullptr;
            // Base 0 lets strtol choose by prefix: 0x1F is 31, and a leading zero means octal, so
            // 010 is 8. The test of *end refuses trailing text such as 12x, and the empty string
            // needs its own test because it also leaves *end at zero.
            long key = std::strtol(v.c_str(), &end, 0);
            if (v.empty() || *end || key < 0 || key > 255) {
                std::fprintf(stderr, "pack_assets: --key needs a byte, not '%s'\n", v.c_str());
                return 2;
            }
            o.key = static_cast<uint8_t>(key);
        } else if (a == "--sign-key") {
            o.signKey = v;
        } else if (a == "--sequence") {
            char* end = nullptr;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the value round to a large positive one, so
            // the sign is refused by hand.
            if (v.empty() || *end || v[0] == '-' || n > PackageRelease::kMaxSequence) {
                std::fprintf(stderr, "pack_assets: --sequence needs a number, not '%s'\n", v.c_str());
                return 2;
            }
            o.sequence = n;
        } else if (a == "--new-key" || a == "--public-key") {
            std::string error;
            // This must come before GenerateKey, while the path still shows whether a key was
            // already there.
            if (a == "--new-key" && std::filesystem::exists(v)) {
                std::fprintf(stderr, "pack_assets: %s exists; a key is never overwritten\n", v.c_str());
                return 1;
            }
            if (a == "--new-key" && !Signature::GenerateKey(v, error)) {
                std::fprintf(stderr, "pack_assets: %s\n", error.c_str());
                return 1;
            }
            // Both commands share this step; after --new-key it works from the path just written.
            // The public key is all that goes to standard output, with errors on stderr, so a
            // script can capture it.
            auto key = Signature::PublicKeyOf(v, error);
            if (!key) {
                std::fprintf(stderr, "pack_assets: %s\n", error.c_str());
                return 1;
            }
            std::printf("%s\n", key->c_str());
            return 0;
        } else if (a == "--resources") {
            if (!ReadList(v, o.resources)) {
                std::fprintf(stderr, "pack_assets: cannot read %s\n", v.c_str());
                return 1;
            }
        } else {
            std::fprintf(stderr, "pack_assets: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Packing needs a source and at least one destination; --builtin and --cdn may be given
    // together.
    if (o.assets.empty() || (o.builtinOut.empty() && o.cdnOut.empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    PackResult r = PackContent(o);
    if (!r.ok) {
        std::fprintf(stderr, "pack_assets: %s\n", r.error.c_str());
        return 1;
    }
    // The sequence is taken from the result, not from the options, since it may have been left for
    // PackContent to choose. Sizes are shown in units of 1048576 bytes.
    std::printf("pack_assets: %s version %s, sequence %llu%s, %zu bundles (%d rewritten), %.2f MB\n",
                r.manifest.packageName.c_str(), r.manifest.version.c_str(),
                static_cast<unsigned long long>(r.sequence), o.signKey.empty() ? ", unsigned" : ", signed",
                r.manifest.bundles.size(), r.bundlesWritten,
                static_cast<double>(r.manifest.TotalSize()) / 1048576.0);
    return 0;
}
