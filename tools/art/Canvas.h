/*
 * Pictures are built in two halves: shape functions return a distance closure with a bounding box,
 * and drawing functions turn that distance into pixels. fill() and mask() walk only the pixels
 * near the box, sample the distance at pixel centres and convert it to coverage. Colours stay
 * straight in Col and Paint and are premultiplied as blend() writes them, while code that reads
 * Image pixels back works with premultiplied values. Finished layers are combined with over() or
 * drawAffine(), and shadows are blurred coverage masks that must be drawn before whatever casts
 * them.
 */
#pragma once
// A small anti-aliased software rasteriser for the picture generator.
//
// Shapes are signed distance functions (negative inside, in pixels); filling one gives each pixel
// the coverage clamp(0.5 - d, 0, 1), which anti-aliases every edge by one pixel. Pictures are
// float RGBA with premultiplied alpha, so layering, blurring and resampling never darken edges.
// Everything here is deterministic: no clocks, no global random state.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace art {

constexpr float kPi = 3.14159265358979f;

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Cubic ease that is flat at both ends: 0 up to e0, 1 from e1, 0.5 halfway. Swapping the edges
// reverses the ramp, so smooth(1, 0, 0.25) eases t = 0.75. The edges must differ, because their
// difference is the divisor.
inline float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Straight (not premultiplied) colour.
struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};

// Takes 0xRRGGBB and ignores the top byte; opacity comes only from `a`. 0xFF8000 gives r = 1, g =
// 128/255, b = 0.
inline Col hex(uint32_t rgb, float a = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}
inline Col mix(Col x, Col y, float t) {
    return {lerp(x.r, y.r, t), lerp(x.g, y.g, t), lerp(x.b, y.b, t), lerp(x.a, y.a, t)};
}
inline Col alpha(Col c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// k > 0 towards white, k < 0 towards black.
inline Col shade(Col c, float k) {
    // The target keeps the colour's own alpha, so only r, g and b move. A channel of 0.4 becomes
    // 0.55 for k = 0.25 and 0.3 for k = -0.25. Keep k within -1 to 1, or mix() runs past the
    // target.
    Col t = k > 0 ? Col{1, 1, 1, c.a} : Col{0, 0, 0, c.a};
    return mix(c, t, std::fabs(k));
}

// Deterministic integer hash and the random numbers built on it (fixed seeds everywhere).
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// The casts make negative coordinates wrap in a defined way. The divisor rounds to 2^32 as a
// float, as do the largest hashes, so the result can be exactly 1.
inline float hashf(int x, int y, uint32_t seed = 0) {
    return hash32(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^ hash32(seed)) /
           4294967295.0f;
}
struct Rng {
    uint32_t s;
    // The offset keeps seed 0 away from state zero, which the shifts in next() could not leave.
    explicit Rng(uint32_t seed) : s(hash32(seed + 0x9e3779b9U)) {}
    // Every draw advances the one state word, so results depend on the order of calls: inserting a
    // draw changes all the numbers after it.
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Can return exactly 1, since the largest integers round up to 2^32 as floats. Clamp before
    // using it to pick an array index.
    float uniform() { return next() / 4294967295.0f; }
    float range(float a, float b) { return a + (b - a) * uniform(); }
};
// Smooth value noise in [0, 1].
inline float noise2(float x, float y, uint32_t seed = 0) {
    // floor, not truncation, keeps cells continuous across zero: x = -0.25 lies in cell -1 at fx =
    // 0.75. The eased fractions have zero slope at the cell borders, so neighbouring cells meet
    // without a crease.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hashf(xi, yi, seed), b = hashf(xi + 1, yi, seed);
    float c = hashf(xi, yi + 1, seed), d = hashf(xi + 1, yi + 1, seed);
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}
// Sums layers of noise, each half as strong and about twice as fine as the one before, with its
// own seed. Dividing by the summed weights (0.9375 for four octaves) keeps the result in [0, 1].
// At least one octave is needed, or this divides 0 by 0.
inline float fbm(float x, float y, uint32_t seed = 0, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise2(x, y, seed + i * 101);
        norm += amp;
        // A factor slightly off 2 stops the grid lines of successive octaves from falling on top
        // of each other.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Premultiplied float RGBA picture.
struct Image {
    int w = 0, h = 0;
    std::vector<float> px;
    Image() = default;
    // Starts fully transparent, as all four channels are zero. Widening the width first keeps the
    // product from overflowing int.
    Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}
    // Rows are stored top to bottom with four floats per pixel. There is no range check here, so
    // test with inside() or clip the loop first.
    float* at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    const float* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Source-over of a straight colour with extra coverage.
inline void blend(Image& img, int x, int y, Col c, float cover) {
    float a = c.a * cover;
    if (a <= 0) return;
    float* p = img.at(x, y);
    float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
}
// Source-over of a premultiplied pixel.
inline void blendPre(float* d, const float* s, float opacity) {
    float a = s[3] * opacity;
    if (a <= 0) return;
    float k = 1 - a;
    d[0] = s[0] * opacity + d[0] * k;
    d[1] = s[1] * opacity + d[1] * k;
    d[2] = s[2] * opacity + d[2] * k;
    d[3] = a + d[3] * k;
}

// ---- Shapes ----------------------------------------------------------------------------------

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Box grow(float k) const { return {x0 - k, y0 - k, x1 + k, y1 + k}; }
    // A default Box is the point (0, 0), not an empty box, so uniting onto one would pull in the
    // origin. Code that gathers bounds starts from an inverted box at +/-1e9 instead.
    Box unite(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Box shift(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

// The box decides which pixels get tested: one that is too small cuts the shape off, one that is
// too large only costs time. Every function that moves the edge outwards must therefore grow the
// box as well.
struct Shape {
    std::function<float(float, float)> d;  // signed distance in pixels
    Box box;                                // where d can be negative
    float operator()(float x, float y) const { return d(x, y); }
};

inline Shape circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}
// Estimates the distance by dividing the scaled radius error by its rate of change. It is zero
// exactly on the edge and exact along the axes: with rx = 10, ry = 5, a point 12 right of centre
// has k0 = 1.2 and k1 = 0.12, giving 2.
inline Shape ellipse(float cx, float cy, float rx, float ry) {
    return {[=](float x, float y) {
                float px = (x - cx) / rx, py = (y - cy) / ry;
                float k0 = std::hypot(px, py);
                float k1 = std::hypot(px / rx, py / ry);
                // At the centre k1 is zero and cannot divide; the nearest edge there is the
                // shorter radius away.
                if (k1 < 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1) / k1;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}
// Rectangle from (x, y) of size w x h with corner radius r.
inline Shape rrect(float x, float y, float w, float h, float r) {
    // hx and hy are the half sizes of the inner box whose corners are the centres of the rounding
    // arcs. The radius should not exceed half the shorter side, or they turn negative.
    float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
    return {[=](float px, float py) {
                float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
                float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                // The first term measures outside the inner box, the second inside it, and
                // subtracting r moves the edge out to full size. For a 20 x 20 square with r = 4,
                // the centre gives 0 - 6 - 4 = -10.
                return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x, y, x + w, y + h}};
}
inline Shape capsule(float ax, float ay, float bx, float by, float r) {
    return {[=](float x, float y) {
                float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
                float l2 = bax * bax + bay * bay;
                // Projects the point onto the segment and clamps it to the ends, which makes the
                // round caps. If both ends coincide, t is 0 and the shape is a circle.
                float t = l2 > 0 ? clamp01((pax * bax + pay * bay) / l2) : 0;
                return std::hypot(pax - bax * t, pay - bay * t) - r;
            },
            {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r}};
}
struct Pt {
    float x, y;
};
// Exact distance to a simple polygon.
inline Shape polygon(std::vector<Pt> v) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (auto& p : v) b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    return {[v](float x, float y) {
                size_t n = v.size();
                float dx = x - v[0].x, dy = y - v[0].y;
                float d = dx * dx + dy * dy, s = 1;
                // j trails i by one and starts at the last vertex, so the first edge handled is
                // the closing one. Squared distances are compared, leaving a single square root
                // for the end.
                for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
                    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                    float wx = x - v[i].x, wy = y - v[i].y;
                    float l2 = ex * ex + ey * ey;
                    float t = l2 > 0 ? clamp01((wx * ex + wy * ey) / l2) : 0;
                    float bx = wx - ex * t, by = wy - ey * t;
                    d = std::min(d, bx * bx + by * by);
                    // Crossing test: the sign flips for each edge crossed by a horizontal ray from
                    // the point, so an odd count means inside. Using >= at one end and < at the
                    // other counts a vertex level with the ray consistently for both its edges.
                    bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            b};
}
// Alternates outer and inner vertices, 2n in all, spaced pi/n apart: 36 degrees for n = 5. y grows
// downwards, so the default rotation puts the first tip at the top.
inline Shape star(float cx, float cy, float ro, float ri, int n, float rot = -kPi / 2) {
    std::vector<Pt> v;
    for (int i = 0; i < 2 * n; ++i) {
        float a = rot + i * kPi / n;
        float r = (i % 2) ? ri : ro;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(std::move(v));
}
// Rounds corners (and grows the shape by k).
inline Shape rounded(Shape s, float k) {
    auto d = s.d;
    return {[d, k](float x, float y) { return d(x, y) - k; }, s.box.grow(k)};
}
// Moves the edge inwards by k. The old box still covers the result as long as k is not negative.
inline Shape inset(Shape s, float k) {
    auto d = s.d;
    return {[d, k](float x, float y) { return d(x, y) + k; }, s.box};
}
inline Shape unite(Shape a, Shape b) {
    auto da = a.d, db = b.d;
    return {[da, db](float x, float y) { return std::min(da(x, y), db(x, y)); }, a.box.unite(b.box)};
}
// Union with a smooth blend of width k (a soft weld between parts).
inline Shape blendUnite(Shape a, Shape b, float k) {
    auto da = a.d, db = b.d;
    return {[da, db, k](float x, float y) {
                float p = da(x, y), q = db(x, y);
                // h goes from 0 where b is nearer by k or more to 1 where a is. Between them the
                // distance is lowered by up to k/4, which fills the joint: with p = q = 1 and k =
                // 4, h = 0.5 and the result is 0, so that point lies on the new edge. k must be
                // above zero.
                float h = clamp01(0.5f + 0.5f * (q - p) / k);
                return lerp(q, p, h) - k * h * (1 - h);
            },
            a.box.unite(b.box).grow(k)};
}
// A point must be inside a and outside b. Cutting cannot extend a, so its box still holds.
inline Shape subtract(Shape a, Shape b) {
    auto da = a.d, db = b.d;
    return {[da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.box};
}
inline Shape intersect(Shape a, Shape b) {
    auto da = a.d, db = b.d;
    // Boxes that lie well apart give an inverted box, and the loops in fill() and mask() then
    // visit nothing.
    Box bx{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
           std::min(a.box.y1, b.box.y1)};
    return {[da, db](float x, float y) { return std::max(da(x, y), db(x, y)); }, bx};
}
// The band of width w centred on the shape's edge.
inline Shape stroke(Shape s, float w) {
    auto d = s.d;
    return {[d, w](float x, float y) { return std::fabs(d(x, y)) - w / 2; }, s.box.grow(w / 2)};
}
inline Shape ring(float cx, float cy, float r, float w) { return stroke(circle(cx, cy, r), w); }
inline Shape moved(Shape s, float dx, float dy) {
    auto d = s.d;
    return {[d, dx, dy](float x, float y) { return d(x - dx, y - dy); }, s.box.shift(dx, dy)};
}
// Rotated by angle (radians) about (cx, cy).
inline Shape rotated(Shape s, float angle, float cx, float cy) {
    auto d = s.d;
    float c = std::cos(angle), sn = std::sin(angle);
    Box b = s.box;
    Box out{1e9f, 1e9f, -1e9f, -1e9f};
    for (Pt p : {Pt{b.x0, b.y0}, Pt{b.x1, b.y0}, Pt{b.x0, b.y1}, Pt{b.x1, b.y1}}) {
        float x = cx + (p.x - cx) * c - (p.y - cy) * sn, y = cy + (p.x - cx) * sn + (p.y - cy) * c;
        out = {std::min(out.x0, x), std::min(out.y0, y), std::max(out.x1, x), std::max(out.y1, y)};
    }
    return {[=](float x, float y) {
                float dx = x - cx, dy = y - cy;
                return d(cx + dx * c + dy * sn, cy - dx * sn + dy * c);
            },
            out};
}
// Scaled about (cx, cy); distances are scaled by the smaller factor, good enough for edges.
inline Shape scaled(Shape s, float sx, float sy, float cx, float cy) {
    auto d = s.d;
    float k = std::min(sx, sy);
    Box b = s.box;
    Box out{cx + (b.x0 - cx) * sx, cy + (b.y0 - cy) * sy, cx + (b.x1 - cx) * sx, cy + (b.y1 - cy) * sy};
    return {[=](float x, float y) { return d(cx + (x - cx) / sx, cy + (y - cy) / sy) * k; }, out};
}

// ---- Paints ----------------------------------------------------------------------------------

using Paint = std::function<Col(float, float)>;

inline Paint solid(Col c) {
    return [c](float, float) { return c; };
}
struct Stop {
    float t;
    Col c;
};
// Needs at least one stop, in ascending order of t; values beyond the ends take the end colours.
// Two stops at the same t make a hard colour change.
inline Col sampleStops(const std::vector<Stop>& s, float t) {
    if (t <= s.front().t) return s.front().c;
    for (size_t i = 1; i < s.size(); ++i)
        if (t <= s[i].t) {
            // The lower bound guards the division when two stops share a position.
            float u = (t - s[i - 1].t) / std::max(1e-6f, s[i].t - s[i - 1].t);
            // Blends some easing into the straight ramp to soften the bend at each stop without
            // flattening the gradient there: u = 0.25 becomes about 0.217.
            return mix(s[i - 1].c, s[i].c, smooth(0, 1, u) * 0.35f + u * 0.65f);
        }
    return s.back().c;
}
// Projects the point onto the line between the two ends, so t is 0 at the first and 1 at the
// second, and colour is constant across that line. The ends must differ, or l2 is zero.
inline Paint linear(float x0, float y0, float x1, float y1, std::vector<Stop> stops) {
    float dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    return [=](float x, float y) { return sampleStops(stops, ((x - x0) * dx + (y - y0) * dy) / l2); };
}
inline Paint vgrad(float y0, float y1, Col top, Col bottom) { return linear(0, y0, 0, y1, {{0, top}, {1, bottom}}); }
inline Paint radial(float cx, float cy, float r, std::vector<Stop> stops) {
    return [=](float x, float y) { return sampleStops(stops, std::hypot(x - cx, y - cy) / r); };
}

// ---- Drawing ---------------------------------------------------------------------------------

// Fills a shape; `opacity` scales the paint's alpha.
inline void fill(Image& img, const Shape& s, const Paint& p, float opacity = 1) {
    // Coverage reaches half a pixel beyond the zero line, so the box is widened by one pixel
    // before it is rounded outwards and clipped to the picture.
    int x0 = std::max(0, static_cast<int>(std::floor(s.box.x0 - 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(s.box.y0 - 1)));
    int x1 = std::min(img.w, static_cast<int>(std::ceil(s.box.x1 + 1)));
    int y1 = std::min(img.h, static_cast<int>(std::ceil(s.box.y1 + 1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // An edge running through the pixel centre gives 0.5, and a centre 0.25 px outside
            // gives 0.25.
            float cov = clamp01(0.5f - s.d(fx, fy));
            if (cov <= 0) continue;
            blend(img, x, y, p(fx, fy), cov * opacity);
        }
}
inline void fill(Image& img, const Shape& s, Col c, float opacity = 1) { fill(img, s, solid(c), opacity); }

// Coverage of a shape as a single-channel mask the size of the picture.
inline std::vector<float> mask(int w, int h, const Shape& s) {
    std::vector<float> m(static_cast<size_t>(w) * h, 0.0f);
    int x0 = std::max(0, static_cast<int>(std::floor(s.box.x0 - 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(s.box.y0 - 1)));
    int x1 = std::min(w, static_cast<int>(std::ceil(s.box.x1 + 1)));
    int y1 = std::min(h, static_cast<int>(std::ceil(s.box.y1 + 1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m[static_cast<size_t>(y) * w + x] = clamp01(0.5f - s.d(x + 0.5f, y + 0.5f));
    return m;
}

// Three box passes each way: close to a gaussian of the given radius (about 2 sigma).
inline void blur(std::vector<float>& m, int w, int h, float radius) {
    // Radius 20 gives r = 10, a box 21 wide; three passes have a combined sigma of about 10.5,
    // close to half the radius. The minimum of 1 means that even radius 0 blurs a little.
    int r = std::max(1, static_cast<int>(std::lround(radius / 2)));
    std::vector<float> tmp(m.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            const float* src = &m[static_cast<size_t>(y) * w];
            float* dst = &tmp[static_cast<size_t>(y) * w];
            double acc = 0;
            // The clamp only keeps the index valid; the factor then zeroes the samples outside the
            // row.
            for (int i = -r; i <= r; ++i) acc += src[std::clamp(i, 0, w - 1)] * (i >= 0 && i < w ? 1 : 0);
            for (int x = 0; x < w; ++x) {
                dst[x] = static_cast<float>(acc / (2 * r + 1));
                int add = x + r + 1, sub = x - r;
                if (add < w) acc += src[add];
                if (sub >= 0) acc -= src[sub];
            }
        }
        // The vertical half reads tmp and writes m, so each pass ends with its result back in m,
        // ready for the next.
        for (int x = 0; x < w; ++x) {
            double acc = 0;
            for (int i = 0; i <= r && i < h; ++i) acc += tmp[static_cast<size_t>(i) * w + x];
            for (int y = 0; y < h; ++y) {
                m[static_cast<size_t>(y) * w + x] = static_cast<float>(acc / (2 * r + 1));
                int add = y + r + 1, sub = y - r;
                if (add < h) acc += tmp[static_cast<size_t>(add) * w + x];
                if (sub >= 0) acc -= tmp[static_cast<size_t>(sub) * w + x];
            }
        }
    }
}

// Paints a mask (offset by dx, dy) in a colour.
inline void fillMask(Image& img, const std::vector<float>& m, int dx, int dy, const Paint& p, float opacity = 1) {
    for (int y = 0; y < img.h; ++y) {
        int sy = y - dy;
        if (sy < 0 || sy >= img.h) continue;
        for (int x = 0; x < img.w; ++x) {
            int sx = x - dx;
            if (sx < 0 || sx >= img.w) continue;
            float cov = m[static_cast<size_t>(sy) * img.w + sx];
            if (cov > 0) blend(img, x, y, p(x + 0.5f, y + 0.5f), cov * opacity);
        }
    }
}

// Soft drop shadow of a shape, drawn before the shape itself. Works on the shape's own region.
inline void shadow(Image& img, const Shape& s, float radius, float dx, float dy, Col c) {
    // Three passes of about radius / 2 spread coverage by some 1.5 times the radius; the extra 4
    // px cover rounding and the soft edge. Radius 20 reaches 30 px and gets 34.
    Box b = s.box.shift(dx, dy).grow(radius * 1.5f + 4);
    int x0 = std::max(0, static_cast<int>(std::floor(b.x0))), y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
    int x1 = std::min(img.w, static_cast<int>(std::ceil(b.x1))), y1 = std::min(img.h, static_cast<int>(std::ceil(b.y1)));
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    // The mask starts at its own (0, 0), so the shape is moved by the shadow offset minus the
    // region's corner; x0 and y0 are added back when blending.
    auto m = mask(w, h, moved(s, dx - x0, dy - y0));
    blur(m, w, h, radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float cov = m[static_cast<size_t>(y) * w + x];
            if (cov > 0) blend(img, x + x0, y + y0, c, cov);
        }
}

// Soft shadow of a whole layer (its alpha) placed at (ox, oy) in dst.
inline void layerShadow(Image& dst, const Image& layer, int ox, int oy, float radius, Col c) {
    int pad = static_cast<int>(radius * 1.5f) + 4;
    int w = layer.w + 2 * pad, h = layer.h + 2 * pad;
    std::vector<float> m(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 0; y < layer.h; ++y)
        for (int x = 0; x < layer.w; ++x) m[static_cast<size_t>(y + pad) * w + x + pad] = layer.at(x, y)[3];
    blur(m, w, h, radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tx = x + ox - pad, ty = y + oy - pad;
            float cov = m[static_cast<size_t>(y) * w + x];
            if (cov > 0 && dst.inside(tx, ty)) blend(dst, tx, ty, c, cov);
        }
}

// Source-over of a layer at an integer offset.
inline void over(Image& dst, const Image& src, int ox, int oy, float opacity = 1) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            int tx = x + ox, ty = y + oy;
            if (dst.inside(tx, ty)) blendPre(dst.at(tx, ty), src.at(x, y), opacity);
        }
}

// Multiplies every pixel's colour by a tint (alpha included).
inline void tint(Image& img, Col c) {
    for (size_t i = 0; i < img.px.size(); i += 4) {
        img.px[i] *= c.r * c.a;
        img.px[i + 1] *= c.g * c.a;
        img.px[i + 2] *= c.b * c.a;
        img.px[i + 3] *= c.a;
    }
}

inline Image flipX(const Image& src) {
    Image out(src.w, src.h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) std::copy_n(src.at(src.w - 1 - x, y), 4, out.at(x, y));
    return out;
}

// ---- Resampling ------------------------------------------------------------------------------

inline float lanczos3(float x) {
    x = std::fabs(x);
    if (x < 1e-6f) return 1;
    if (x >= 3) return 0;
    float px = kPi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Separable Lanczos-3 resize, widened for downscaling so it averages instead of aliasing.
inline Image resize(const Image& src, int nw, int nh) {
    auto pass = [](const Image& in, int outW, int outH, bool horizontal) {
        Image out(outW, outH);
        int inLen = horizontal ? in.w : in.h, outLen = horizontal ? outW : outH;
        float scale = static_cast<float>(outLen) / inLen;
        // When shrinking, the kernel is stretched over more source pixels: going from 100 to 50
        // gives scale 0.5 and a reach of 6 instead of 3. When enlarging, it keeps its normal
        // width.
        float support = 3 / std::min(scale, 1.0f);
        float kscale = std::min(scale, 1.0f);
        for (int o = 0; o < outLen; ++o) {
            // Lines up pixel centres, not corners: at scale 0.5, output 0 is centred on 1.0, the
            // border between source pixels 0 and 1.
            float centre = (o + 0.5f) / scale;
            int i0 = static_cast<int>(std::floor(centre - support)), i1 = static_cast<int>(std::ceil(centre + support));
            std::vector<std::pair<int, float>> taps;
            float sum = 0;
            for (int i = i0; i <= i1; ++i) {
                float wgt = lanczos3((i + 0.5f - centre) * kscale);
                if (wgt == 0) continue;
                // Taps beyond the border reuse the edge pixel. Dividing by the sum of weights
                // later keeps a flat colour unchanged.
                taps.push_back({std::clamp(i, 0, inLen - 1), wgt});
                sum += wgt;
            }
            int across = horizontal ? outH : outW;
            for (int k = 0; k < across; ++k) {
                float acc[4] = {0, 0, 0, 0};
                for (auto& [i, wgt] : taps) {
                    const float* p = horizontal ? in.at(i, k) : in.at(k, i);
                    for (int c = 0; c < 4; ++c) acc[c] += p[c] * wgt;
                }
                float* d = horizontal ? out.at(o, k) : out.at(k, o);
                float a = clamp01(acc[3] / sum);
                // Negative kernel lobes can overshoot next to sharp edges. Limiting colour to the
                // range 0 to alpha keeps the pixel a valid premultiplied one, so alpha has to be
                // settled first.
                for (int c = 0; c < 3; ++c) d[c] = std::clamp(acc[c] / sum, 0.0f, a);
                d[3] = a;
            }
        }
        return out;
    };
    Image h = pass(src, nw, src.h, true);
    return pass(h, nw, nh, false);
}

// 2D affine map: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Pt apply(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // Order matters: translate(1, 0).then(scale(2, 2)) sends the origin to (2, 0), while scaling
    // first sends it to (1, 0).
    Affine then(const Affine& o) const {  // first this, then o
        return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d,
                o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
    }
    // Inverts the 2x2 part first, then sends the offset back through it. A map that flattens an
    // axis, such as a scale of 0, has det = 0 and no inverse.
    Affine inverse() const {
        float det = a * d - b * c;
        Affine r{d / det, -b / det, -c / det, a / det, 0, 0};
        r.e = -(r.a * e + r.c * f);
        r.f = -(r.b * e + r.d * f);
        return r;
    }
    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(float t) { return {std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0}; }
    // Scale and rotate about a pivot.
    static Affine around(float px, float py, float sx, float sy, float t) {
        return translate(-px, -py).then(scale(sx, sy)).then(rotate(t)).then(translate(px, py));
    }
};

// The weight is 1 at 0 and 0 at distances 1 and 2, so whole-pixel moves copy the source exactly.
// Halfway between pixels the four taps weigh -0.0625, 0.5625, 0.5625 and -0.0625, which sum to 1.
inline float cubicW(float x) {  // Catmull-Rom
    x = std::fabs(x);
    if (x < 1) return 1.5f * x * x * x - 2.5f * x * x + 1;
    if (x < 2) return -0.5f * x * x * x + 2.5f * x * x - 4 * x + 2;
    return 0;
}

// Draws src into dst through the map `m` (source pixel space to destination pixel space) with
// bicubic sampling; meant for scales near 1 and above (downscale with resize first).
inline void drawAffine(Image& dst, const Image& src, const Affine& m, float opacity = 1) {
    // Walks the destination pixels and looks each one up in the source, so enlarging leaves no
    // holes. The map must be invertible.
    Affine inv = m.inverse();
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Pt p : {Pt{0, 0}, Pt{static_cast<float>(src.w), 0}, Pt{0, static_cast<float>(src.h)},
                 Pt{static_cast<float>(src.w), static_cast<float>(src.h)}}) {
        Pt q = m.apply(p);
        b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
    }
    // The casts truncate and the kernel reaches past the source's edge, so the corner bounds get a
    // margin before being clipped to dst.
    int x0 = std::max(0, static_cast<int>(b.x0) - 2), y0 = std::max(0, static_cast<int>(b.y0) - 2);
    int x1 = std::min(dst.w, static_cast<int>(b.x1) + 3), y1 = std::min(dst.h, static_cast<int>(b.y1) + 3);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Pt s = inv.apply({x + 0.5f, y + 0.5f});
            // Positions count from pixel corners; subtracting half a pixel makes whole numbers
            // fall on pixel centres, which the index and fraction below rely on.
            float sx = s.x - 0.5f, sy = s.y - 0.5f;
            int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            if (ix < -2 || iy < -2 || ix > src.w + 1 || iy > src.h + 1) continue;
            float fx = sx - ix, fy = sy - iy;
            float acc[4] = {0, 0, 0, 0};
            for (int j = -1; j <= 2; ++j) {
                int yy = iy + j;
                // Samples outside the source count as transparent, and the weights are not
                // renormalised, so the layer's border fades out softly. resize() repeats the edge
                // pixel instead.
                if (yy < 0 || yy >= src.h) continue;
                float wy = cubicW(j - fy);
                for (int i = -1; i <= 2; ++i) {
                    int xx = ix + i;
                    if (xx < 0 || xx >= src.w) continue;
                    float wgt = wy * cubicW(i - fx);
                    const float* p = src.at(xx, yy);
                    for (int c = 0; c < 4; ++c) acc[c] += p[c] * wgt;
                }
            }
            float a = clamp01(acc[3]);
            if (a <= 0) continue;
            float px[4] = {std::clamp(acc[0], 0.0f, a), std::clamp(acc[1], 0.0f, a), std::clamp(acc[2], 0.0f, a), a};
            blendPre(dst.at(x, y), px, opacity);
        }
}

// Bounding box of the pixels whose alpha exceeds a threshold (x0, y0, x1, y1 exclusive).
inline Box opaqueBounds(const Image& img, float threshold = 0.02f) {
    // Starts inverted so that the first matching pixel sets all four sides. A single pixel at (3,
    // 4) gives (3, 4, 4, 5); if none matches, x1 stays at or below x0 and a zero box is returned.
    int x0 = img.w, y0 = img.h, x1 = 0, y1 = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y)[3] > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) return {0, 0, 0, 0};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
}

// The window may extend past the source, even with negative x0 or y0; the part outside stays
// transparent, so this can also add a margin.
inline Image crop(const Image& src, int x0, int y0, int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (src.inside(x + x0, y + y0)) std::copy_n(src.at(x + x0, y + y0), 4, out.at(x, y));
    return out;
}

// Average straight colour of the fairly opaque pixels.
inline Col averageColour(const Image& img) {
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const float* p = img.at(x, y);
            // Skips soft edges and see-through areas. The rest are divided by their alpha to
            // recover the straight colour, and each counts equally.
            if (p[3] < 0.9f) continue;
            r += p[0] / p[3];
            g += p[1] / p[3];
            b += p[2] / p[3];
            n += 1;
        }
    // With no pixel opaque enough there is nothing to average, so mid grey stands in and the
    // division by zero is avoided.
    if (n == 0) return {0.5f, 0.5f, 0.5f, 1};
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1};
}

}  // namespace art
