#pragma once
// Whole records saved as JSON files in the data directory: indented, UTF-8 with a byte-order
// mark, Chinese written as it is. A record gets its JSON form from to_json/from_json functions
// on nlohmann::ordered_json (see JsonFields.h).
//
// A save never leaves a half-written file: the text goes to a temporary file beside the target,
// is flushed to disk and then renamed over the old file in one step. A failed save leaves the
// old file as it was.
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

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
        return WriteText(fileName, text);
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

    // The record, or nothing when no file could be read (the cause is logged).
    template <class T>
    static std::optional<T> LoadData(const std::string& fileName) {
        if (inMemory_) return std::nullopt;
        std::optional<Json> json = ReadJson(fileName);
        if (!json) return std::nullopt;
        try {
            T value{};
            if constexpr (std::is_same_v<T, Json>)
                value = std::move(*json);
            else
                json->get_to(value);
            Log::Info("读取数据成功：" + PathOf(fileName).string());
            return value;
        } catch (const std::exception& e) {
            Log::Error(std::string("读取数据失败：") + e.what());
            return std::nullopt;
        }
    }

    static bool DeleteSaveFile(const std::string& fileName);

    // Where a file name lives.
    static std::filesystem::path PathOf(const std::string& fileName);

    // Called after the temporary file has been written and flushed, just before it replaces the
    // old file. Tests use it to interrupt a save at that point; empty otherwise.
    static void SetBeforeReplaceHook(std::function<void(const std::filesystem::path& tempFile)> hook);

    // Simulations that play thousands of games keep everything in memory: saves succeed without
    // writing anything and loads find no file, so every game starts new.
    static void SetInMemory(bool inMemory) { inMemory_ = inMemory; }

  private:
    static inline bool inMemory_ = false;
    // Writes the text (with its byte-order mark) atomically; logs and returns false on failure.
    static bool WriteText(const std::string& fileName, const std::string& text);
    // The parsed document; logs the missing file or the read error and returns nothing.
    static std::optional<Json> ReadJson(const std::string& fileName);
};
