#include "game/core/JsonSaveManager.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/PersistentData.h"
#include "engine/core/Platform.h"
#include "engine/core/SaveFolder.h"
#include "engine/core/SaveWriter.h"
#include "engine/core/Utf8.h"
#include "game/core/FileName.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

struct State {
    std::vector<SaveChange> pending;  // this frame's saves, in the order they were first asked for
    std::map<std::string, std::string> handedOver;  // by path: the latest text given to the writer
    bool commitRequested = false;
    uint64_t mustBeWritten = 0;  // the writer's submissions that must be on the disk before going on
    Engine* hooked = nullptr;
    std::shared_ptr<SaveFolder> folder;
    std::unique_ptr<SaveWriter> writer;
    bool threaded = true;
    bool readOnly = false;
    bool failureShown = false;
    std::vector<std::string> notices;
    std::function<bool(const std::string&)> listener;
};

State& state() {
    static State s = [] {
        State fresh;
        // A walk over crash points counts the steps of the frames one by one: each frame's step
        // is written as it is handed over, never merged with the next.
        fresh.threaded = !SaveFolder::CrashPointSet();
        return fresh;
    }();
    return s;
}

void Notify(const std::string& text) {
    State& s = state();
    if (!s.listener || !s.listener(text)) s.notices.push_back(text);
}

std::string Reason(const SaveFailure& f) {
    if (f.code == ENOSPC || f.code == EDQUOT) return "磁盘空间不足";
    return f.reason;
}

void PollFailures() {
    State& s = state();
    if (!s.writer) return;
    SaveWriter::Status st = s.writer->GetStatus();
    if (st.failure && !s.failureShown) {
        s.failureShown = true;
        Log::Error("数据保存失败：" + st.failure->reason);
        Notify("存档失败：" + Reason(*st.failure));
    } else if (!st.failure && !st.waiting && s.failureShown) {
        s.failureShown = false;
        Log::Info("存档已恢复正常");
    }
}

// The writer of the current data folder; a change of folder first writes out the old one.
SaveWriter& Writer() {
    State& s = state();
    const fs::path dir = JsonSaveManager::SaveBasePath();
    if (!s.folder || s.folder->dir() != dir) {
        JsonSaveManager::Shutdown();
        s.folder = std::make_shared<SaveFolder>(dir);
        std::error_code ec;
        // A step cut short by a crash is finished before anything is read.
        if (!s.readOnly && fs::is_directory(dir, ec)) s.folder->Recover();
        s.writer = s.threaded ? SaveWriter::Threaded(s.folder) : SaveWriter::Inline(s.folder);
    }
    return *s.writer;
}

// The saves made so far go to the writer as one step.
void HandOver(State& s) {
    if (s.pending.empty()) return;
    for (const SaveChange& c : s.pending) s.handedOver[JsonSaveManager::PathOf(c.name).string()] = c.bytes;
    s.writer->Submit(std::move(s.pending));
    s.pending.clear();
}

void EndFrame() {
    State& s = state();
    if (!s.writer) return;
    HandOver(s);
    if (s.commitRequested) {
        s.commitRequested = false;
        s.mustBeWritten = s.writer->GetStatus().submitted;
    }
    PollFailures();
}

void Hook(Engine* engine) {
    State& s = state();
    if (s.hooked == engine) return;
    s.hooked = engine;
    engine->AddHook(FramePhase::EndOfFrame, [] { EndFrame(); });
    // On a virtual clock the frames do not leave the writer the time a real one would: a step the
    // game must not pass is waited for here, outside the frame, rather than where the game goes on.
    // Not while the disk fails: Flush() would cut the pause between tries short.
    engine->AddHook(FramePhase::BetweenFrames, [] {
        State& s = state();
        if (s.writer && !s.writer->GetStatus().failure) JsonSaveManager::AwaitCommitted();
    });
    // Quitting writes everything out while the game still exists.
    engine->AddShutdownListener([engine] {
        JsonSaveManager::Flush();
        if (state().hooked == engine) state().hooked = nullptr;
    });
}

bool InFrame(Engine*& engine) {
    engine = Engine::Current();
    return engine && engine->inFrame();
}

std::string TimeStamp() {
    LocalDateTime t = Platform::Clock().Now();
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Moves a damaged file out of the way, under a name no other file has; the name, or "" when it
// could not be moved.
std::string MoveAside(const fs::path& path) {
    const std::string base = JsonSaveManager::DamagedName(path.filename().string());
    fs::path target = path.parent_path() / base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = path.parent_path() / (base + "-" + std::to_string(n));
    fs::rename(path, target, ec);
    if (ec) {
        Log::Error("无法移走损坏的文件 {0}：{1}", path.string(), ec.message());
        return "";
    }
    Log::Warning("损坏的文件已移到 {0}", target.string());
    return target.filename().string();
}

// Reads and converts one file; false with the cause in error. text gets the document's text.
bool TryRead(const fs::path& path, const std::string& fileName,
             const std::function<void(const JsonSaveManager::Json&)>& take, std::string& text, std::string& error) {
    std::optional<std::string> bytes = Files::ReadText(path);
    if (!bytes) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    text = std::move(*bytes);
    if (text.rfind(kByteOrderMark, 0) == 0) text.erase(0, 3);
    std::size_t at = 0;
    if (std::size_t bad = Utf8::Repair(text, &at))
        Log::Warning("{0} 有 {1} 处无效的 UTF-8 文字（第一处在第 {2} 字节），已替换为 U+FFFD", path.string(), bad,
                     at);
    try {
        JsonSaveManager::Json json = JsonSaveManager::Json::parse(text);
        JsonFields::Source source(fileName);
        take(json);
        return true;
    } catch (const std::exception& e) {
        error = std::string(e.what()) + " (" + path.string() + ")";
        return false;
    }
}

}  // namespace

fs::path JsonSaveManager::SaveBasePath() {
    return Platform::DataDirectory();
}

fs::path JsonSaveManager::PathOf(const std::string& fileName) {
    return SaveBasePath() / fileName;
}

std::string JsonSaveManager::DamagedName(const std::string& fileName) {
    return fileName + ".damaged-" + TimeStamp();
}

bool JsonSaveManager::Enqueue(const std::string& fileName, std::string text) {
    State& s = state();
    if (s.readOnly) return true;  // a read-only run keeps the files as they are
    Writer();
    std::vector<SaveChange> change;
    change.push_back(SaveChange{fileName, kByteOrderMark + text});
    MergeSaveSteps(s.pending, std::move(change));
    Engine* engine = nullptr;
    if (InFrame(engine)) {
        Hook(engine);
        return true;
    }
    return Flush();
}

std::optional<std::string> JsonSaveManager::SavedText(const std::string& fileName) {
    State& s = state();
    for (auto it = s.pending.rbegin(); it != s.pending.rend(); ++it)
        if (it->name == fileName) return it->bytes;
    if (auto it = s.handedOver.find(PathOf(fileName).string()); it != s.handedOver.end()) return it->second;
    std::ifstream in(PathOf(fileName), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void JsonSaveManager::Commit() {
    State& s = state();
    if (s.readOnly) return;
    Engine* engine = nullptr;
    if (InFrame(engine)) {
        Hook(engine);
        s.commitRequested = true;
        return;
    }
    Flush();
}

void JsonSaveManager::AwaitCommitted() {
    State& s = state();
    if (!s.writer || s.writer->GetStatus().written >= s.mustBeWritten) return;
    s.writer->Flush();
    PollFailures();
}

bool JsonSaveManager::Flush() {
    State& s = state();
    if (!s.writer) return s.pending.empty();
    HandOver(s);
    bool ok = s.writer->Flush();
    PollFailures();
    return ok;
}

void JsonSaveManager::Shutdown() {
    State& s = state();
    Flush();
    s.writer.reset();
    s.folder.reset();
    s.pending.clear();
    s.handedOver.clear();
    s.commitRequested = false;
    s.failureShown = false;
}

void JsonSaveManager::SetNoticeListener(std::function<bool(const std::string&)> listener) {
    State& s = state();
    s.listener = std::move(listener);
    if (!s.listener) return;
    std::vector<std::string> waiting = std::move(s.notices);
    s.notices.clear();
    for (const std::string& text : waiting) Notify(text);
}

std::vector<std::string> JsonSaveManager::TakeNotices() {
    std::vector<std::string> waiting = std::move(state().notices);
    state().notices.clear();
    return waiting;
}

void JsonSaveManager::SetReadOnly(bool readOnly) {
    State& s = state();
    if (s.readOnly == readOnly) return;
    Shutdown();
    s.readOnly = readOnly;
}

bool JsonSaveManager::ReadOnly() { return state().readOnly; }

void JsonSaveManager::SetThreadedWriter(bool threaded) {
    State& s = state();
    if (s.threaded == threaded) return;
    Shutdown();
    s.threaded = threaded;
}

void JsonSaveManager::Load(const std::string& fileName, const std::function<void(const Json&)>& take) {
    if (fileName.empty()) {
        Log::Error("文件名不能为空");
        return;
    }
    State& s = state();
    if (!s.readOnly) {
        Writer();
        Flush();
    }
    const fs::path path = PathOf(fileName);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        Log::Warning("文件不存在：" + path.string());
        return;
    }
    std::string text, error;
    if (TryRead(path, fileName, take, text, error)) {
        Log::Info("读取数据成功：" + path.string());
        return;
    }
    Log::Error("读取数据失败：" + error);

    const FileName::Description about = FileName::Describe(fileName);
    const std::string aside = s.readOnly ? "" : MoveAside(path);
    const std::string keptAs = aside.empty() ? "" : "，损坏的文件已另存为 " + aside;
    const fs::path backup = SaveFolder::BackupOf(path);
    std::string backupError = "no backup";
    if (fs::is_regular_file(backup, ec)) {
        if (TryRead(backup, fileName, take, text, backupError)) {
            Log::Warning("已改用备份：" + backup.string());
            // The main file comes back from the backup with the next write.
            if (!s.readOnly) Enqueue(fileName, text);
            Notify(s.readOnly ? fmt::format("{0}（{1}）已损坏，游戏开始时会恢复为上一次保存的内容。", about.what, fileName)
                              : fmt::format("{0}（{1}）已损坏，已恢复为上一次保存的内容{2}。", about.what, fileName, keptAs));
            return;
        }
        Log::Error("读取备份失败：" + backupError);
        if (!s.readOnly) MoveAside(backup);
    }
    Notify(s.readOnly ? fmt::format("{0}（{1}）已损坏，也没有可用的备份，游戏开始时：{2}。", about.what, fileName, about.fresh)
                      : fmt::format("{0}（{1}）已损坏，也没有可用的备份，{2}{3}。", about.what, fileName, about.fresh, keptAs));
}

bool JsonSaveManager::DeleteSaveFile(const std::string& fileName) {
    if (fileName.empty()) {
        Log::Error("文件名不能为空");
        return false;
    }
    Flush();
    state().handedOver.erase(PathOf(fileName).string());
    try {
        const fs::path path = PathOf(fileName);
        if (fs::is_regular_file(path)) {
            fs::remove(path);
            PersistentData::Flush();
            Log::Info("文件删除成功：" + path.string());
            return true;
        }
        Log::Warning("要删除的文件不存在：" + path.string());
        return false;
    } catch (const std::exception& e) {
        Log::Error(std::string("文件删除失败：") + e.what());
        return false;
    }
}
