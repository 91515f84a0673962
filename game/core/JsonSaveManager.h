#pragma once
// Whole records saved as JSON files in the data directory: indented, UTF-8 with a byte-order
// mark, Chinese written as it is. A record gets its JSON form from to_json/from_json functions
// on nlohmann::ordered_json (see JsonFields.h).
//
// Saving marks a file dirty with its new text; the disk is written off the frame. At the end of
// each frame the dirty files go to the writer as one step (SaveFolder): every file whole, all of
// the step or none of it even across a crash, each file written at most once per frame and in
// the order the frames asked. Outside a frame a save is written at once. Commit() marks the
// frame's step as one the game must not pass before it is on the disk (the settlement guard, a
// day's end); AwaitCommitted() is where the game goes on, and waits only if the writer is behind.
// On a virtual clock that wait comes earlier, between frames (FramePhase::BetweenFrames).
//
// Every file keeps its previous version as "<file>.bak". A damaged file is moved aside under a
// dated name and its backup is loaded instead; the player is told what happened (see Notices).
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/core/JsonFields.h"

class JsonSaveManager {
  public:
    using Json = nlohmann::ordered_json;

    // The persistent data directory of the application.
    static std::filesystem::path SaveBasePath();

    template <class T>
    static bool SaveData(const T& data, const std::string& fileName) {
        if (fileName.empty()) {
            Log::Error("文件名不能为空");
            return false;
        }
        if (inMemory_) return true;
        std::string text;
        try {
            text = Json(data).dump(2, ' ', false);
        } catch (const std::exception& e) {
            Log::Error(std::string("数据保存失败：") + e.what());
            return false;
        }
        return Enqueue(fileName, std::move(text));
    }

    // The form for records that may be absent: null is refused with its own message.
    template <class T>
    static bool SaveData(T* data, const std::string& fileName) {
        if (fileName.empty()) {
            Log::Error("文件名不能为空");
            return false;
        }
        if (!data) {
            Log::Error("要保存的数据不能为空");
            return false;
        }
        return SaveData(*data, fileName);
    }

    // The record, or nothing when there is no file or neither it nor its backup could be read
    // (the causes are logged). Reads see every save made before them.
    template <class T>
    static std::optional<T> LoadData(const std::string& fileName) {
        if (inMemory_) return std::nullopt;
        std::optional<T> value;
        Load(fileName, [&](const Json& json) {
            T v{};
            if constexpr (std::is_same_v<T, Json>)
                v = json;
            else
                json.get_to(v);
            value = std::move(v);
        });
        return value;
    }

    static bool DeleteSaveFile(const std::string& fileName);

    // What the file holds once every save made so far is written: this frame's save, else the
    // last one handed to the writer, else the disk's. Quiet, for checks of the saves; none when
    // there is no file.
    static std::optional<std::string> SavedText(const std::string& fileName);

    // Where a file name lives.
    static std::filesystem::path PathOf(const std::string& fileName);

    // This frame's saves are a step the game must not pass before it is on the disk: the next
    // AwaitCommitted() waits for it. Outside a frame the saves are written now.
    static void Commit();
    // Returns once every step marked by Commit() is on the disk (or its latest try failed).
    static void AwaitCommitted();
    // Hands every save made so far to the writer and waits for the disk; false when it failed.
    static bool Flush();
    // The end of the run (or of a data folder): flushes and lets the writer go.
    static void Shutdown();

    // Messages for the player: a damaged file and what was loaded instead, a save that failed.
    // The listener gets the messages that came before it at once; one it cannot show (false)
    // waits for the next listener.
    static void SetNoticeListener(std::function<bool(const std::string&)> listener);
    // The messages no listener has shown yet.
    static std::vector<std::string> TakeNotices();
    // A read-only run (the summary): nothing is written, moved or removed.
    static void SetReadOnly(bool readOnly);
    static bool ReadOnly();
    // Writes on a thread of their own (the default), or in the caller's thread.
    static void SetThreadedWriter(bool threaded);

    // The name a damaged file is moved to: "<file>.damaged-<yyyyMMdd-HHmmss>".
    static std::string DamagedName(const std::string& fileName);

    // Simulations that play thousands of games keep everything in memory: saves succeed without
    // writing anything and loads find no file, so every game starts new.
    static void SetInMemory(bool inMemory) { inMemory_ = inMemory; }

  private:
    static inline bool inMemory_ = false;
    static bool Enqueue(const std::string& fileName, std::string text);
    // Reads fileName, or its backup when it is damaged, and hands the document to take, which
    // throws when the document does not fit the record.
    static void Load(const std::string& fileName, const std::function<void(const Json&)>& take);
};
