#include "icon_artwork.hpp"

#include <algorithm>
#include <cmath>

namespace quorvanell::icons {
namespace {

struct Point {
    double x, y;
};

struct Colour {
    double r, g, b;
};

// The picture in unit coordinates (0..1, y down). Signed distances: negative inside.
constexpr Point tile_centre = {0.5, 0.5};
constexpr double tile_half_side = 0.44;
constexpr double tile_corner_radius = 0.2;
constexpr Colour tile_top_left = {34, 182, 168};
constexpr Colour tile_bottom_right = {52, 74, 188};

constexpr Point ring_centre = {0.5, 0.48};
constexpr double ring_outer_radius = 0.27;
constexpr double ring_inner_radius = 0.15;
constexpr Point tail_from = {0.545, 0.525};
constexpr Point tail_to = {0.745, 0.725};
constexpr double tail_half_width = 0.058;
// A channel of tile colour around the tail where it crosses the ring, so the tail reads as a
// tenon set into the ring rather than a smudge at small sizes.
constexpr double tail_clearance = 0.03;
constexpr Colour glyph = {248, 250, 252};

// Samples per pixel side; enough for smooth edges at every size.
constexpr int samples_per_side = 16;

double rounded_square(Point p) {
    const double inner = tile_half_side - tile_corner_radius;
    const double qx = std::abs(p.x - tile_centre.x) - inner, qy = std::abs(p.y - tile_centre.y) - inner;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - tile_corner_radius;
}

double ring(Point p) {
    const double r = std::hypot(p.x - ring_centre.x, p.y - ring_centre.y);
    return std::max(r - ring_outer_radius, ring_inner_radius - r);
}

// A bar with square ends from `tail_from` to `tail_to`.
double tail(Point p) {
    const double dx = tail_to.x - tail_from.x, dy = tail_to.y - tail_from.y;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const double px = p.x - (tail_from.x + tail_to.x) / 2, py = p.y - (tail_from.y + tail_to.y) / 2;
    const double along = std::abs(px * ux + py * uy) - length / 2;
    const double across = std::abs(px * -uy + py * ux) - tail_half_width;
    return std::max(along, across);
}

Colour tile_colour(Point p) {
    const double t = std::clamp((p.x + p.y - 0.12) / 1.76, 0.0, 1.0);
    return {tile_top_left.r + (tile_bottom_right.r - tile_top_left.r) * t,
            tile_top_left.g + (tile_bottom_right.g - tile_top_left.g) * t,
            tile_top_left.b + (tile_bottom_right.b - tile_top_left.b) * t};
}

std::uint8_t to_byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

RgbaImage draw_mark(std::uint32_t size) {
    RgbaImage image{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4)};
    constexpr int samples = samples_per_side * samples_per_side;
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            // Colours are summed premultiplied, so edge samples outside the tile add no colour.
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples_per_side; ++sy) {
                for (int sx = 0; sx < samples_per_side; ++sx) {
                    const Point p{(x + (sx + 0.5) / samples_per_side) / size,
                                  (y + (sy + 0.5) / samples_per_side) / size};
                    if (rounded_square(p) >= 0) continue;
                    const double to_tail = tail(p);
                    const bool on_glyph = to_tail < 0 || (ring(p) < 0 && to_tail >= tail_clearance);
                    const Colour c = on_glyph ? glyph : tile_colour(p);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++covered;
                }
            }
            std::uint8_t* pixel = image.rgba.data() + (std::size_t{y} * size + x) * 4;
            if (covered == 0) continue;
            pixel[0] = to_byte(sum.r / covered);
            pixel[1] = to_byte(sum.g / covered);
            pixel[2] = to_byte(sum.b / covered);
            pixel[3] = to_byte(255.0 * covered / samples);
        }
    }
    return image;
}

}  // namespace quorvanell::icons
