// The busiest frame of play drawn offscreen at 450 x 800: the frame of a full board's settlement
// with the most rectangles. Its rectangles can be written out (pictures as PNG files and one line
// per rectangle), so that bench_raw_draw_quads draws exactly the same list with plain SDL2.
//
//   bench_busiest_frame --dump DIR [FRAMES]   plays two settlements, finds the busiest frame, plays
//                                             again to it and writes it to DIR; then times that
//                                             frame built and drawn, and drawn only (median ms)
//   bench_busiest_frame --draw DIR [FRAMES]   times the engine's renderer drawing the rectangles
//                                             written to DIR (median ms per frame)
//
// Format of DIR/frame.txt: "frame W H" and the clear colour, then "texture N FILE" lines and, in
// drawing order, "quad N clipX clipY clipW clipH srcX srcY srcW srcH dstX dstY dstW dstH r g b a"
// lines (pixels of the texture and of the target) and "fill clipX clipY clipW clipH dstX dstY
// dstW dstH r g b a" lines for rectangles of one colour.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SettlementRun.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/UIRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

int Quads(const DrawList& list) {
    int n = 0;
    for (const DrawCommand& c : list.commands) n += c.indexCount / 6;
    return n;
}

// Draws the list `frames` times; the per-frame times go to `times`.
void DrawLoop(SdlRenderer& backend, UIRenderer* ui, const DrawList& list, int frames, std::vector<double>& times) {
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        if (ui)
            ui->Render(backend);
        else
            backend.Draw(list);
        SDL_RenderFlush(backend.sdl());
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
}

// The measured frames, named for instruction counts (valgrind --tool=callgrind
// --toggle-collect='*DrawFrames*'); the frames before them, which make the kept pictures, are not.
__attribute__((noinline)) void DrawFrames(SdlRenderer& backend, UIRenderer* ui, const DrawList& list, int frames,
                                          std::vector<double>& times) {
    DrawLoop(backend, ui, list, frames, times);
}
__attribute__((noinline)) void WarmUp(SdlRenderer& backend, UIRenderer* ui, const DrawList& list) {
    std::vector<double> times;
    DrawLoop(backend, ui, list, 10, times);
}

double Median(std::vector<double> v) {
    return bench::Summarise(std::move(v)).median;
}

struct Written {
    int quads = 0, textures = 0, other = 0;
};

// One line per rectangle; triangles that form none are counted, not written.
Written WriteFrame(const DrawList& list, const std::string& dir) {
    Written w;
    std::ofstream out(dir + "/frame.txt");
    out << "frame " << list.width << " " << list.height << " " << int(list.clearColor.r) << " "
        << int(list.clearColor.g) << " " << int(list.clearColor.b) << " " << int(list.clearColor.a) << "\n";
    std::map<uint64_t, int> index;
    for (const DrawCommand& c : list.commands) {
        auto [it, fresh] = c.texture ? index.emplace(c.texture.id, int(index.size())) : std::pair{index.end(), false};
        if (fresh) {
            char file[32];
            std::snprintf(file, sizeof file, "t%d.png", it->second);
            IMG_SavePNG(c.texture.pixels, (dir + "/").append(file).c_str());
            out << "texture " << it->second << " " << file << "\n";
        }
        const int tw = c.texture ? c.texture.pixels->w : 1, th = c.texture ? c.texture.pixels->h : 1;
        for (int k = 0; k + 6 <= c.indexCount; k += 6) {
            const int* idx = list.indices.data() + c.firstIndex + k;
            const DrawVertex* v = list.vertices.data() + c.firstVertex;
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (int i = 0; i < 6; ++i) {
                const DrawVertex& p = v[idx[i]];
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            int corners = 0;
            for (int i = 0; i < 6; ++i) {
                const DrawVertex& p = v[idx[i]];
                if (p.x == x0 && p.y == y0) u0 = p.u, v0 = p.v, corners |= 1;
                if (p.x == x1 && p.y == y1) u1 = p.u, v1 = p.v, corners |= 2;
            }
            const Color32 col = v[idx[0]].color;
            if (corners != 3 || (c.texture && (u1 <= u0 || v1 <= v0))) {
                w.other += 2;
                continue;
            }
            if (!c.texture) {
                out << "fill " << c.clip.x << " " << c.clip.y << " " << c.clip.w << " " << c.clip.h << " " << int(x0)
                    << " " << int(y0) << " " << int(x1 - x0) << " " << int(y1 - y0) << " " << int(col.r) << " "
                    << int(col.g) << " " << int(col.b) << " " << int(col.a) << "\n";
                ++w.quads;
                continue;
            }
            // Texels truncated, as SDL does when it copies such a rectangle.
            int sx = int(u0 * tw), sy = int(v0 * th), ex = int(u1 * tw), ey = int(v1 * th);
            out << "quad " << it->second << " " << c.clip.x << " " << c.clip.y << " " << c.clip.w << " " << c.clip.h
                << " " << sx << " " << sy << " " << ex - sx << " " << ey - sy << " " << int(x0) << " " << int(y0)
                << " " << int(x1 - x0) << " " << int(y1 - y0) << " " << int(col.r) << " " << int(col.g) << " "
                << int(col.b) << " " << int(col.a) << "\n";
            ++w.quads;
        }
    }
    w.textures = int(index.size());
    return w;
}

// The frames of the settlements' last steps, counted in rectangles.
std::vector<int> CountFrames(int days) {
    bench::Session session;
    UIRenderer ui;
    std::vector<int> counts;
    bench::PlaySettlements(session.engine, days, [&] {
        session.engine.Step(bench::kDt);
        ui.Build(ui.list());
        counts.push_back(Quads(ui.list()));
        return true;
    });
    return counts;
}

int Dump(const std::string& dir, int frames) {
    constexpr int kDays = 2;
    std::vector<int> counts = CountFrames(kDays);
    GameArch()->Deinit();
    if (counts.empty()) return 1;
    const std::size_t busiest = std::max_element(counts.begin(), counts.end()) - counts.begin();

    bench::Session session;
    OffscreenTarget target(450, 800);
    SdlRenderer backend(target.renderer());
    UIRenderer ui;
    std::size_t frame = 0;
    bench::PlaySettlements(session.engine, kDays, [&] {
        session.engine.Step(bench::kDt);
        ui.Render(backend);  // drawn as in a running game, so that what is kept is kept
        return frame++ < busiest;
    });
    Written w = WriteFrame(ui.list(), dir);
    target.SavePng(dir + "/frame.png");

    std::vector<double> live, drawOnly;
    WarmUp(backend, &ui, ui.list());
    DrawFrames(backend, &ui, ui.list(), frames, live);
    DrawList copy = ui.list();
    DrawFrames(backend, nullptr, copy, frames, drawOnly);
    std::printf("busiest frame %zu of %zu: %d rectangles, %d textures, %d other triangles\n", busiest, counts.size(),
                w.quads, w.textures, w.other);
    std::printf("frame built and drawn  median %.4f ms\n", Median(live));
    std::printf("frame drawn            median %.4f ms\n", Median(drawOnly));
    GameArch()->Deinit();
    return 0;
}

// The written rectangles as the UI renderer lays them out, pictures decoded as sprites are.
int Draw(const std::string& dir, int frames) {
    std::ifstream in(dir + "/frame.txt");
    if (!in) {
        std::fprintf(stderr, "no %s/frame.txt\n", dir.c_str());
        return 1;
    }
    DrawList list;
    std::vector<SDL_Surface*> pictures;
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s >> word;
        if (word == "frame") {
            int r, g, b, a;
            s >> list.width >> list.height >> r >> g >> b >> a;
            list.clearColor = {Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
        } else if (word == "texture") {
            int n;
            std::string file;
            s >> n >> file;
            SDL_Surface* loaded = IMG_Load((dir + "/" + file).c_str());
            pictures.resize(std::max<std::size_t>(pictures.size(), n + 1));
            pictures[n] = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            SDL_FreeSurface(loaded);
        } else if (word == "fill") {
            int cx, cy, cw, ch, dx, dy, dw, dh, r, g, b, a;
            s >> cx >> cy >> cw >> ch >> dx >> dy >> dw >> dh >> r >> g >> b >> a;
            Color32 c{Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
            const DrawVertex v[4] = {{float(dx), float(dy + dh), c, 0, 0},
                                     {float(dx), float(dy), c, 0, 0},
                                     {float(dx + dw), float(dy), c, 0, 0},
                                     {float(dx + dw), float(dy + dh), c, 0, 0}};
            const int idx[6] = {1, 2, 3, 3, 0, 1};
            int base = list.AddVertices(v, 4);
            list.AddTriangles({}, {cx, cy, cw, ch}, base, idx, 6);
        } else if (word == "quad") {
            int t, cx, cy, cw, ch, sx, sy, sw, sh, dx, dy, dw, dh, r, g, b, a;
            s >> t >> cx >> cy >> cw >> ch >> sx >> sy >> sw >> sh >> dx >> dy >> dw >> dh >> r >> g >> b >> a;
            SDL_Surface* p = t < int(pictures.size()) ? pictures[t] : nullptr;
            if (!p) continue;
            TextureRef ref{uint64_t(t + 1), p};
            Color32 c{Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
            // A little inside each texel, so that truncation finds it again.
            float u0 = (sx + 1e-3f) / p->w, u1 = (sx + sw + 1e-3f) / p->w;
            float v0 = (sy + 1e-3f) / p->h, v1 = (sy + sh + 1e-3f) / p->h;
            const DrawVertex v[4] = {{float(dx), float(dy + dh), c, u0, v1},
                                     {float(dx), float(dy), c, u0, v0},
                                     {float(dx + dw), float(dy), c, u1, v0},
                                     {float(dx + dw), float(dy + dh), c, u1, v1}};
            const int idx[6] = {1, 2, 3, 3, 0, 1};
            int base = list.AddVertices(v, 4);
            list.AddTriangles(ref, {cx, cy, cw, ch}, base, idx, 6);
        }
    }
    OffscreenTarget target(list.width, list.height);
    SdlRenderer backend(target.renderer());
    std::vector<double> times;
    WarmUp(backend, nullptr, list);
    DrawFrames(backend, nullptr, list, frames, times);
    std::printf("drawn by the engine's renderer  median %.4f ms  (%d rectangles)\n", Median(times), Quads(list));
    if (const char* png = std::getenv("BENCH_PNG")) target.SavePng(png);
    for (SDL_Surface* p : pictures) SDL_FreeSurface(p);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "--dump") != 0 && std::strcmp(argv[1], "--draw") != 0)) {
        std::fprintf(stderr, "usage: bench_busiest_frame --dump DIR [FRAMES] | --draw DIR [FRAMES]\n");
        return 2;
    }
    int frames = argc > 3 ? std::atoi(argv[3]) : 300;
    if (std::strcmp(argv[1], "--draw") == 0) return Draw(argv[2], frames);
    bench::SetUpProcess();
    return Dump(argv[2], frames);
}
