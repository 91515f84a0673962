/*
 * Turns the program's arguments into a ParseResult in one pass from left to right. Each turn of
 * the loop splits an inline value off the option's name, then a chain of comparisons sets a flag
 * or reads and checks a value through the lambdas needValue and needNumber. The first problem ends
 * the parse with a message in error, while options keeps what was set up to then, so a caller has
 * to look at error before using it. Rules that join two options are tested after the loop.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace {

// Accepts the whole string or nothing: from_chars stops at the first character that does not fit a
// number, so its end pointer has to match the end of s. "12" gives 12, while "12x" and "+5" are
// refused, and a number too large for long long comes back with an error code.
bool ParseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Kept by hand beside ParseCommandLine: an option added or renamed there has to be changed here
// too, as nothing ties the two together.
std::string UsageText() {
    return "Usage: foodstall [options]\n"
           "A casual merge game at a street-food stall.\n"
           "\n"
           "  --data-dir DIR          where saves are kept (default: $XDG_DATA_HOME/foodstall)\n"
           "  --content-dir DIR       the built-in content (default: ../share/foodstall beside the\n"
           "                          executable's folder, or content/ in a build tree)\n"
           "  --play-mode MODE        offline (built-in content, default) or host (update from a server)\n"
           "  --server URL            content server address for host mode\n"
           "  --headless              run without a window, as fast as possible\n"
           "  --frames N              with --headless: stop after N frames\n"
           "  --screenshot FILE       save the last frame as a PNG (with --frames)\n"
           "  --seed N                seed the random source (repeatable runs)\n"
           "  --autoplay              let the built-in player play (with --headless)\n"
           "  --monkey                let a careless random player play and check the board (with --headless)\n"
           "  --accept-updates        with --headless: take a content update without asking\n"
           "  --player NAME           with --autoplay: greedy (default), casual or planner\n"
           "  --days N                with --autoplay or --monkey: stop after N days (--monkey: 30)\n"
           "  --fast-settlement       with --autoplay: switch the fast settlement on first\n"
           "  --summary               print the tables and the saved progress, then exit\n"
           "  --frame-times FILE      write each frame's engine time (ms) to FILE at the end\n"
           "  --version               print the version and exit\n"
           "  --help                  print this text and exit\n"
           "\n"
           "Environment: FOODSTALL_DATA_DIR and FOODSTALL_CONTENT_DIR stand in for --data-dir and\n"
           "--content-dir. Without a display, only --headless runs.\n";
}

// Options may come in any order, and a value option given twice keeps its last value. args has to
// hold the options alone: a program name in front would be refused as an unknown option.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        // Words that begin with "--" are split at their first equals sign, so "--server=a=b" gives
        // the name "--server" and the value "a=b".
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineValue = true;
        }
        // Without an inline value the next argument is taken, and moving i past it keeps the loop
        // from reading that value as an option. An inline value may be empty, as in "--data-dir=",
        // and still counts as given, which is why the directory and file options test for empty
        // text themselves.
        auto needValue = [&](const char* what) -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                r.error = "option " + a + " needs " + what;
                return false;
            }
            value = args[++i];
            return true;
        };
        // lo is the smallest number accepted. With lo at 1, "0" is answered with "needs a number
        // of at least 1, not '0'"; with lo at 0 the message leaves the bound out, though a
        // negative number is still refused.
        auto needNumber = [&](long long lo, long long& out) -> bool {
            if (!needValue("a number")) return false;
            if (!ParseInt(value, out) || out < lo) {
                r.error = "option " + a + " needs a number" + (lo > 0 ? " of at least " + std::to_string(lo) : "") +
                          ", not '" + value + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this flag, so a mistake later on the line still sets error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--summary") {
            o.summary = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--monkey") {
            o.monkey = true;
        } else if (a == "--accept-updates") {
            o.acceptUpdates = true;
        } else if (a == "--fast-settlement") {
            o.fastSettlement = true;
        } else if (a == "--data-dir") {
            if (!needValue("a directory")) return r;
            if (value.empty()) {
                r.error = "option --data-dir needs a directory";
                return r;
            }
            o.dataDir = value;
        } else if (a == "--content-dir") {
            if (!needValue("a directory")) return r;
            if (value.empty()) {
                r.error = "option --content-dir needs a directory";
                return r;
            }
            o.contentDir = value;
        } else if (a == "--play-mode") {
            if (!needValue("offline or host")) return r;
            if (value != "offline" && value != "host") {
                r.error = "option --play-mode must be offline or host, not '" + value + "'";
                return r;
            }
            o.playMode = value;
        } else if (a == "--server") {
            if (!needValue("an address")) return r;
            o.server = value;
        } else if (a == "--frames") {
            if (!needNumber(1, n)) return r;
            // Cut to 1 << 30 (1073741824) before the cast, so that 5000000000 becomes that limit
            // instead of a value an int cannot hold.
            o.frames = static_cast<int>(std::min<long long>(n, 1 << 30));
        } else if (a == "--days") {
            if (!needNumber(1, n)) return r;
            o.days = static_cast<int>(std::min<long long>(n, 1 << 30));
        } else if (a == "--player") {
            if (!needValue("a name")) return r;
            if (value != "greedy" && value != "casual" && value != "planner") {
                r.error = "option --player must be greedy, casual or planner, not '" + value + "'";
                return r;
            }
            o.player = value;
        } else if (a == "--seed") {
            if (!needNumber(0, n)) return r;
            // The field is an optional, so a seed of 0 stays different from no seed at all.
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--frame-times") {
            if (!needValue("a file name")) return r;
            if (value.empty()) {
                r.error = "option --frame-times needs a file name";
                return r;
            }
            o.frameTimes = value;
        } else if (a == "--screenshot") {
            if (!needValue("a file name")) return r;
            if (value.empty()) {
                r.error = "option --screenshot needs a file name";
                return r;
            }
            o.screenshot = value;
        } else {
            // Shows the argument as it was typed, since a may have lost its inline value by now. i
            // still points at it, because only a known option moves i on.
            r.error = "unknown option '" + args[i] + "'";
            return r;
        }
    }
    // Tested once every argument is read, so the order of the two flags does not matter.
    if (o.autoplay && o.monkey) {
        r.error = "--autoplay and --monkey cannot play at once";
        return r;
    }
    // An empty address, as from "--server=", passes the loop and is caught here. In offline mode
    // an address is stored without complaint.
    if (o.playMode == "host" && o.server.empty()) {
        r.error = "--play-mode host needs --server URL";
        return r;
    }
    return r;
}
