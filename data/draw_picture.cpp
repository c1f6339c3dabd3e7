// Draws the project's own pictures as binary PPM (or PGM with --gray) on
// standard output:
//
//   draw_picture scene|pattern WIDTH HEIGHT [--gray]
//
// "scene" is the bundled sample: a lake below hills at sunset, with a house
// and a meadow. "pattern" is the test picture: smooth colour waves that differ
// in every 8 x 8 area, crossed by sharp edges at odd positions, so that a
// misplaced block, swapped chroma or a wrong colour matrix shows in a compare.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Colour {
    double r;
    double g;
    double b;
};

Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

// A repeatable value in 0..1 for an integer cell, for scattered details.
double cell_noise(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

constexpr double PI = 3.14159265358979323846;

// Scene coordinates: u across 0..aspect, v down 0..1.
Colour scene_at(double u, double v, double aspect)
{
    const double horizon = 0.56;
    const double far_hill = 0.47 + 0.05 * std::sin(5.0 * u + 1.0) + 0.015 * std::sin(23.0 * u);
    const double near_hill =
        0.55 + 0.05 * std::sin(3.1 * u + 2.2) + 0.01 * std::sin(31.0 * u + 0.5);
    const double sun_u = 0.72 * aspect;
    const double sun_v = 0.33;

    auto sky = [&](double sv) {
        Colour top{38, 72, 150};
        Colour low{250, 168, 104};
        Colour c = mix(top, low, std::pow(clamp01(sv / horizon), 1.6));
        double d = std::hypot(u - sun_u, sv - sun_v);
        if (d < 0.055)
            return Colour{255, 236, 170};
        double glow = std::exp(-d * 9.0) * 0.8;
        return mix(c, Colour{255, 214, 140}, glow);
    };

    // House on the near hill, left of the lake: walls with lit windows and a
    // door under a roof whose eaves reach past the walls.
    const double house_centre = 0.21 * aspect;
    const double wall_half = 0.05 * aspect;
    const double eave_half = wall_half + 0.012;
    const double wall_top = 0.58;
    const double roof_peak = 0.52;
    const double from_centre = std::abs(u - house_centre);
    if (from_centre <= wall_half && v >= wall_top && v <= 0.68) {
        if (from_centre < 0.012 && v > 0.63)
            return {92, 52, 30};
        double across = (u - house_centre + wall_half) / (2 * wall_half);
        bool window = std::fmod(across * 5.0, 1.0) > 0.55 && v > 0.61 && v < 0.645;
        return window ? Colour{255, 222, 120} : Colour{232, 226, 210};
    }
    if (from_centre <= eave_half && v < wall_top &&
        v >= roof_peak + (wall_top - roof_peak) * from_centre / eave_half)
        return {178, 40, 32};

    if (v < far_hill && v < horizon)
        return sky(v);
    if (v < near_hill) {
        Colour haze{120, 128, 150};
        Colour hill{70, 104, 96};
        return mix(hill, haze, clamp01((near_hill - v) * 6.0));
    }

    // The lake: an ellipse that mirrors the sky with ripples.
    double lu = (u - 0.55 * aspect) / (0.33 * aspect);
    double lv = (v - 0.76) / 0.12;
    if (lu * lu + lv * lv < 1.0) {
        double ripple = 0.012 * std::sin(v * 260.0 + std::sin(u * 40.0) * 2.0);
        double mirrored = std::clamp(2 * horizon - v + ripple - 0.35, 0.0, horizon);
        return mix(sky(mirrored), Colour{20, 60, 90}, 0.35 + 0.25 * clamp01(lv));
    }

    // Meadow with scattered flowers.
    Colour grass = mix(Colour{92, 150, 48}, Colour{40, 92, 30}, clamp01((v - near_hill) * 2.5));
    double stripe = 0.5 + 0.5 * std::sin(u * 90.0 + v * 30.0);
    grass = mix(grass, Colour{130, 170, 60}, 0.15 * stripe);
    int cu = static_cast<int>(u * 160);
    int cv = static_cast<int>(v * 160);
    if (cell_noise(cu, cv, 1) > 0.93) {
        double fu = u * 160 - cu - 0.5;
        double fv = v * 160 - cv - 0.5;
        if (fu * fu + fv * fv < 0.09) {
            double hue = cell_noise(cu, cv, 2);
            if (hue < 0.33)
                return {236, 70, 90};
            if (hue < 0.66)
                return {250, 230, 80};
            return {170, 110, 230};
        }
    }
    return grass;
}

Colour pattern_at(double x, double y, double width, double height)
{
    double u = x / width;
    double v = y / height;
    Colour c{128 + 100 * std::sin(2 * PI * (1.3 * u + 0.4 * v)),
             128 + 100 * std::sin(2 * PI * (0.9 * v - 0.3 * u) + 1.0),
             128 + 100 * std::cos(2 * PI * (1.1 * u + 1.2 * v) + 0.5)};
    // A diagonal band and a disc with sharp edges.
    if (std::abs((x - y * 0.7) - width * 0.3) < 3.5)
        c = {235, 40, 30};
    if (std::hypot(x - width * 0.65, y - height * 0.6) < std::min(width, height) * 0.18)
        c = {30, 60, 220};
    return c;
}

uint8_t to_byte(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--gray") != 0)) {
        std::fputs("usage: draw_picture scene|pattern WIDTH HEIGHT [--gray]\n", stderr);
        return 2;
    }
    bool scene = std::strcmp(argv[1], "scene") == 0;
    if (!scene && std::strcmp(argv[1], "pattern") != 0) {
        std::fputs("draw_picture: the kind is scene or pattern\n", stderr);
        return 2;
    }
    int width = std::atoi(argv[2]);
    int height = std::atoi(argv[3]);
    bool gray = argc == 5;
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        std::fputs("draw_picture: width and height are 1 to 65535\n", stderr);
        return 2;
    }

    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(width) * height * 3);
    const double aspect = double(width) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // 2 x 2 samples per pixel smooth the scene's edges.
            Colour sum{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                double sx = x + 0.25 + 0.5 * (s & 1);
                double sy = y + 0.25 + 0.5 * (s >> 1);
                Colour c = scene ? scene_at(sx / height, sy / height, aspect)
                                 : pattern_at(sx, sy, width, height);
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
            }
            if (gray) {
                pixels.push_back(to_byte(0.299 * sum.r + 0.587 * sum.g + 0.114 * sum.b));
            } else {
                pixels.push_back(to_byte(sum.r));
                pixels.push_back(to_byte(sum.g));
                pixels.push_back(to_byte(sum.b));
            }
        }
    }
    std::printf("P%c\n%d %d\n255\n", gray ? '5' : '6', width, height);
    std::fwrite(pixels.data(), 1, pixels.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
