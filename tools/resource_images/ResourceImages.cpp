// Draws the editor's bitmaps at build time: the 800 x 600 background and the two knob
// faces (a 270-degree and a full-circle scale). Usage: zen-resource-images <folder>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, so that every build draws the same stars.
struct Lcg
{
  uint32_t state;
  double Next()
  {
    // Unsigned overflow is intended: the state wraps modulo 2^32.
    state = state * 1664525u + 1013904223u;
    // Uses the upper 24 bits, since the low bits of such a generator repeat quickly. The result is
    // at least 0 and below 1.
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  }
};

bool Save(cairo_surface_t* surface, const std::string& path)
{
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool DrawBackground(const std::string& path)
{
  const int w = 800, h = 600;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);

  // Deep space: a vertical gradient with a faint nebula glow off centre.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.035, 0.040, 0.075);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.010, 0.012, 0.030);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // The glow reaches zero alpha 420 pixels from its centre, and the gradient keeps that last stop
  // further out, so the sky there stays unchanged.
  cairo_pattern_t* glow = cairo_pattern_create_radial(560, 200, 10, 560, 200, 420);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 0.25, 0.16, 0.35, 0.35);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.05, 0.03, 0.10, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);

  // Each star takes five numbers in a fixed order; adding or moving a draw changes all the stars
  // after it.
  Lcg rng{0x5A17u};
  for (int i = 0; i < 420; ++i)
  {
    const double x = rng.Next() * w;
    const double y = rng.Next() * h;
    // The product of two draws favours small stars: two draws of 0.5 give 0.3 + 0.25 * 1.4 = 0.65,
    // while the radius stays below 1.7.
    const double r = 0.3 + rng.Next() * rng.Next() * 1.4;
    const double a = 0.25 + rng.Next() * 0.6;
    cairo_set_source_rgba(cr, 0.85, 0.88, 1.0, a);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
  }

  // A thin gold frame and the title band.
  cairo_set_source_rgba(cr, 0.78, 0.64, 0.32, 0.9);
  cairo_set_line_width(cr, 2.0);
  cairo_rectangle(cr, 3, 3, w - 6, h - 6);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.78, 0.64, 0.32, 0.15);
  // The frame's stroke covers 2 to 4 pixels from the edge, so the band starts at 5 to stay clear
  // of it.
  cairo_rectangle(cr, 5, 5, w - 10, 36);
  cairo_fill(cr);

  const bool ok = Save(surface, path);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok;
}

// A brushed-metal knob face with its scale ticks; `sweep` degrees centred on the top.
bool DrawKnob(const std::string& path, double sweep, int ticks)
{
  const int size = 128;
  const double c = size / 2.0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);

  // The inner circle sits up and to the left of the centre, which puts the highlight there.
  cairo_pattern_t* body = cairo_pattern_create_radial(c - 14, c - 18, 4, c, c, c * 0.78);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 0.62, 0.63, 0.68);
  cairo_pattern_add_color_stop_rgb(body, 0.6, 0.24, 0.25, 0.29);
  cairo_pattern_add_color_stop_rgb(body, 1.0, 0.10, 0.10, 0.13);
  cairo_set_source(cr, body);
  cairo_arc(cr, c, c, c * 0.74, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  cairo_set_source_rgba(cr, 0.78, 0.64, 0.32, 1.0);
  cairo_set_line_width(cr, 2.0);
  cairo_arc(cr, c, c, c * 0.74, 0, 2 * kPi);
  cairo_stroke(cr);

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < ticks; ++i)
  {
    // On a full circle the last tick would land on the first, so the sweep is divided by the tick
    // count: 40 ticks stand 9 degrees apart. An open scale has a tick at both ends: 21 ticks over
    // 270 degrees make 20 steps of 13.5.
    const double t = ticks > 1 ? static_cast<double>(i) / (sweep >= 360.0 ? ticks : ticks - 1) : 0.0;
    const double degrees = -sweep / 2.0 + t * sweep;
    // Cairo measures angles from the right with y pointing down, so 90 is subtracted to put 0
    // degrees at the top. With a sweep of 270, tick 0 is at -135, the lower left, and tick 10 at
    // the top.
    const double a = (degrees - 90.0) * kPi / 180.0;
    const bool major = i % 5 == 0;
    const double r1 = c * (major ? 0.80 : 0.84), r2 = c * 0.94;
    cairo_set_line_width(cr, major ? 2.2 : 1.2);
    cairo_set_source_rgba(cr, 0.85, 0.72, 0.40, major ? 1.0 : 0.7);
    cairo_move_to(cr, c + r1 * std::cos(a), c + r1 * std::sin(a));
    cairo_line_to(cr, c + r2 * std::cos(a), c + r2 * std::sin(a));
    cairo_stroke(cr);
  }

  const bool ok = Save(surface, path);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: zen-resource-images <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Stops at the first image that fails; those already written stay in the folder, which must
  // exist beforehand.
  const bool ok = DrawBackground(folder + "/Zentaril.png") && DrawKnob(folder + "/MyKnob.png", 270.0, 21) &&
                  DrawKnob(folder + "/MyKnob360.png", 360.0, 40);
  // Allowed only once no cairo object is alive; each draw function has destroyed its own by now.
  cairo_debug_reset_static_data();
  return ok ? 0 : 1;
}
