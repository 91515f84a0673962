// The balance report: many seeded games played headless and fast by the board players, a CSV of
// every run, a summary against the balance goals and charts drawn by gnuplot.
//
//   balance [--seeds N] [--first-seed S] [--players greedy,casual,planner] [--jobs N]
//           [--out DIR] [--assets DIR] [--go-on] [--no-charts]
//   balance --trace PLAYER --seed S [--days N]   one game's day lines, as --autoplay prints them
//
// Exit status 0 when every goal holds, 1 when one does not, 2 for a bad command line.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "game/balance/BoardPlayer.h"
#include "game/balance/QuickGame.h"
#include "game/core/CSVDataManager.h"

// Plays each chosen player over a run of consecutive seeds, spreads the games over forked worker
// processes and judges the gathered results. A worker sends each finished game through its pipe as
// a job number and a CSV row, and the parent parses that row back into a run. The runs are written
// to a table and condensed into figures per player, which feed the summary, the goal checks and
// the gnuplot charts alike. When a trace player is given, one game is played in this process
// instead and no report is written.
extern char** environ;

namespace {

// Levels are numbered from 1, so tables indexed by level are sized beyond this count and leave
// slot 0 unused. The goal texts and the axis ranges in the gnuplot script spell out 17 themselves,
// so they have to change together with this constant.
constexpr int kLevels = 17;

struct Options {
    int seeds = 200;
    uint64_t firstSeed = 1;
    std::vector<std::string> players = BoardPlayer::Names();
    // Zero is a placeholder: main puts the number of online processors here before the arguments
    // are parsed, so --jobs overrides it.
    int jobs = 0;
    std::filesystem::path out = "balance-report";
    std::filesystem::path assets = FOODSTALL_ASSETS_DIR;
    bool goOn = false;
    bool charts = true;
    // A non-empty name switches the program to trace mode, where the seed count, the job count and
    // the output folder play no part.
    std::string trace;
    uint64_t traceSeed = 1;
};

struct Run {
    std::string player;
    uint64_t seed = 0;
    QuickGameResult result;
};

const char* kUsage =
    "usage: balance [--seeds N] [--first-seed S] [--players LIST] [--jobs N] [--out DIR]\n"
    "               [--assets DIR] [--go-on] [--no-charts]\n"
    "       balance --trace PLAYER [--seed S] [--assets DIR]\n";

// Walks the arguments once; an option that takes a value moves the index past it. False means a
// bad command line, for which main prints the usage and returns 2. An unknown option, a missing
// value and a malformed number all end that way.
bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // Accepts a value only if the whole text is a decimal number of at least lo: "20x" leaves
        // unread characters, and an empty string fails on its first character. A failed number
        // makes its branch condition false, so control falls through the chain to the final else
        // and parsing stops.
        auto number = [&](long long lo, long long& n) {
            const char* v = value();
            char* end = nullptr;
            if (!v) return false;
            n = std::strtoll(v, &end, 10);
            return *v && !*end && n >= lo;
        };
        long long n = 0;
        if (a == "--seeds" && number(1, n)) {
            // The cap is applied while the value is still a long long, so a huge number cannot
            // overflow the int it is narrowed to.
            o.seeds = static_cast<int>(std::min(n, 1000000LL));
        } else if ((a == "--first-seed" || a == "--seed") && number(0, n)) {
            // Both spellings set both seeds, so either one works for a report and for a trace.
            o.firstSeed = o.traceSeed = static_cast<uint64_t>(n);
        } else if (a == "--jobs" && number(1, n)) {
            o.jobs = static_cast<int>(std::min(n, 256LL));
        } else if (a == "--players") {
            const char* v = value();
            if (!v) return false;
            o.players.clear();
            std::stringstream list(v);
            for (std::string name; std::getline(list, name, ',');) {
                // Making a player and dropping it at once is the test that the name exists; the
                // seed does not matter here.
                if (!BoardPlayer::Make(name, 0)) {
                    std::fprintf(stderr, "balance: no player named '%s'\n", name.c_str());
                    return false;
                }
                o.players.push_back(name);
            }
        } else if (a == "--out" || a == "--assets" || a == "--trace") {
            const char* v = value();
            if (!v || !*v) return false;
            if (a == "--out") o.out = v;
            if (a == "--assets") o.assets = v;
            if (a == "--trace") {
                o.trace = v;
                if (!BoardPlayer::Make(o.trace, 0)) return false;
            }
        } else if (a == "--go-on") {
            o.goOn = true;
        } else if (a == "--no-charts") {
            o.charts = false;
        } else {
            return false;
        }
    }
    // An empty --players list passes the loop without adding a name and is refused here. Later
    // code relies on at least one player, for instance when it subtracts one from the player count
    // to place the chart points.
    return !o.players.empty();
}

// One process plays games one after the other: the game's systems are process-wide.
class Player {
  public:
    // The engine member is constructed before this body runs, so it exists when the asset provider
    // is set and the CSV object is created. The provider goes in first, ahead of the component
    // that deals with the data tables.
    explicit Player(const std::filesystem::path& assets) {
        Log::SetConsoleOutput(false);
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(assets));
        GameObject::Create("CSV")->AddComponent<CSVDataManager>();
    }
    // The shared random source is reseeded before each game, so a worker's earlier games do not
    // shift the seed a later one starts from. The player gets the same seed for itself.
    QuickGameResult Play(const std::string& name, uint64_t seed, const QuickGameOptions& options) {
        Platform::SeedRandom(seed);
        std::unique_ptr<BoardPlayer> player = BoardPlayer::Make(name, seed);
        return QuickGame::Play(*player, options);
    }

  private:
    Engine engine_;
};

// Eight fixed columns, then a gold and rent pair per level: 8 + 2 * 17 = 42 in all. CsvRow and
// ParseRow depend on this same order, so a new column has to be added in all three.
std::string CsvHeader() {
    std::string h = "seed,player,won,failed_level,level_reached,days,foods_owned,adverts";
    for (int l = 1; l <= kLevels; ++l) h += ",gold_" + std::to_string(l) + ",rent_" + std::to_string(l);
    return h;
}

// Serves both runs.csv and the pipe between worker and parent. The player name goes in unquoted,
// which works because names given on the command line were split at commas.
std::string CsvRow(const Run& run) {
    const QuickGameResult& r = run.result;
    std::string row = std::to_string(run.seed) + "," + run.player + "," + (r.won ? "1" : "0") + "," +
                      std::to_string(r.failedLevel) + "," + std::to_string(r.levelReached) + "," +
                      std::to_string(r.days) + "," + std::to_string(r.foodsOwned) + "," +
                      std::to_string(r.adverts);
    // Pointers into the run's own level list, indexed by level. If a level occurs more than once,
    // its first entry is kept; a level that was not played stays null and becomes two empty cells,
    // which keeps later columns in place.
    std::vector<const QuickGameLevel*> first(kLevels + 1, nullptr);
    for (const QuickGameLevel& l : r.levels)
        if (l.level >= 1 && l.level <= kLevels && !first[l.level]) first[l.level] = &l;
    for (int l = 1; l <= kLevels; ++l)
        row += first[l] ? "," + std::to_string(first[l]->gold) + "," + std::to_string(first[l]->rent) : ",,";
    return row;
}

// The inverse of CsvRow. A number that does not parse throws inside the try and gives false; the
// run may then be half filled, so the caller must not use it.
bool ParseRow(const std::string& line, Run& run) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    // Reading up to each comma yields no cell after a final comma, so a row whose last levels were
    // not played comes out short. The padding that follows brings it to 42 cells, which makes the
    // fixed indices below valid.
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    while (cells.size() < 8 + 2 * kLevels) cells.emplace_back();
    try {
        run.seed = std::stoull(cells[0]);
        run.player = cells[1];
        QuickGameResult& r = run.result;
        r.won = cells[2] == "1";
        r.failedLevel = std::stoi(cells[3]);
        r.levelReached = std::stoi(cells[4]);
        r.days = std::stoi(cells[5]);
        r.foodsOwned = std::stoi(cells[6]);
        r.adverts = std::stoi(cells[7]);
        for (int l = 1; l <= kLevels; ++l) {
            // Level 3, for example, has its gold in cell 8 + 2 * 2 = 12 and its rent in cell 13.
            const std::string& g = cells[8 + 2 * (l - 1)];
            const std::string& rent = cells[9 + 2 * (l - 1)];
            if (g.empty()) continue;
            int gold = std::stoi(g), due = std::stoi(rent);
            // The row does not carry the second field, so it becomes 0, and whether the rent was
            // paid is worked out again from gold and rent.
            r.levels.push_back({l, 0, due, gold, gold >= due});
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Plays every (player, seed) in `jobs` worker processes; returns the runs in job order.
std::vector<Run> PlayAll(const Options& o) {
    struct Job {
        std::string player;
        uint64_t seed;
    };
    // Grouped by player, then by rising seed. The index in this list identifies a game on the pipe
    // and fixes its place in the result.
    std::vector<Job> jobs;
    for (const std::string& p : o.players)
        for (int i = 0; i < o.seeds; ++i) jobs.push_back({p, o.firstSeed + static_cast<uint64_t>(i)});
    // No more workers than games, and at least one.
    int workers = std::max(1, std::min<int>(o.jobs, static_cast<int>(jobs.size())));
    // A forked child inherits a copy of the unwritten stdio buffer, so pending text is flushed
    // first or it could be printed twice.
    std::fflush(stdout);
    std::vector<int> pipes;
    std::vector<pid_t> pids;
    for (int w = 0; w < workers; ++w) {
        int fd[2];
        if (pipe(fd) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            // Built after the fork, so each worker sets up its own copy of the process-wide game
            // systems and the parent has none.
            Player player(o.assets);
            QuickGameOptions options;
            options.goOnAfterMissedRent = o.goOn;
            // Worker w takes every workers-th game starting at w. Because the list is grouped by
            // player, this mixes the players: with 200 seeds and 8 workers, each worker gets 25
            // games of each player.
            for (size_t j = static_cast<size_t>(w); j < jobs.size(); j += static_cast<size_t>(workers)) {
                Run run{jobs[j].player, jobs[j].seed, player.Play(jobs[j].player, jobs[j].seed, options)};
                std::string line = std::to_string(j) + " " + CsvRow(run) + "\n";
                // A write to a pipe may take only part of the row, so the rest is sent in further
                // rounds. If the parent can no longer be reached, the worker leaves with status 1,
                // which the parent counts as a failure.
                for (size_t done = 0; done < line.size();) {
                    ssize_t n = write(fd[1], line.data() + done, line.size() - done);
                    if (n <= 0) _exit(1);
                    done += static_cast<size_t>(n);
                }
            }
            // Leaves without running destructors or exit handlers and without flushing the stdio
            // buffers copied from the parent.
            _exit(0);
        }
        // The parent must drop its write end, or the read below would not see the end of the
        // stream when the worker exits. Doing it before the next fork also keeps later workers
        // from inheriting it.
        close(fd[1]);
        if (pid < 0) {
            close(fd[0]);
            break;
        }
        pipes.push_back(fd[0]);
        pids.push_back(pid);
    }
    // One slot per game, filled by index, so the order in which workers finish has no effect on
    // the result.
    std::vector<Run> runs(jobs.size());
    std::vector<bool> have(jobs.size(), false);
    // A read can end in the middle of a row. The unfinished tail waits here, one string per
    // worker, until the next read brings its newline.
    std::vector<std::string> partial(pipes.size());
    size_t done = 0, open = pipes.size();
    auto start = std::chrono::steady_clock::now();
    std::map<std::string, int> perPlayer;
    int lastTenth = -1;
    while (open > 0) {
        std::vector<pollfd> fds;
        for (int fd : pipes)
            if (fd >= 0) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) break;
        for (const pollfd& p : fds) {
            // A hang-up is handled as readable, since rows may still be in the pipe after the
            // worker has gone; the pipe is closed when read returns nothing more.
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            size_t k = static_cast<size_t>(std::find(pipes.begin(), pipes.end(), p.fd) - pipes.begin());
            char buf[4096];
            ssize_t n = read(p.fd, buf, sizeof buf);
            if (n <= 0) {
                close(p.fd);
                // The slot is marked rather than removed, so the index k keeps matching the
                // worker's entry in partial.
                pipes[k] = -1;
                --open;
                continue;
            }
            partial[k].append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = partial[k].find('\n')) != std::string::npos;) {
                std::string line = partial[k].substr(0, nl);
                partial[k].erase(0, nl + 1);
                size_t space = line.find(' ');
                size_t j = std::strtoull(line.c_str(), nullptr, 10);
                if (space == std::string::npos || j >= runs.size() || !ParseRow(line.substr(space + 1), runs[j]))
                    continue;
                have[j] = true;
                ++done;
                ++perPlayer[runs[j].player];
                // Progress is counted in twentieths despite the name: with 600 games a line
                // appears after the first one and then at every 30th.
                int tenth = static_cast<int>(done * 20 / jobs.size());
                if (tenth != lastTenth) {
                    lastTenth = tenth;
                    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    std::printf("[%5.1f s] %zu/%zu games", s, done, jobs.size());
                    for (const std::string& name : o.players) std::printf("  %s %d", name.c_str(), perPlayer[name]);
                    std::printf("\n");
                    std::fflush(stdout);
                }
            }
        }
    }
    bool failed = false;
    // Collects every started worker, so none stays behind as a zombie. A crash or a nonzero status
    // is reported below together with the games that are missing.
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    std::vector<Run> result;
    for (size_t j = 0; j < runs.size(); ++j)
        if (have[j]) result.push_back(runs[j]);
    if (failed || result.size() != jobs.size())
        std::fprintf(stderr, "balance: %zu of %zu games did not finish\n", jobs.size() - result.size(), jobs.size());
    return result;
}

// Takes the values by copy because it sorts them, and interpolates between the two nearest ranks.
// For 1, 2, 4, 8 and q = 0.5 the position is 1.5, halfway between 2 and 4, which gives 3. No
// values give NaN, so callers check for an empty list.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    double at = q * static_cast<double>(v.size() - 1);
    size_t lo = static_cast<size_t>(std::floor(at)), hi = static_cast<size_t>(std::ceil(at));
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// What the runs of one player say, level by level.
struct Figures {
    int runs = 0, wins = 0;
    std::vector<int> reached = std::vector<int>(kLevels + 2, 0);  // runs that played level l without a miss
    std::vector<int> endedAt = std::vector<int>(kLevels + 2, 0);  // runs whose first missed rent was level l
    // Gold divided by rent for each run that reached the level without an earlier miss; levels
    // without rent add no sample.
    std::vector<std::vector<double>> ratio = std::vector<std::vector<double>>(kLevels + 2);
};

// Condenses one player's runs. A run counts for each level up to and including its first unpaid
// one and for none after it, so games continued with --go-on do not distort the later levels. If
// 150 of 200 runs reach level 8 and 30 end there, survival at level 8 is (150 - 30) / 200 = 60%.
Figures FiguresOf(const std::vector<Run>& runs, const std::string& player) {
    Figures f;
    for (const Run& run : runs) {
        if (run.player != player) continue;
        ++f.runs;
        const QuickGameResult& r = run.result;
        if (r.won) ++f.wins;
        if (r.failedLevel >= 1 && r.failedLevel <= kLevels) ++f.endedAt[r.failedLevel];
        for (const QuickGameLevel& l : r.levels) {
            if (l.level < 1 || l.level > kLevels) continue;
            ++f.reached[l.level];
            if (l.rent > 0) f.ratio[l.level].push_back(static_cast<double>(l.gold) / l.rent);
            if (!l.paid) break;
        }
    }
    return f;
}

// Gives 0 for an empty base, so a level that nobody reached needs no special case.
double Pct(int a, int b) {
    return b > 0 ? 100.0 * a / b : 0.0;
}

// The balance goals; prints each with its figure and returns whether all hold.
bool CheckGoals(const std::map<std::string, Figures>& all, std::FILE* out) {
    bool ok = true;
    // Prints and records each goal without stopping at the first miss, so the report shows them
    // all. Only players that took part are looked up, so goals for the others are neither printed
    // nor counted.
    auto goal = [&](bool holds, const std::string& text) {
        std::fprintf(out, "  [%s] %s\n", holds ? "ok" : "MISSED", text.c_str());
        ok = ok && holds;
    };
    char line[256];
    if (auto it = all.find("planner"); it != all.end()) {
        const Figures& f = it->second;
        double w = Pct(f.wins, f.runs);
        std::snprintf(line, sizeof line, "planner wins level 17 in 40-70%% of runs: %.1f%%", w);
        goal(w >= 40 && w <= 70, line);
        for (int l = 1; l <= kLevels; ++l) {
            double m = Percentile(f.ratio[l], 0.5);
            // A level without samples has a NaN median, which would fail both comparisons, so it
            // is passed over instead of being listed as missed.
            if (f.ratio[l].empty()) continue;
            std::snprintf(line, sizeof line, "planner median gold/rent at the end of level %d in 1.0-1.6: %.2f", l, m);
            goal(m >= 1.0 && m <= 1.6, line);
        }
    }
    if (auto it = all.find("greedy"); it != all.end()) {
        const Figures& f = it->second;
        double w = Pct(f.wins, f.runs);
        std::snprintf(line, sizeof line, "greedy wins level 17 in 10-35%% of runs: %.1f%%", w);
        goal(w >= 10 && w <= 35, line);
        double r8 = Pct(f.reached[8], f.runs);
        std::snprintf(line, sizeof line, "greedy reaches level 8 in at least 80%% of runs: %.1f%%", r8);
        goal(r8 >= 80, line);
        double wall = 0;
        int wallLevel = 0;
        for (int l = 1; l <= kLevels; ++l) {
            // The share is taken from the runs that reached the level, not from all runs: 12
            // ending out of 40 arriving is 30% and misses the goal, even if 200 runs were started.
            // The strict comparison below names the lowest level on a tie.
            double share = Pct(f.endedAt[l], f.reached[l]);
            if (share > wall) wall = share, wallLevel = l;
        }
        std::snprintf(line, sizeof line, "no level ends more than 25%% of the greedy runs that reach it: %.1f%% (level %d)",
                      wall, wallLevel);
        goal(wall <= 25, line);
    }
    if (auto it = all.find("casual"); it != all.end()) {
        const Figures& f = it->second;
        int early = 0;
        for (int l = 1; l < 6; ++l) early += f.endedAt[l];
        double e = Pct(early, f.runs);
        std::snprintf(line, sizeof line, "casual fails before level 6 in at least 80%% of runs: %.1f%%", e);
        goal(e >= 80, line);
    }
    return ok;
}

// Waits for gnuplot to end and gives true only for a normal exit with status 0. The argument array
// needs writable strings, hence the local character array and the string's own buffer.
bool RunGnuplot(const std::filesystem::path& script) {
    std::string file = script.string();
    char gnuplot[] = "gnuplot";
    char* args[] = {gnuplot, file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gnuplot", nullptr, nullptr, args, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// survival.dat and ratio_<player>.dat, then survival.png and gold_rent.png.
bool WriteCharts(const std::map<std::string, Figures>& all, const Options& o) {
    namespace fs = std::filesystem;
    {
        std::ofstream s(o.out / "survival.dat");
        s << "# level";
        for (const std::string& p : o.players) s << " " << p;
        // Starts the row for level 0, where every player stands at 100%, so the survival curves
        // begin at full height.
        s << "\n0";
        for (size_t i = 0; i < o.players.size(); ++i) s << " 100";
        s << "\n";
        for (int l = 1; l <= kLevels; ++l) {
            s << l;
            for (const std::string& p : o.players) {
                const Figures& f = all.at(p);
                int paid = f.reached[l] - f.endedAt[l];
                s << " " << Pct(paid, f.runs);
            }
            s << "\n";
        }
    }
    for (const std::string& p : o.players) {
        std::ofstream r(o.out / ("ratio_" + p + ".dat"));
        r << "# level p10 median p90 runs\n";
        const Figures& f = all.at(p);
        for (int l = 1; l <= kLevels; ++l) {
            if (f.ratio[l].empty()) continue;
            r << l << " " << Percentile(f.ratio[l], 0.1) << " " << Percentile(f.ratio[l], 0.5) << " "
              << Percentile(f.ratio[l], 0.9) << " " << f.ratio[l].size() << "\n";
        }
    }
    fs::path script = o.out / "charts.gp";
    {
        // The inner block closes the script before gnuplot is started; text still held in the
        // stream's buffer would otherwise be missing from it.
        std::ofstream g(script);
        g << "set terminal pngcairo size 900,560 font 'Sans,11'\n"
             "set datafile commentschars '#'\n"
             "set grid\n"
             "set key outside right top\n"
             "set xrange [0:17]\nset xtics 1\n"
             "set output 'survival.png'\n"
             "set title 'Survival by level: runs that paid the rent of each level (%)'\n"
             "set xlabel 'level'\nset ylabel 'runs still playing (%)'\nset yrange [0:105]\n"
             "plot ";
        const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd"};
        for (size_t i = 0; i < o.players.size(); ++i)
            g << (i ? ", " : "") << "'survival.dat' using 1:" << i + 2 << " with linespoints lw 2 pt 7 lc rgb '"
              << colours[i % 4] << "' title '" << o.players[i] << "'";
        g << "\nset output 'gold_rent.png'\n"
             "set title \"Gold / rent at each level's end (median, 10th to 90th percentile)\"\n"
             "set xlabel 'level'\nset ylabel 'gold / rent'\nset xrange [0.5:17.5]\nset yrange [0:*]\n"
             "set arrow from 0.5,1 to 17.5,1 nohead dt 2 lc rgb 'black'\n"
             "plot ";
        for (size_t i = 0; i < o.players.size(); ++i) {
            // Sets the players side by side around each level so their error bars do not cover
            // each other: three players are shifted by -0.18, 0 and 0.18.
            double shift = (static_cast<double>(i) - (o.players.size() - 1) / 2.0) * 0.18;
            std::string file = "'ratio_" + o.players[i] + ".dat'";
            // The error bars take x, middle, low and high in that order, which is why the median
            // in column 3 comes before the 10th percentile in column 2 and the 90th in column 4.
            g << (i ? ", " : "") << file << " using ($1+" << shift << "):3:2:4 with yerrorbars lc rgb '"
              << colours[i % 4] << "' pt 7 title '" << o.players[i] << "', " << file << " using ($1+" << shift
              << "):3 with lines lc rgb '" << colours[i % 4] << "' notitle";
        }
        g << "\n";
    }
    // gnuplot writes its files where it runs.
    fs::path here = fs::current_path();
    // The script names its data files without a folder too, so both reading and writing depend on
    // this directory. The old one is restored afterwards, so relative paths keep their meaning.
    fs::current_path(o.out);
    bool ok = RunGnuplot("charts.gp");
    fs::current_path(here);
    return ok;
}

// Plays in this process without a fork and goes on after a missed rent whether or not --go-on was
// given. The status is 0 however the game ends.
int Trace(const Options& o) {
    Player player(o.assets);
    QuickGameOptions options;
    options.goOnAfterMissedRent = true;
    options.trace = stdout;
    player.Play(o.trace, o.traceSeed, options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    if (!ParseArgs(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!o.trace.empty()) return Trace(o);
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
        std::fprintf(stderr, "balance: cannot make %s: %s\n", o.out.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("balance: %d seeds from %llu, players", o.seeds, static_cast<unsigned long long>(o.firstSeed));
    for (const std::string& p : o.players) std::printf(" %s", p.c_str());
    std::printf(", tables in %s, %d jobs\n", o.assets.string().c_str(), o.jobs);
    std::vector<Run> runs = PlayAll(o);
    {
        std::ofstream csv(o.out / "runs.csv");
        csv << CsvHeader() << "\n";
        for (const Run& run : runs) csv << CsvRow(run) << "\n";
    }
    std::map<std::string, Figures> all;
    // Every chosen player gets an entry, even if none of its games finished, because WriteCharts
    // looks players up with at(), which throws for a missing key.
    for (const std::string& p : o.players) all[p] = FiguresOf(runs, p);
    std::string summary;
    {
        char* buf = nullptr;
        size_t len = 0;
        // Collects the text in memory so that the file and the terminal get the same summary. The
        // buffer and its length are read only after fclose has brought them up to date, and the
        // buffer then has to be freed here.
        std::FILE* mem = open_memstream(&buf, &len);
        for (const std::string& p : o.players) {
            const Figures& f = all[p];
            std::fprintf(mem, "%s: %d runs, %.1f%% win; survival by level:", p.c_str(), f.runs, Pct(f.wins, f.runs));
            for (int l = 1; l <= kLevels; ++l) std::fprintf(mem, " %.0f", Pct(f.reached[l] - f.endedAt[l], f.runs));
            std::fprintf(mem, "\n  median gold/rent:");
            for (int l = 1; l <= kLevels; ++l)
                if (!f.ratio[l].empty()) std::fprintf(mem, " %.2f", Percentile(f.ratio[l], 0.5));
            std::fprintf(mem, "\n");
        }
        std::fprintf(mem, "goals:\n");
        bool ok = CheckGoals(all, mem);
        std::fclose(mem);
        summary.assign(buf, len);
        std::free(buf);
        std::ofstream(o.out / "summary.txt") << summary;
        std::fputs(summary.c_str(), stdout);
        // A chart failure returns 1 even when all goals hold; by then runs.csv and the summary
        // have been written.
        if (o.charts && !WriteCharts(all, o)) {
            std::fprintf(stderr, "balance: gnuplot could not draw the charts (is gnuplot installed?)\n");
            return 1;
        }
        std::printf("report in %s: runs.csv, summary.txt%s\n", o.out.string().c_str(),
                    o.charts ? ", survival.png, gold_rent.png" : "");
        return ok ? 0 : 1;
    }
}
