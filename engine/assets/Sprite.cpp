#include "engine/assets/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define FOODSTALL_NO_THREADS 1
#endif

struct Sprite::Pixels {
    enum class Stage { Encoded, Queued, Decoding, Done };
    std::vector<uint8_t> file;  // the picture's file, until it is decoded
    SDL_Surface* surface = nullptr;
    Stage stage = Stage::Encoded;
    std::string error;  // why it could not be decoded
    bool reported = false;
    std::atomic<bool> done{false};
};

Sprite::Sprite() : state(std::make_unique<Pixels>()) {}

Sprite::~Sprite() {
    if (state && state->surface) SDL_FreeSurface(state->surface);
}

namespace {

SDL_Surface* DecodeFile(const std::vector<uint8_t>& file, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    // The renderers' own format: textures are then made without swapping channels.
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!pixels) error = SDL_GetError();
    return pixels;
}

// The size from a PNG file's header, so that the pixels can wait until they are drawn.
bool PngSize(const std::vector<uint8_t>& f, int& w, int& h) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (f.size() < 33 || !std::equal(kSignature, kSignature + 8, f.begin()) ||
        !std::equal(f.begin() + 12, f.begin() + 16, "IHDR"))
        return false;
    auto be = [&](std::size_t at) {
        return int(uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3]);
    };
    w = be(16);
    h = be(20);
    return w > 0 && h > 0 && w <= 1 << 15 && h <= 1 << 15;
}

// Decodes pictures on worker threads, oldest first. Every stage change happens under `m`.
struct Decoder {
    std::mutex m;
    std::condition_variable work, finished;
    std::deque<Sprite::Pixels*> queue;
    std::vector<std::thread> threads;
    bool stopping = false;
    bool ahead = false;

    ~Decoder() { Stop(); }

    void Stop() {
        {
            std::lock_guard lock(m);
            stopping = true;
            for (Sprite::Pixels* p : queue) p->stage = Sprite::Pixels::Stage::Encoded;
            queue.clear();
        }
        work.notify_all();
        for (auto& t : threads) t.join();
        threads.clear();
        stopping = false;
    }

    void Start() {
#ifndef FOODSTALL_NO_THREADS
        if (!threads.empty()) return;
        IMG_Init(IMG_INIT_PNG);  // once, here: its bookkeeping is not for several threads at once
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
        for (unsigned i = 0; i < n; ++i) threads.emplace_back([this] { Run(); });
#endif
    }

    // Under the lock.
    void Queue(Sprite::Pixels& p) {
        if (threads.empty() || p.stage != Sprite::Pixels::Stage::Encoded) return;
        p.stage = Sprite::Pixels::Stage::Queued;
        queue.push_back(&p);
        work.notify_one();
    }

    void Finish(Sprite::Pixels& p, SDL_Surface* surface, std::string error) {
        p.surface = surface;
        p.error = std::move(error);
        std::vector<uint8_t>().swap(p.file);
        p.stage = Sprite::Pixels::Stage::Done;
        p.done.store(true, std::memory_order_release);
        finished.notify_all();
    }

    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            work.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            Sprite::Pixels* p = queue.front();
            queue.pop_front();
            p->stage = Sprite::Pixels::Stage::Decoding;
            lock.unlock();
            std::string error;
            SDL_Surface* s = DecodeFile(p->file, error);
            lock.lock();
            Finish(*p, s, std::move(error));
        }
    }

    // The main thread needs the pixels now: it takes them from a worker, or decodes them itself.
    void Need(Sprite::Pixels& p) {
        std::unique_lock lock(m);
        using Stage = Sprite::Pixels::Stage;
        if (p.stage == Stage::Decoding) {
            finished.wait(lock, [&] { return p.stage == Stage::Done; });
            return;
        }
        if (p.stage == Stage::Done) return;
        if (p.stage == Stage::Queued) queue.erase(std::find(queue.begin(), queue.end(), &p));
        p.stage = Stage::Decoding;
        lock.unlock();
        std::string error;
        SDL_Surface* s = DecodeFile(p.file, error);
        lock.lock();
        Finish(p, s, std::move(error));
    }

    // Before a sprite is freed: no worker may hold it.
    void Forget(Sprite::Pixels& p) {
        std::unique_lock lock(m);
        using Stage = Sprite::Pixels::Stage;
        if (p.stage == Stage::Queued) {
            queue.erase(std::find(queue.begin(), queue.end(), &p));
            p.stage = Stage::Encoded;
        }
        finished.wait(lock, [&] { return p.stage != Stage::Decoding; });
    }
};

struct Cache {
    std::map<std::string, std::unique_ptr<Sprite>> sprites;
    // The picture and slicing bytes each loaded sprite was read from.
    std::map<std::string, std::pair<uint64_t, uint64_t>> sources;
    Decoder decoder;
    ~Cache() {
        decoder.Stop();
        sprites.clear();
    }
    void Clear() {
        for (auto& [n, s] : sprites) decoder.Forget(*s->state);
        sprites.clear();
        sources.clear();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

std::pair<uint64_t, uint64_t> SourceOf(const std::optional<std::vector<uint8_t>>& picture,
                                       const std::optional<std::vector<uint8_t>>& meta) {
    return {Assets::Fingerprint(picture), Assets::Fingerprint(meta)};
}

std::unique_ptr<Sprite> Read(const std::string& name, std::string& error) {
    IAssetProvider& assets = Assets::Provider();
    auto bytes = assets.Read(AssetKind::Sprite, name);
    auto metaBytes = assets.Read(AssetKind::SpriteMeta, name);
    cache().sources[name] = SourceOf(bytes, metaBytes);
    if (!bytes) {
        error = "no such sprite";
        return nullptr;
    }
    auto s = std::make_unique<Sprite>();
    s->name = name;
    s->textureId = Textures::NextId();
    if (PngSize(*bytes, s->width, s->height)) {
        s->state->file = std::move(*bytes);
    } else {
        // Not a PNG: decoded now, which also tells whether it is a picture at all.
        SDL_Surface* pixels = DecodeFile(*bytes, error);
        if (!pixels) return nullptr;
        s->width = pixels->w;
        s->height = pixels->h;
        cache().decoder.Finish(*s->state, pixels, {});
    }
    // Optional slicing data lives in "<name>.meta" beside the picture.
    if (metaBytes) {
        auto meta = nlohmann::json::parse(metaBytes->begin(), metaBytes->end(), nullptr, false);
        if (meta.is_discarded()) {
            Log::Warning("Sprite {0}: unreadable .meta file, ignored", name);
        } else {
            const nlohmann::json b = meta.is_object() ? meta.value("border", nlohmann::json()) : nlohmann::json();
            if (b.is_array() && b.size() == 4 && std::all_of(b.begin(), b.end(), [](auto& v) { return v.is_number(); })) {
                s->border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
            }
            if (meta.is_object() && meta.contains("ppu") && meta["ppu"].is_number()) s->pixelsPerUnit = meta["ppu"].get<float>();
        }
    }
    return s;
}

const Sprite* LoadImpl(const std::string& name, bool report) {
    auto& c = cache();
    auto it = c.sprites.find(name);
    if (it != c.sprites.end()) return it->second.get();
    std::string error;
    auto s = Read(name, error);
    if (!s) {
        if (report) Log::Error("Sprite {0} cannot be loaded: {1}", name, error);
        return nullptr;
    }
    Sprite* loaded = (c.sprites[name] = std::move(s)).get();
    std::lock_guard lock(c.decoder.m);
    if (c.decoder.ahead) c.decoder.Queue(*loaded->state);
    return loaded;
}

}  // namespace

SDL_Surface* Sprite::pixels() const {
    Pixels& p = *state;
    if (!p.done.load(std::memory_order_acquire)) cache().decoder.Need(p);
    if (!p.surface && !p.reported) {
        p.reported = true;
        Log::Error("Sprite {0} cannot be loaded: {1}", name, p.error);
    }
    return p.surface;
}

bool Sprite::decoded() const {
    return state->done.load(std::memory_order_acquire);
}

namespace Sprites {

const Sprite* Load(const std::string& name) { return LoadImpl(name, true); }
const Sprite* TryLoad(const std::string& name) { return LoadImpl(name, false); }

const Sprite* Register(const std::string& name, SDL_Surface* rgbaSurface, Vector4 border) {
    auto s = std::make_unique<Sprite>();
    s->name = name;
    s->width = rgbaSurface->w;
    s->height = rgbaSurface->h;
    s->textureId = Textures::NextId();
    s->border = border;
    Cache& c = cache();
    c.decoder.Finish(*s->state, rgbaSurface, {});
    auto& slot = c.sprites[name];
    if (slot) c.decoder.Forget(*slot->state);
    slot = std::move(s);
    return slot.get();
}

void DecodeAhead(bool on) {
    Cache& c = cache();
    if (on) c.decoder.Start();
    std::lock_guard lock(c.decoder.m);
    c.decoder.ahead = on;
    if (on)
        for (auto& [n, s] : c.sprites) c.decoder.Queue(*s->state);
}

void ClearCache() { cache().Clear(); }

int RefreshChanged() {
    Cache& c = cache();
    IAssetProvider& assets = Assets::Provider();
    int changed = 0;
    for (auto& [name, sprite] : c.sprites) {
        auto source = c.sources.find(name);
        if (!sprite || source == c.sources.end()) continue;  // made in memory
        auto picture = assets.Read(AssetKind::Sprite, name);
        // Gone from the source: the picture stays as it is (nothing new to show).
        if (!picture || SourceOf(picture, assets.Read(AssetKind::SpriteMeta, name)) == source->second) continue;
        std::string error;
        std::unique_ptr<Sprite> fresh = Read(name, error);
        // Decoded now: a broken new picture leaves the old one in place.
        if (fresh) c.decoder.Need(*fresh->state);
        if (!fresh || !fresh->state->surface) {
            Log::Error("Sprite {0} cannot be loaded: {1}; the old picture stays", name,
                       fresh ? fresh->state->error : error);
            continue;
        }
        // The same object shows the new picture: images keep pointing at it. A new texture id
        // makes renderers upload it again.
        c.decoder.Forget(*sprite->state);
        sprite->width = fresh->width;
        sprite->height = fresh->height;
        sprite->border = fresh->border;
        sprite->pixelsPerUnit = fresh->pixelsPerUnit;
        sprite->textureId = fresh->textureId;
        std::swap(sprite->state, fresh->state);  // the old pixels go with `fresh`
        std::lock_guard lock(c.decoder.m);
        if (c.decoder.ahead) c.decoder.Queue(*sprite->state);
        ++changed;
    }
    return changed;
}

}  // namespace Sprites

namespace Textures {

TextureRef Of(const Sprite* sprite) {
    SDL_Surface* pixels = sprite ? sprite->pixels() : nullptr;
    if (!pixels) return {};
    // Sprites made by hand carry no id; their address is unique while they live. The top bit
    // keeps such keys apart from counted ids.
    uint64_t id = sprite->textureId
                      ? sprite->textureId
                      : (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(sprite)) | (1ull << 63));
    return {id, pixels};
}

}  // namespace Textures
