// The yardstick for drawing a frame: a plain SDL2 program that draws a list of rectangles written by
// bench_busiest_frame with SDL's software renderer into a 32-bit offscreen picture, and nothing
// else (no engine, no UI tree).
//
//   bench_raw_draw_quads DIR naive [FRAMES]       each rectangle copied from its whole picture as
//                                                 loaded, SDL scaling it (bilinear) on every frame
//   bench_raw_draw_quads DIR prescaled [FRAMES]   each rectangle's picture scaled once to its size
//                                                 on screen, in the target's pixel format, and
//                                                 copied pixel for pixel on every frame
//
// Both copy opaque pictures at full alpha without blending and fill rectangles of one colour.
// Prints the median time of a frame.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr Uint32 kTarget = SDL_PIXELFORMAT_ARGB8888;

// One rectangle of the recorded frame. clip and dst are in target pixels, src in pixels of the
// picture; r, g, b and a are the fill colour, or the tint and alpha of a picture. opaque describes
// own and is not read while own is null.
struct Quad {
    int texture;  // -1: a rectangle of one colour
    SDL_Rect clip, src, dst;
    Uint8 r, g, b, a;
    SDL_Texture* own = nullptr;  // prescaled
    bool opaque = false;
};

// True if copying without blending gives the same result at full alpha. A format without an alpha
// mask passes at once; one that has alpha but not 4 bytes per pixel is answered with false without
// reading its pixels, which costs a blend but never a wrong picture.
bool Opaque(SDL_Surface* s) {
    if (s->format->BytesPerPixel != 4 || !s->format->Amask) return s->format->Amask == 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // pitch is the row length in bytes and may include padding, so the row is found in
            // bytes first and then indexed in whole pixels.
            Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
            if ((p & s->format->Amask) != s->format->Amask) return false;
        }
    return true;
}

void DrawLoop(SDL_Renderer* r, std::vector<Quad>& quads, const std::vector<SDL_Texture*>& textures,
              const std::vector<bool>& opaque, SDL_Color clear, int frames, std::vector<double>& times) {
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        // The clip of the previous frame's last rectangle is still set here; dropping it starts
        // every frame from the same state.
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(r);
        // The order of the list is the order of drawing: later rectangles cover earlier ones, so
        // it must not be sorted, for instance by texture.
        for (Quad& q : quads) {
            if (q.texture < 0) {
                SDL_RenderSetClipRect(r, &q.clip);
                // At alpha 255 blending would give the plain colour anyway, so the cheaper
                // overwrite is used.
                SDL_SetRenderDrawBlendMode(r, q.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, q.r, q.g, q.b, q.a);
                SDL_RenderFillRect(r, &q.dst);
                continue;
            }
            SDL_Texture* t = q.own ? q.own : textures[q.texture];
            // Both conditions are needed: an opaque picture drawn at alpha 128 still has to blend
            // with what lies below it.
            bool copy = (q.own ? q.opaque : opaque[q.texture]) && q.a == 255;
            SDL_RenderSetClipRect(r, &q.clip);
            SDL_SetTextureBlendMode(t, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            // Blend mode, tint and alpha stay on the texture, and several rectangles may share
            // one, so they are set again for each rectangle.
            SDL_SetTextureColorMod(t, q.r, q.g, q.b);
            SDL_SetTextureAlphaMod(t, q.a);
            // own already holds just the src part at the size of dst, so all of it is copied; the
            // shared picture needs src to cut out its part and is scaled to dst.
            SDL_RenderCopy(r, t, q.own ? nullptr : &q.src, &q.dst);
        }
        // SDL queues drawing commands. Without the flush the clock would stop before the pixels
        // are written.
        SDL_RenderFlush(r);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
}

// The measured frames, named for instruction counts (valgrind --tool=callgrind
// --toggle-collect='*DrawFrames*'); the frames before them are not.
__attribute__((noinline)) void DrawFrames(SDL_Renderer* r, std::vector<Quad>& quads,
                                          const std::vector<SDL_Texture*>& textures,
                                          const std::vector<bool>& opaque, SDL_Color clear, int frames,
                                          std::vector<double>& times) {
    DrawLoop(r, quads, textures, opaque, clear, frames, times);
}
__attribute__((noinline)) void WarmUp(SDL_Renderer* r, std::vector<Quad>& quads,
                                      const std::vector<SDL_Texture*>& textures, const std::vector<bool>& opaque,
                                      SDL_Color clear) {
    // These times are dropped, so the first ten frames do not enter the median.
    std::vector<double> times;
    DrawLoop(r, quads, textures, opaque, clear, 10, times);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[2], "naive") != 0 && std::strcmp(argv[2], "prescaled") != 0)) {
        std::fprintf(stderr, "usage: bench_raw_draw_quads DIR naive|prescaled [FRAMES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool prescaled = std::strcmp(argv[2], "prescaled") == 0;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 300;

    std::ifstream in(dir + "/frame.txt");
    if (!in) {
        std::fprintf(stderr, "no %s/frame.txt\n", dir.c_str());
        return 1;
    }
    int width = 0, height = 0;
    SDL_Color clear{0, 0, 0, 255};
    std::vector<SDL_Surface*> pictures;
    std::vector<Quad> quads;
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s >> word;
        if (word == "frame") {
            int r, g, b, a;
            s >> width >> height >> r >> g >> b >> a;
            clear = {Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
        } else if (word == "texture") {
            int n;
            std::string file;
            s >> n >> file;
            // Grows the list to hold index n and never shrinks it, so textures may be listed in
            // any order. With 2 entries and n = 5 it becomes 6 long, and entries 2 to 4 stay null
            // until their own lines are read.
            pictures.resize(std::max<std::size_t>(pictures.size(), n + 1));
            // A picture that cannot be loaded leaves null here, and the quad lines that use it are
            // then left out.
            pictures[n] = IMG_Load((dir + "/" + file).c_str());
        } else if (word == "fill") {
            Quad q{};
            int r, g, b, a;
            s >> q.clip.x >> q.clip.y >> q.clip.w >> q.clip.h >> q.dst.x >> q.dst.y >> q.dst.w >> q.dst.h >> r >> g >>
                b >> a;
            // Marks a plain fill for DrawLoop and for the prescaling below, which both test for a
            // negative index before touching a picture.
            q.texture = -1;
            q.r = Uint8(r), q.g = Uint8(g), q.b = Uint8(b), q.a = Uint8(a);
            quads.push_back(q);
        } else if (word == "quad") {
            Quad q{};
            int r, g, b, a;
            s >> q.texture >> q.clip.x >> q.clip.y >> q.clip.w >> q.clip.h >> q.src.x >> q.src.y >> q.src.w >>
                q.src.h >> q.dst.x >> q.dst.y >> q.dst.w >> q.dst.h >> r >> g >> b >> a;
            q.r = Uint8(r), q.g = Uint8(g), q.b = Uint8(b), q.a = Uint8(a);
            // Only rectangles whose picture is already loaded are kept, so a texture line has to
            // come before the quad lines that use it. This check is what lets the later code index
            // pictures and textures without testing again.
            if (q.texture >= 0 && q.texture < int(pictures.size()) && pictures[q.texture]) quads.push_back(q);
        }
    }

    // The renderer draws straight into this surface, so the finished frame can be saved from it at
    // the end.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTarget);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    // textures and opaque keep the indexes of pictures, gaps included, so q.texture fits all
    // three.
    std::vector<SDL_Texture*> textures(pictures.size(), nullptr);
    std::vector<bool> opaque(pictures.size(), false);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i]) continue;
        textures[i] = SDL_CreateTextureFromSurface(r, pictures[i]);  // in the picture's own format
        // Matters for the naive run, where SDL scales on every frame; prescaled copies have the
        // size of dst.
        SDL_SetTextureScaleMode(textures[i], SDL_ScaleModeLinear);
        opaque[i] = Opaque(pictures[i]);
    }
    if (prescaled) {
        for (Quad& q : quads) {
            if (q.texture < 0) continue;
            // SDL_SoftStretchLinear wants both surfaces in the same 32-bit format, so the picture
            // is converted before it is scaled.
            SDL_Surface* whole = SDL_ConvertSurfaceFormat(pictures[q.texture], kTarget, 0);
            SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, q.dst.w, q.dst.h, 32, kTarget);
            SDL_SoftStretchLinear(whole, &q.src, own, nullptr);
            // Judged anew on the scaled part: a picture with clear corners may be cut to its solid
            // middle, and that piece can be copied without blending.
            q.opaque = Opaque(own);
            q.own = SDL_CreateTextureFromSurface(r, own);
            // The texture has its own copy of the pixels, so both surfaces can go.
            SDL_FreeSurface(own);
            SDL_FreeSurface(whole);
        }
    }
    std::vector<double> times;
    WarmUp(r, quads, textures, opaque, clear);
    DrawFrames(r, quads, textures, opaque, clear, frames, times);
    // The median is the element at half the length of the sorted times: index 150 of 300 frames,
    // the upper of the two middle ones.
    std::sort(times.begin(), times.end());
    std::printf("drawn by plain SDL2 (%s)  median %.4f ms  (%zu rectangles)\n", prescaled ? "prescaled" : "naive",
                times[times.size() / 2], quads.size());
    // Saves the last frame drawn, after all timing is done.
    if (const char* png = std::getenv("BENCH_PNG")) IMG_SavePNG(surface, png);
    return 0;
}
