#pragma once
// A file stream over a scrambled bundle file that unscrambles the bytes as they are read. Every
// byte of a stored bundle is combined by exclusive-or with KEY; the packing tool uses the same
// byte (the build setting FOODSTALL_BUNDLE_KEY, which KEY starts from).
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/package/AssetBundle.h"

enum class FileMode { CreateNew, Create, Open, OpenOrCreate, Truncate, Append };
enum class FileAccess { Read, Write, ReadWrite };
enum class FileShare { None, Read, Write, ReadWrite };

class BundleStream : public ByteStream {
  public:
    static inline uint8_t KEY = static_cast<uint8_t>(FOODSTALL_BUNDLE_KEY);
    static constexpr std::size_t kBufferSize = 4096;

    BundleStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare share);
    // Write access for Append, read-write otherwise; reads are shared.
    BundleStream(const std::filesystem::path& path, FileMode mode);
    ~BundleStream() override;
    BundleStream(const BundleStream&) = delete;
    BundleStream& operator=(const BundleStream&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    std::size_t Read(uint8_t* buffer, std::size_t offset, std::size_t count) override;
    bool Failed() const override { return !file_ || failed_; }

  private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    char buffer_[kBufferSize];
};
