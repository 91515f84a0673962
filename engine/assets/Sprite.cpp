#include "engine/assets/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/assets/AssetProvider.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace {

struct Cache {
    std::map<std::string, std::unique_ptr<Sprite>> sprites;
    // The picture and slicing bytes each loaded sprite was decoded from.
    std::map<std::string, std::pair<uint64_t, uint64_t>> sources;
    ~Cache() { Clear(); }
    void Clear() {
        for (auto& [n, s] : sprites)
            if (s && s->surface) SDL_FreeSurface(s->surface);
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

std::unique_ptr<Sprite> Decode(const std::string& name, std::string& error) {
    IAssetProvider& assets = Assets::Provider();
    auto bytes = assets.Read(AssetKind::Sprite, name);
    auto metaBytes = assets.Read(AssetKind::SpriteMeta, name);
    cache().sources[name] = SourceOf(bytes, metaBytes);
    if (!bytes) {
        error = "no such sprite";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) {
        error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return nullptr;
    }
    auto s = std::make_unique<Sprite>();
    s->name = name;
    s->width = rgba->w;
    s->height = rgba->h;
    s->surface = rgba;
    s->textureId = Textures::NextId();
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
    auto s = Decode(name, error);
    if (!s) {
        if (report) Log::Error("Sprite {0} cannot be loaded: {1}", name, error);
        return nullptr;
    }
    return (c.sprites[name] = std::move(s)).get();
}

}  // namespace

namespace Sprites {

const Sprite* Load(const std::string& name) { return LoadImpl(name, true); }
const Sprite* TryLoad(const std::string& name) { return LoadImpl(name, false); }

const Sprite* Register(const std::string& name, SDL_Surface* rgbaSurface, Vector4 border) {
    auto s = std::make_unique<Sprite>();
    s->name = name;
    s->width = rgbaSurface->w;
    s->height = rgbaSurface->h;
    s->surface = rgbaSurface;
    s->textureId = Textures::NextId();
    s->border = border;
    auto& slot = cache().sprites[name];
    if (slot && slot->surface) SDL_FreeSurface(slot->surface);
    slot = std::move(s);
    return slot.get();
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
        std::unique_ptr<Sprite> fresh = Decode(name, error);
        if (!fresh) {
            Log::Error("Sprite {0} cannot be loaded: {1}; the old picture stays", name, error);
            continue;
        }
        // The same object shows the new picture: images keep pointing at it. A new texture id
        // makes renderers upload it again.
        if (sprite->surface) SDL_FreeSurface(sprite->surface);
        *sprite = std::move(*fresh);
        fresh->surface = nullptr;
        ++changed;
    }
    return changed;
}

}  // namespace Sprites

namespace Textures {

TextureRef Of(const Sprite* sprite) {
    if (!sprite || !sprite->surface) return {};
    // Sprites made by hand carry no id; their address is unique while they live. The top bit
    // keeps such keys apart from counted ids.
    uint64_t id = sprite->textureId
                      ? sprite->textureId
                      : (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(sprite)) | (1ull << 63));
    return {id, sprite->surface};
}

}  // namespace Textures
