#include "tests/vimbo_render/cairo_reference.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vimbo::test {
namespace {

struct Point {
  double x = 0, y = 0;
};

struct Segment {
  Point a, c, b;
  bool curve = false;
};

struct Placed {
  int id = -1;
  swf::Matrix matrix;
  swf::Cxform cxform;
  bool hasCxform = false;
  int ratio = 0;
  int clipDepth = 0;
};

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

// The colour transform as the movie format defines it: c' = add + c * mul / 256, limited to 0..255.
Colour Transformed(uint32_t rgba, const Placed& p) {
  double c[4] = {double(rgba >> 24), double((rgba >> 16) & 0xFF), double((rgba >> 8) & 0xFF), double(rgba & 0xFF)};
  if (p.hasCxform) {
    for (int i = 0; i < 4; ++i) {
      double mul = p.cxform.hasMul ? p.cxform.mul[i] : 256, add = p.cxform.hasAdd ? p.cxform.add[i] : 0;
      c[i] = std::clamp(std::floor(c[i] * mul / 256.0) + add, 0.0, 255.0);
    }
  }
  return {c[0] / 255, c[1] / 255, c[2] / 255, c[3] / 255};
}

uint32_t LerpColour(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    double v = ((a >> s) & 0xFF) + (double((b >> s) & 0xFF) - ((a >> s) & 0xFF)) * t;
    out |= uint32_t(std::lround(std::clamp(v, 0.0, 255.0))) << s;
  }
  return out;
}

cairo_matrix_t ToCairo(const swf::Matrix& m) {
  double a = m.hasScale ? m.scaleX / 65536.0 : 1, d = m.hasScale ? m.scaleY / 65536.0 : 1;
  double b = m.hasRotate ? m.rotate0 / 65536.0 : 0, c = m.hasRotate ? m.rotate1 / 65536.0 : 0;
  cairo_matrix_t out;
  // x' = a x + c y + tx, y' = b x + d y + ty
  cairo_matrix_init(&out, a, b, c, d, m.translateX, m.translateY);
  return out;
}

swf::Matrix LerpMatrix(const swf::Matrix& a, const swf::Matrix& b, double t) {
  auto l = [t](double x, double y) { return static_cast<int32_t>(std::lround(x + (y - x) * t)); };
  swf::Matrix m;
  m.hasScale = true;
  m.scaleX = l(a.hasScale ? a.scaleX : 65536, b.hasScale ? b.scaleX : 65536);
  m.scaleY = l(a.hasScale ? a.scaleY : 65536, b.hasScale ? b.scaleY : 65536);
  m.hasRotate = true;
  m.rotate0 = l(a.hasRotate ? a.rotate0 : 0, b.hasRotate ? b.rotate0 : 0);
  m.rotate1 = l(a.hasRotate ? a.rotate1 : 0, b.hasRotate ? b.rotate1 : 0);
  m.translateX = l(a.translateX, b.translateX);
  m.translateY = l(a.translateY, b.translateY);
  return m;
}

void AddSegment(cairo_t* cr, const Segment& s) {
  if (!s.curve) {
    cairo_line_to(cr, s.b.x, s.b.y);
    return;
  }
  // The quadratic as a cubic.
  cairo_curve_to(cr, s.a.x + 2.0 / 3 * (s.c.x - s.a.x), s.a.y + 2.0 / 3 * (s.c.y - s.a.y), s.b.x + 2.0 / 3 * (s.c.x - s.b.x),
                 s.b.y + 2.0 / 3 * (s.c.y - s.b.y), s.b.x, s.b.y);
}

bool Same(Point p, Point q) { return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6; }

Segment Reversed(const Segment& s) { return {s.b, s.c, s.a, s.curve}; }

// Joins a fill's segments into closed loops (each segment used once, either way round).
std::vector<std::vector<Segment>> Loops(std::vector<Segment> pool) {
  std::vector<std::vector<Segment>> loops;
  while (!pool.empty()) {
    std::vector<Segment> loop{pool.front()};
    pool.erase(pool.begin());
    while (!Same(loop.back().b, loop.front().a)) {
      auto it = std::find_if(pool.begin(), pool.end(), [&](const Segment& s) { return Same(s.a, loop.back().b); });
      bool reverse = false;
      if (it == pool.end()) {
        it = std::find_if(pool.begin(), pool.end(), [&](const Segment& s) { return Same(s.b, loop.back().b); });
        reverse = true;
      }
      if (it == pool.end()) break;  // an open loop closes with a straight line
      loop.push_back(reverse ? Reversed(*it) : *it);
      pool.erase(it);
    }
    loops.push_back(loop);
  }
  return loops;
}

double Length(const Segment& s, const cairo_matrix_t& m) {
  double length = 0;
  Point previous = s.a;
  for (int i = 1; i <= 16; ++i) {
    double t = i / 16.0, u = 1 - t;
    Point p = s.curve ? Point{u * u * s.a.x + 2 * u * t * s.c.x + t * t * s.b.x, u * u * s.a.y + 2 * u * t * s.c.y + t * t * s.b.y}
                      : Point{s.a.x + (s.b.x - s.a.x) * t, s.a.y + (s.b.y - s.a.y) * t};
    double dx = p.x - previous.x, dy = p.y - previous.y;
    cairo_matrix_transform_distance(&m, &dx, &dy);
    length += std::hypot(dx, dy);
    previous = p;
  }
  return length;
}

// Each shape record: which styles of which style array its edges carry.
struct StyledSegment {
  Segment segment;
  int array = 0;  // index of the style array (NewStyles starts the next)
  int fill0 = 0, fill1 = 0, line = 0;
  int stroke = 0;  // continuous strokes are numbered
};

struct StyleArray {
  std::vector<swf::FillStyle> fills;
  std::vector<swf::LineStyle> lines;
};

class Painter {
 public:
  Painter(int width, int height, bool antialias) : width_(width), height_(height), antialias_(antialias) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  }
  ~Painter() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  cairo_t* cr() { return cr_; }

  // Fills the current path into a primitive mask of its own and counts its edges.
  void RecordFillMask(cairo_path_t* path, cairo_fill_rule_t rule, double length) {
    masks_.push_back(MaskOf(path, [rule](cairo_t* cr) {
      cairo_set_fill_rule(cr, rule);
      cairo_fill(cr);
    }));
    edgeLength_ += length;
  }
  void RecordStrokeMask(cairo_path_t* path, double width, cairo_line_cap_t cap, cairo_line_join_t join, double length) {
    masks_.push_back(MaskOf(path, [=](cairo_t* cr) {
      cairo_set_line_width(cr, width);
      cairo_set_line_cap(cr, cap);
      cairo_set_line_join(cr, join);
      cairo_stroke(cr);
    }));
    edgeLength_ += length;
  }

  ReferenceFrame Take() {
    cairo_surface_flush(surface_);
    ReferenceFrame out;
    out.width = width_;
    out.height = height_;
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    out.pixels.resize(size_t(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        out.pixels[size_t(y) * width_ + x] = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
    out.masks = std::move(masks_);
    out.edgeLength = edgeLength_;
    return out;
  }

 private:
  template <typename F>
  std::vector<uint8_t> MaskOf(cairo_path_t* path, F draw) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, antialias_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_append_path(cr, path);
    draw(cr);
    cairo_surface_flush(s);
    std::vector<uint8_t> mask(size_t(width_) * height_);
    const uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) mask[size_t(y) * width_ + x] = data[y * stride + x] > 127;
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return mask;
  }

  int width_, height_;
  bool antialias_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::vector<std::vector<uint8_t>> masks_;
  double edgeLength_ = 0;
};

class FrameDrawer {
 public:
  FrameDrawer(const swf::MovieDescription& movie, Painter& painter, const cairo_matrix_t& view, bool antialias)
      : movie_(movie), painter_(painter), view_(view), antialias_(antialias) {
    // The player's rasterizer takes points rounded to its raster units and
    // samples each raster row at its top edge (an edge covers rows y0 to
    // y1 - 1): aliased, one sample per pixel half a pixel above cairo's
    // centre; anti-aliased, four sub-rows whose samples centre an eighth of a
    // pixel above it. Drawn that much lower, cairo samples the same picture.
    grid_ = antialias ? 4 : 1;
    sampleShift_ = antialias ? 0.125 : 0.5;
  }

  void DrawDisplayList(const std::map<int, Placed>& list) { DrawRange(list.begin(), list.end(), INT32_MAX); }

 private:
  using Entry = std::map<int, Placed>::const_iterator;

  // Draws the entries from `it` while their depth is at most `limit`; returns the next one.
  Entry DrawRange(Entry it, Entry end, int limit) {
    cairo_t* cr = painter_.cr();
    while (it != end && it->first <= limit) {
      const Placed& p = it->second;
      ++it;
      if (!p.clipDepth) {
        DrawObject(p, false);
        continue;
      }
      // A clip layer: the following objects up to its clip depth show only
      // inside it (and inside every enclosing clip layer).
      cairo_save(cr);
      DrawObject(p, true);
      cairo_clip(cr);
      it = DrawRange(it, end, p.clipDepth);
      cairo_restore(cr);
    }
    return it;
  }

  cairo_matrix_t ObjectMatrix(const Placed& p) const {
    cairo_matrix_t m = ToCairo(p.matrix), out;
    cairo_matrix_multiply(&out, &m, &view_);
    return out;
  }

  // Line widths in raster units, at least one pixel, in pixels.
  double DeviceWidth(double twips, const cairo_matrix_t& m) const {
    double scale = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    return std::max(1.0, std::round(twips * scale * grid_) / grid_);
  }

  // A bitmap fill as a cairo surface pattern: the bitmap's premultiplied
  // pixels under the object's colour transform, repeated or padded at its
  // edges, sampled as the player samples it: to the nearest pixel, or
  // bilinearly in high quality (multi-frame movies) unless drawn unscaled.
  bool SetBitmapSource(const swf::FillStyle& f, const Placed& p, const cairo_matrix_t& m) {
    auto it = movie_.bitmaps.find(f.bitmapId);
    if (it == movie_.bitmaps.end()) return false;
    const swf::BitmapTable& b = it->second;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
    uint8_t* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        uint32_t c = b.pixels[size_t(y) * b.width + x];
        double a = (c >> 24) / 255.0;
        if (p.hasCxform && a > 0) {
          auto straight = [&](int shift) { return uint32_t(std::lround(std::min(255.0, ((c >> shift) & 0xFF) / a))); };
          Colour t = Transformed(straight(16) << 24 | straight(8) << 16 | straight(0) << 8 | (c >> 24), p);
          auto byte = [](double v) { return uint32_t(std::lround(v * 255)); };
          c = byte(t.a) << 24 | byte(t.r * t.a) << 16 | byte(t.g * t.a) << 8 | byte(t.b * t.a);
        }
        reinterpret_cast<uint32_t*>(data + y * stride)[x] = c;
      }
    }
    cairo_surface_mark_dirty(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_surface_destroy(image);
    cairo_pattern_set_extend(pattern, f.clipped ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
    cairo_matrix_t bitmapToShape = ToCairo(f.matrix), sampling;
    cairo_matrix_multiply(&sampling, &bitmapToShape, &m);
    cairo_matrix_invert(&sampling);  // device pixel to bitmap pixel
    auto near = [](double v, double target) { return std::fabs(v - target) < 1e-9; };
    bool unscaled = std::fabs(sampling.xx) >= 0xFFF1 / 65536.0 && std::fabs(sampling.xx) <= 0x10010 / 65536.0 &&
                    near(sampling.yx, 0) && near(sampling.xy, 0);
    bool smooth = antialias_ && movie_.header.frameCount >= 2 && !unscaled;
    cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // Both sample each pixel at its centre, bilinear samples weighing the
    // bitmap pixels around it: the pattern matrix is the sampling matrix.
    cairo_matrix_t pattern_matrix = sampling;
    cairo_pattern_set_matrix(pattern, &pattern_matrix);
    cairo_set_source(painter_.cr(), pattern);
    cairo_pattern_destroy(pattern);
    return true;
  }

  void SetSource(const swf::FillStyle& f, const Placed& p, const cairo_matrix_t& m, double t, bool morph) {
    cairo_t* cr = painter_.cr();
    if (f.kind == swf::FillStyle::Bitmap && SetBitmapSource(f, p, m)) return;
    if (f.kind == swf::FillStyle::Solid || f.kind == swf::FillStyle::Bitmap) {
      uint32_t rgba = f.kind == swf::FillStyle::Bitmap ? 0xFF0000FF : morph ? LerpColour(f.rgba, f.endRgba, t) : f.rgba;
      Colour c = Transformed(rgba, p);
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
      return;
    }
    cairo_pattern_t* pattern = f.kind == swf::FillStyle::Linear ? cairo_pattern_create_linear(-16384, 0, 16384, 0)
                                                                : cairo_pattern_create_radial(0, 0, 0, 0, 0, 16384);
    for (size_t i = 0; i < f.stops.size(); ++i) {
      const swf::GradientStop& a = f.stops[i];
      const swf::GradientStop& b = morph && i < f.endStops.size() ? f.endStops[i] : a;
      double ratio = a.ratio + (double(b.ratio) - a.ratio) * t;
      Colour c = Transformed(LerpColour(a.rgba, b.rgba, t), p);
      // Ratio r sits at r / 256 of the gradient square.
      cairo_pattern_add_color_stop_rgba(pattern, ratio / 256.0, c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t g = ToCairo(morph ? LerpMatrix(f.matrix, f.endMatrix, t) : f.matrix), device;
    cairo_matrix_multiply(&device, &g, &m);
    // The player samples a gradient at each pixel's top-left corner, cairo at
    // its centre: the pattern moves by half a pixel.
    device.x0 += 0.5;
    device.y0 += 0.5;
    cairo_matrix_invert(&device);
    cairo_pattern_set_matrix(pattern, &device);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
  }

  // A segment in device pixels as the player's rasterizer takes it: points
  // rounded to whole pixels, then lowered by the sampling shift.
  Segment Device(const Segment& s, const cairo_matrix_t& m) const {
    Segment d = s;
    for (Point* p : {&d.a, &d.c, &d.b}) {
      cairo_matrix_transform_point(&m, &p->x, &p->y);
      p->x = std::round(p->x * grid_) / grid_;
      p->y = std::round(p->y * grid_) / grid_ + sampleShift_;
    }
    return d;
  }

  // Anti-aliased, straight axis-parallel lines of 1, 2 and 3 pixels longer than
  // 3 pixels are moved onto the pixel grid as the player's stroker does:
  // odd widths onto pixel centres, 2 pixels onto pixel boundaries.
  void SnapAxisLine(Segment& d, double width) const {
    if (d.curve) return;
    int units = static_cast<int>(std::lround(width * 4));
    if (units != 4 && units != 8 && units != 12) return;
    auto snap = [units](double v) {
      long q = std::lround(v * 4);
      return (units == 8 ? (q + 2) & ~3L : (q & ~3L) | 2) / 4.0;
    };
    double ay = d.a.y - sampleShift_, by = d.b.y - sampleShift_;
    if (d.a.x == d.b.x && std::fabs(by - ay) > 3) {
      d.a.x = d.b.x = d.c.x = snap(d.a.x);
    } else if (ay == by && std::fabs(d.b.x - d.a.x) > 3) {
      d.a.y = d.b.y = d.c.y = snap(ay) + sampleShift_;
    }
  }

  // Appends loops in device coordinates (the path is built under `m`).
  double AppendLoops(const std::vector<std::vector<Segment>>& loops, const cairo_matrix_t& m) {
    cairo_t* cr = painter_.cr();
    double length = 0;
    for (const auto& loop : loops) {
      Segment first = Device(loop.front(), m);
      cairo_move_to(cr, first.a.x, first.a.y);
      for (const Segment& s : loop) {
        AddSegment(cr, Device(s, m));
        length += Length(s, m);
      }
      cairo_close_path(cr);
    }
    return length;
  }

  static std::vector<Segment> PlainSegments(const std::vector<swf::ShapePath>& paths) {
    std::vector<Segment> out;
    Point pen;
    for (const swf::ShapePath& p : paths) {
      if (p.hasMove) pen = {double(p.moveX), double(p.moveY)};
      for (const swf::PathEdge& e : p.edges) {
        Segment s{pen, {}, {double(e.x), double(e.y)}, e.curve};
        s.c = e.curve ? Point{double(e.cx), double(e.cy)} : Point{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
        pen = s.b;
        out.push_back(s);
      }
    }
    return out;
  }

  std::vector<StyledSegment> Segments(const std::vector<swf::ShapePath>& paths, const std::vector<swf::ShapePath>* ends,
                                      double t, std::vector<StyleArray>& arrays) {
    std::vector<StyledSegment> out;
    std::vector<Segment> endSegments = ends ? PlainSegments(*ends) : std::vector<Segment>{};
    int array = 0, fill0 = 0, fill1 = 0, line = 0, stroke = 0;
    Point pen;
    size_t k = 0;
    auto lerp = [t](Point a, Point b) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    for (const swf::ShapePath& p : paths) {
      if (p.newStyles) {
        arrays.push_back({p.fills, p.lines});
        array = static_cast<int>(arrays.size()) - 1;
      }
      if (p.fill0 >= 0) fill0 = p.fill0;
      if (p.fill1 >= 0) fill1 = p.fill1;
      if (p.line >= 0 || p.hasMove) ++stroke;
      if (p.line >= 0) line = p.line;
      if (p.hasMove) pen = {double(p.moveX), double(p.moveY)};
      for (const swf::PathEdge& e : p.edges) {
        Segment s{pen, {}, {double(e.x), double(e.y)}, e.curve};
        s.c = e.curve ? Point{double(e.cx), double(e.cy)} : Point{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
        pen = s.b;
        if (!endSegments.empty()) {
          // The end shape's edge in step with this one (the last one again when it runs out).
          const Segment& q = endSegments[std::min(k++, endSegments.size() - 1)];
          s = {lerp(s.a, q.a), lerp(s.c, q.c), lerp(s.b, q.b), s.curve || q.curve};
        }
        out.push_back({s, array, fill0, fill1, line, stroke});
      }
    }
    return out;
  }

  void DrawShape(const swf::ShapeTable& shape, const Placed& p, bool asClip) {
    cairo_t* cr = painter_.cr();
    cairo_matrix_t m = ObjectMatrix(p);
    double t = shape.morph ? p.ratio / 65536.0 : 0;
    std::vector<StyleArray> arrays{{shape.fills, shape.lines}};
    std::vector<StyledSegment> segments = Segments(shape.paths, shape.morph ? &shape.endPaths : nullptr, t, arrays);
    for (size_t a = 0; a < arrays.size(); ++a) {
      for (size_t f = 1; f <= arrays[a].fills.size(); ++f) {
        std::vector<Segment> pool;
        for (const auto& s : segments)
          if (s.array == int(a) && (s.fill0 == int(f)) != (s.fill1 == int(f))) pool.push_back(s.segment);
        if (pool.empty()) continue;
        double length = AppendLoops(Loops(pool), m);
        cairo_path_t* path = cairo_copy_path(cr);
        painter_.RecordFillMask(path, CAIRO_FILL_RULE_EVEN_ODD, length);
        cairo_path_destroy(path);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (asClip) continue;  // the clip keeps the union of every fill's path
        SetSource(arrays[a].fills[f - 1], p, m, t, shape.morph);
        cairo_fill(cr);
      }
      if (asClip) continue;
      for (size_t l = 1; l <= arrays[a].lines.size(); ++l) {
        const swf::LineStyle& style = arrays[a].lines[l - 1];
        double twips = shape.morph ? style.width + (double(style.endWidth) - style.width) * t : style.width;
        if (shape.morph && twips <= 0) continue;
        double width = DeviceWidth(twips, m);
        // Anti-aliased, every line is drawn the wide way (round ends and joins).
        bool wide = antialias_ || width > 3;
        double length = 0;
        int stroke = -1;
        for (const auto& s : segments) {
          if (s.array != int(a) || s.line != int(l)) continue;
          Segment d = Device(s.segment, m);
          if (antialias_) SnapAxisLine(d, width);
          if (wide) {
            if (s.stroke != stroke) cairo_move_to(cr, d.a.x, d.a.y);
          } else {
            // Thin lines are strips along the segment's minor axis: 1 pixel
            // below or right of the path, 2 centred on it, 3 with the extra
            // pixel on the right of the direction of travel.
            double dx = d.b.x - d.a.x, dy = d.b.y - d.a.y;
            bool minorY = std::fabs(dx) >= std::fabs(dy);
            double shift = width == 1 ? 0.5 : width == 3 ? (minorY ? (dx > 0 ? 0.5 : -0.5) : (dy > 0 ? -0.5 : 0.5)) : 0;
            Point by = minorY ? Point{0, shift} : Point{shift, 0};
            d = {{d.a.x + by.x, d.a.y + by.y}, {d.c.x + by.x, d.c.y + by.y}, {d.b.x + by.x, d.b.y + by.y}, d.curve};
            cairo_move_to(cr, d.a.x, d.a.y);
          }
          stroke = s.stroke;
          AddSegment(cr, d);
          length += 2 * Length(s.segment, m);
        }
        if (stroke < 0) continue;
        cairo_line_cap_t cap = wide ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT;
        cairo_line_join_t join = wide ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_BEVEL;
        cairo_path_t* path = cairo_copy_path(cr);
        painter_.RecordStrokeMask(path, width, cap, join, length + 2 * width);
        cairo_path_destroy(path);
        Colour c = Transformed(shape.morph ? LerpColour(style.rgba, style.endRgba, t) : style.rgba, p);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, cap);
        cairo_set_line_join(cr, join);
        cairo_stroke(cr);
      }
    }
  }

  void DrawText(const swf::TextTable& text, const Placed& p, bool asClip) {
    cairo_t* cr = painter_.cr();
    cairo_matrix_t object = ObjectMatrix(p), textMatrix = ToCairo(text.matrix), device;
    cairo_matrix_multiply(&device, &textMatrix, &object);
    const swf::FontTable* font = nullptr;
    double x = 0, y = 0, scale = 0;
    bool haveColour = false;
    uint32_t rgba = 0;
    for (const swf::TextRecordSpec& r : text.records) {
      if (r.font >= 0) {
        auto it = movie_.fonts.find(static_cast<uint16_t>(r.font));
        font = it == movie_.fonts.end() ? nullptr : &it->second;
        scale = r.height / 1024.0;
      }
      if (r.hasColor) {
        haveColour = true;
        rgba = text.version2 ? r.rgba : (r.rgba | 0xFF);
      }
      if (r.hasX) x = r.x;
      if (r.hasY) y = r.y;
      for (const auto& [index, advance] : r.glyphs) {
        if (font && index < font->glyphs.size() && (haveColour || asClip)) {
          cairo_matrix_t glyph, m;
          cairo_matrix_init(&glyph, scale, 0, 0, scale, x, y);
          cairo_matrix_multiply(&m, &glyph, &device);
          std::vector<StyleArray> arrays;
          std::vector<StyledSegment> segments = Segments(font->glyphs[index], nullptr, 0, arrays);
          // Glyph contours as drawn, filled by non-zero winding.
          std::vector<std::vector<Segment>> loops;
          int stroke = -1;
          for (const auto& s : segments) {
            if (s.stroke != stroke || loops.empty()) {
              loops.emplace_back();
              stroke = s.stroke;
            }
            loops.back().push_back(s.segment);
          }
          double length = AppendLoops(loops, m);
          cairo_path_t* path = cairo_copy_path(cr);
          painter_.RecordFillMask(path, CAIRO_FILL_RULE_WINDING, length);
          cairo_path_destroy(path);
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
          if (!asClip) {
            Colour c = Transformed(rgba, p);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_fill(cr);
          }
        }
        x += advance;
      }
    }
  }

  void DrawObject(const Placed& p, bool asClip) {
    auto shape = movie_.shapes.find(static_cast<uint16_t>(p.id));
    if (shape != movie_.shapes.end()) return DrawShape(shape->second, p, asClip);
    auto text = movie_.texts.find(static_cast<uint16_t>(p.id));
    if (text != movie_.texts.end()) DrawText(text->second, p, asClip);
  }

  const swf::MovieDescription& movie_;
  Painter& painter_;
  cairo_matrix_t view_;
  bool antialias_;
  int grid_ = 1;
  double sampleShift_ = 0.5;
};

}  // namespace

ReferenceFrame DrawReference(const swf::MovieDescription& movie, int frame, int width, int height, bool antialias) {
  std::map<int, Placed> list;
  for (int f = 0; f <= frame && f < static_cast<int>(movie.frames.size()); ++f) {
    for (const swf::PlaceOp& op : movie.frames[f]) {
      int depth = op.place.depth;
      if (op.kind == swf::PlaceOp::Remove) {
        list.erase(depth);
        continue;
      }
      Placed& p = list[depth];
      if (op.kind == swf::PlaceOp::Place) p = Placed{};
      if (op.place.id >= 0) p.id = op.place.id;
      if (op.place.hasMatrix) p.matrix = op.place.matrix;
      if (op.place.hasCxform) {
        p.cxform = op.place.cxform;
        p.hasCxform = true;
      }
      if (op.place.ratio >= 0) p.ratio = op.place.ratio;
      if (op.place.clipDepth >= 0 && op.kind == swf::PlaceOp::Place) p.clipDepth = op.place.clipDepth;
    }
  }
  Painter painter(width, height, antialias);
  cairo_t* cr = painter.cr();
  uint32_t bg = movie.hasBackground ? movie.background : 0xFFFFFF;
  cairo_set_source_rgb(cr, (bg >> 16) / 255.0, ((bg >> 8) & 0xFF) / 255.0, (bg & 0xFF) / 255.0);
  cairo_paint(cr);
  // The movie's frame shown whole and centred (the player's default layout).
  const swf::MovieHeader& h = movie.header;
  double sx = double(width) / std::max(16, h.xmax - h.xmin), sy = double(height) / std::max(16, h.ymax - h.ymin);
  double s = std::min(sx, sy);
  cairo_matrix_t view;
  cairo_matrix_init(&view, s, 0, 0, s, width / 2.0 - s * (h.xmin + h.xmax) / 2.0, height / 2.0 - s * (h.ymin + h.ymax) / 2.0);
  FrameDrawer(movie, painter, view, antialias).DrawDisplayList(list);
  return painter.Take();
}

}  // namespace vimbo::test
