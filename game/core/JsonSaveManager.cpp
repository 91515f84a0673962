#include "game/core/JsonSaveManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Platform.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

std::function<void(const fs::path&)>& beforeReplaceHook() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}

std::runtime_error SystemError(const std::string& what, const fs::path& path) {
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Writes the bytes to a new file and flushes them to the disk before returning.
void WriteSynced(const fs::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw SystemError("cannot create", path);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            auto error = SystemError("cannot write", path);
            ::close(fd);
            throw error;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        auto error = SystemError("cannot flush", path);
        ::close(fd);
        throw error;
    }
    if (::close(fd) != 0) throw SystemError("cannot close", path);
}

// Makes the rename itself durable; a directory that cannot be synced is no reason to fail.
void SyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path JsonSaveManager::SaveBasePath() {
    return Platform::DataDirectory();
}

fs::path JsonSaveManager::PathOf(const std::string& fileName) {
    return SaveBasePath() / fileName;
}

void JsonSaveManager::SetBeforeReplaceHook(std::function<void(const fs::path&)> hook) {
    beforeReplaceHook() = std::move(hook);
}

bool JsonSaveManager::WriteText(const std::string& fileName, const std::string& text) {
    const fs::path path = PathOf(fileName);
    fs::path temp = path;
    temp += ".tmp";
    try {
        fs::create_directories(path.parent_path());
        WriteSynced(temp, kByteOrderMark + text);
        if (auto& hook = beforeReplaceHook()) hook(temp);
        if (::rename(temp.c_str(), path.c_str()) != 0) throw SystemError("cannot replace", path);
        SyncDirectory(path.parent_path());
        return true;
    } catch (const std::exception& e) {
        // Only our own temporary file goes; whatever stood at the target stays.
        std::error_code ec;
        if (fs::is_regular_file(temp, ec)) fs::remove(temp, ec);
        Log::Error(std::string("数据保存失败：") + e.what());
        return false;
    }
}

std::optional<JsonSaveManager::Json> JsonSaveManager::ReadJson(const std::string& fileName) {
    if (fileName.empty()) {
        Log::Error("文件名不能为空");
        return std::nullopt;
    }
    try {
        const fs::path path = PathOf(fileName);
        if (!fs::is_regular_file(path)) {
            Log::Warning("文件不存在：" + path.string());
            return std::nullopt;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) throw SystemError("cannot open", path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw SystemError("cannot read", path);
        if (text.rfind(kByteOrderMark, 0) == 0) text.erase(0, 3);
        return Json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(std::string("读取数据失败：") + e.what());
        return std::nullopt;
    }
}

bool JsonSaveManager::DeleteSaveFile(const std::string& fileName) {
    if (fileName.empty()) {
        Log::Error("文件名不能为空");
        return false;
    }
    try {
        const fs::path path = PathOf(fileName);
        if (fs::is_regular_file(path)) {
            fs::remove(path);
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
