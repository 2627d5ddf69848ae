// The canvas over a Cairo image surface. Lines of width 1 are stepped pixel by pixel (the
// end pixel left out, as the toolkit does); wider pens, ellipses and polygons go through
// Cairo without anti-aliasing, pixel centres at +0.5.
#include "platform/canvas.h"
#include "platform/font_caches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {
// Draws lines, shapes, text and other canvases onto an image surface owned by the Canvas, and
// reads pixels back or saves them as PNG. Pen, brush and font are read at the time of each call,
// so they must be set beforehand. Larger shapes build a path in a short-lived context, while thin
// straight lines go through lineTo to setPixel, which writes into surface memory; this mix is why
// direct access is paired with flush and mark-dirty calls. The pen position is shared by moveTo,
// lineTo and textOut, and outlines that borrow it put it back.
void setColor(cairo_t* cr, TColor c) {
    cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
}

// A surface Cairo cannot make (too large, out of memory) is an error, never a surface with
// no pixels to write through.
cairo_surface_t* newSurface(int w, int h) {
    // A zero size still gets a 1 x 1 surface, so an empty Canvas has something valid to draw on
    // while its own width and height stay 0.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(w, 1), std::max(h, 1));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_data(s) == nullptr) {
        const std::string why = cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        throw std::runtime_error("cannot make a canvas of " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels (" + why + ")");
    }
    // Cairo hands out a zeroed surface, which is black in RGB24, so the white background has to be
    // painted.
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// The toolkit's font names are Windows faces; the model draws them with a sans face.
const char* faceFor(const Font& f) {
    if (f.name.find("Courier") != std::string::npos || f.name.find("Mono") != std::string::npos) return "DejaVu Sans Mono";
    return "DejaVu Sans";
}


void selectFont(cairo_t* cr, const Font& f) {
    // Both measureText and textOut choose their font here, so the cleanup is registered before
    // either fills a font cache.
    releaseFontCachesAtExit();
    cairo_select_font_face(cr, faceFor(f), f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, f.pixelHeight());
}

// One Cairo context on the canvas, without anti-aliasing for shapes.
struct Ctx {
    explicit Ctx(cairo_surface_t* s) : cr(cairo_create(s)) { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }
    ~Ctx() { cairo_destroy(cr); }
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;
    cairo_t* cr;
};

// step counts pixels within one lineTo, so the pattern restarts at each corner of a polyline. A
// dot is 3 on and 3 off: steps 0 to 2 draw, 3 to 5 do not.
bool dashOn(PenStyle style, int step) {
    switch (style) {
        case PenStyle::Dash: return step % 24 < 18;
        case PenStyle::Dot: return step % 6 < 3;
        default: return true;
    }
}

// Dash lengths grow with the pen: width 3 gives 18 on and 6 off. Stroking consumes the path, so a
// fill has to come first.
void strokeWith(cairo_t* cr, const Pen& pen) {
    setColor(cr, pen.color);
    cairo_set_line_width(cr, std::max(pen.width, 1));
    if (pen.style == PenStyle::Dash) {
        double d[] = {6.0 * pen.width, 2.0 * pen.width};
        cairo_set_dash(cr, d, 2, 0);
    } else if (pen.style == PenStyle::Dot) {
        double d[] = {1.0 * pen.width, 1.0 * pen.width};
        cairo_set_dash(cr, d, 2, 0);
    }
    cairo_stroke(cr);
}
}  // namespace

// Works without a Canvas by using a throwaway surface. The width is the advance, not the inked
// area, so trailing spaces count; the height depends on the font alone. Both round up: an advance
// of 41.2 gives 42.
TextSize measureText(const Font& font, const std::string& text) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(s);
    selectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    TextSize r{static_cast<int>(std::ceil(te.x_advance)), static_cast<int>(std::ceil(fe.ascent + fe.descent))};
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return r;
}

Canvas::Canvas(int w, int h) : surface_(newSurface(w, h)), width_(std::max(w, 0)), height_(std::max(h, 0)) {}

Canvas::~Canvas() {
    if (surface_) cairo_surface_destroy(surface_);
}

Canvas::Canvas(const Canvas& o)
    : pen(o.pen), brush(o.brush), font(o.font), surface_(newSurface(o.width_, o.height_)), width_(o.width_),
      height_(o.height_), penPos_(o.penPos_) {
    draw(0, 0, o);
}

Canvas& Canvas::operator=(const Canvas& o) {
    if (this != &o) {
        // The copy is made first, so if its surface cannot be created the exception leaves this
        // canvas unchanged.
        Canvas copy(o);
        *this = std::move(copy);
    }
    return *this;
}

// The source is left without a surface, which the destructor allows for; afterwards it is fit only
// to be destroyed or assigned to.
Canvas::Canvas(Canvas&& o) noexcept
    : pen(o.pen), brush(o.brush), font(std::move(o.font)), surface_(std::exchange(o.surface_, nullptr)),
      width_(o.width_), height_(o.height_), penPos_(o.penPos_) {}

Canvas& Canvas::operator=(Canvas&& o) noexcept {
    // The swap passes the old surface to o, whose destructor releases it.
    std::swap(surface_, o.surface_);
    width_ = o.width_;
    height_ = o.height_;
    pen = o.pen;
    brush = o.brush;
    font = std::move(o.font);
    penPos_ = o.penPos_;
    return *this;
}

// Keeps the pixels common to both sizes and leaves new area white: going from 100 x 50 to 80 x 70
// keeps 80 x 50. The new surface is made before the old one is released, so a failure changes
// nothing.
void Canvas::setSize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width_ && h == height_) return;
    cairo_surface_t* s = newSurface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_rectangle(cr, 0, 0, std::min(w, width_), std::min(h, height_));
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface_);
    surface_ = s;
    width_ = w;
    height_ = h;
}

void Canvas::moveTo(int x, int y) { penPos_ = {x, y}; }

void Canvas::lineTo(int x, int y) {
    PixelPoint from = penPos_;
    // Set before the early returns, so invisible and wide lines advance the position too.
    penPos_ = {x, y};
    if (pen.style == PenStyle::Clear) return;
    if (pen.width > 1) {
        Ctx c(surface_);
        // Wide polyline segments are stroked separately; round caps fill the notches where they
        // meet.
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(c.cr, from.x + 0.5, from.y + 0.5);
        cairo_line_to(c.cr, x + 0.5, y + 0.5);
        strokeWith(c.cr, pen);
        return;
    }
    // Bresenham from the start pixel up to, not including, the end pixel.
    int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    int err = dx + dy, px = from.x, py = from.y;
    // From (0,0) to (3,1), err starts at 2 and the pixels set are (0,0), (1,0) and (2,1). A line
    // of zero length sets none.
    for (int step = 0; px != x || py != y; ++step) {
        if (dashOn(pen.style, step)) setPixel(px, py, pen.color);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
}

// The right and bottom edges are excluded: (2,2) to (5,4) fills 3 x 2 pixels. Corners may come in
// either order.
void Canvas::fillRect(int x1, int y1, int x2, int y2) {
    if (brush.style == BrushStyle::Clear) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    Ctx c(surface_);
    setColor(c.cr, brush.color);
    cairo_rectangle(c.cr, x1, y1, x2 - x1, y2 - y1);
    cairo_fill(c.cr);
}

// The frame takes the brush's colour, not the pen's. The brush is made Clear for the call so that
// rectangle leaves the inside alone, then both are restored.
void Canvas::frameRect(int x1, int y1, int x2, int y2) {
    Pen saved = pen;
    pen = Pen{brush.color, 1, PenStyle::Solid};
    BrushStyle bs = brush.style;
    brush.style = BrushStyle::Clear;
    rectangle(x1, y1, x2, y2);
    brush.style = bs;
    pen = saved;
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    fillRect(x1, y1, x2, y2);
    if (pen.style == PenStyle::Clear) return;
    if (pen.width <= 1) {
        PixelPoint keep = penPos_;
        // The far corner is the last pixel inside the box: for (0,0) to (4,3) it is (3,2). Each
        // side omits its end pixel, which the next side draws as its start.
        moveTo(x1, y1);
        lineTo(x2 - 1, y1);
        lineTo(x2 - 1, y2 - 1);
        lineTo(x1, y2 - 1);
        lineTo(x1, y1);
        penPos_ = keep;
        return;
    }
    Ctx c(surface_);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(c.cr, x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1);
    strokeWith(c.cr, pen);
}

void Canvas::ellipse(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The radii reach the centres of the outermost pixels: 0 to 11 gives a radius of 5 about 5.5,
    // spanning 0.5 to 10.5. A box one pixel wide or high has a zero radius and is skipped.
    double rx = (x2 - x1 - 1) / 2.0, ry = (y2 - y1 - 1) / 2.0;
    if (rx <= 0 || ry <= 0) return;
    Ctx c(surface_);
    cairo_save(c.cr);
    cairo_translate(c.cr, x1 + 0.5 + rx, y1 + 0.5 + ry);
    cairo_scale(c.cr, rx, ry);
    cairo_arc(c.cr, 0, 0, 1, 0, 2 * M_PI);
    // Undoing the scale before stroking keeps the pen equally wide all round; the path itself
    // survives the restore.
    cairo_restore(c.cr);
    if (brush.style == BrushStyle::Solid) {
        setColor(c.cr, brush.color);
        cairo_fill_preserve(c.cr);
    }
    if (pen.style != PenStyle::Clear) strokeWith(c.cr, pen);
    cairo_new_path(c.cr);
}

void Canvas::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    double rx = (x2 - x1 - 1) / 2.0, ry = (y2 - y1 - 1) / 2.0;
    if (rx <= 0 || ry <= 0 || pen.style == PenStyle::Clear) return;
    double cx = x1 + 0.5 + rx, cy = y1 + 0.5 + ry;
    // The last two points only give directions, so they need not lie on the ellipse. Dividing by
    // the radii maps them to the unit circle: in a box (0,0) to (21,11), point (20,10) becomes
    // (1,1), or 45 degrees.
    double a1 = std::atan2((y3 + 0.5 - cy) / ry, (x3 + 0.5 - cx) / rx);
    double a2 = std::atan2((y4 + 0.5 - cy) / ry, (x4 + 0.5 - cx) / rx);
    Ctx c(surface_);
    cairo_save(c.cr);
    cairo_translate(c.cr, cx, cy);
    cairo_scale(c.cr, rx, ry);
    // Counter-clockwise on the screen is decreasing angle with y pointing down.
    cairo_arc_negative(c.cr, 0, 0, 1, a1, a2);
    cairo_restore(c.cr);
    strokeWith(c.cr, pen);
}

void Canvas::polyline(const std::vector<PixelPoint>& pts) {
    if (pts.empty()) return;
    PixelPoint keep = penPos_;
    moveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i].x, pts[i].y);
    penPos_ = keep;
}

// Fewer than two points draw nothing. The fill comes first so the outline stays on top.
void Canvas::polygon(const std::vector<PixelPoint>& pts) {
    if (pts.size() < 2) return;
    if (brush.style == BrushStyle::Solid) {
        Ctx c(surface_);
        cairo_move_to(c.cr, pts[0].x + 0.5, pts[0].y + 0.5);
        for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(c.cr, pts[i].x + 0.5, pts[i].y + 0.5);
        cairo_close_path(c.cr);
        setColor(c.cr, brush.color);
        cairo_fill(c.cr);
    }
    std::vector<PixelPoint> closed = pts;
    closed.push_back(pts[0]);
    polyline(closed);
    // A thin segment draws its start pixel, so this matters when all points coincide and lineTo
    // would draw nothing.
    if (pen.width <= 1 && pen.style != PenStyle::Clear) setPixel(pts[0].x, pts[0].y, pen.color);
}

void Canvas::textOut(int x, int y, const std::string& text) {
    TextSize sz = measureText(font, text);
    // A solid brush paints the text's box as background; any other style leaves what is beneath
    // visible.
    if (brush.style == BrushStyle::Solid) fillRect(x, y, x + sz.width, y + sz.height);
    cairo_t* cr = cairo_create(surface_);
    selectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    setColor(cr, font.color);
    // y is the top of the text but Cairo places the baseline, hence the ascent: y 10 with ascent
    // 12 puts it at 22.
    cairo_move_to(cr, x, y + fe.ascent);
    cairo_show_text(cr, text.c_str());
    if (font.underline) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr, x, std::floor(y + fe.ascent + 1), sz.width, 1);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Ends at the top right of the text, so more text can follow: x 10 and width 42 give 52.
    penPos_ = {x + sz.width, y};
}

int Canvas::textWidth(const std::string& text) const { return measureText(font, text).width; }
int Canvas::textHeight(const std::string& text) const { return measureText(font, text).height; }

TColor Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
    // Pending Cairo drawing must reach memory before it is read. Each pixel is 32 bits with red in
    // bits 16 to 23, and the stride is in bytes.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
}

void Canvas::setPixel(int x, int y, TColor c) {
    // lineTo does no clipping of its own and relies on this check for pixels off the canvas.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = redOf(c) << 16 | greenOf(c) << 8 | blueOf(c);
    // Cairo cannot see direct writes, so it must be told which pixel changed.
    cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

// RGB24 has no transparency, so the source replaces what was there; parts beyond the edges are
// clipped.
void Canvas::draw(int x, int y, const Canvas& src) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_surface(cr, src.surface_, x, y);
    cairo_rectangle(cr, x, y, src.width_, src.height_);
    cairo_fill(cr);
    cairo_destroy(cr);
}

bool Canvas::savePNG(const std::string& path) const {
    // An empty canvas still has a 1 x 1 surface, which must not be saved as if it were a picture.
    if (width_ < 1 || height_ < 1) return false;
    // Writing to a temporary name first means a failed write leaves an existing file at path
    // intact.
    std::string tmp = path + ".tmp";
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, tmp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(tmp.c_str());
        return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Cairo and fontconfig keep font caches for the life of the process; they are released at
// exit so that leak checkers see only real leaks.
void releaseFontCachesAtExit() {
    static std::once_flag once;
    // selectFont calls this for each text, so the guard keeps the exit handler from being
    // registered again.
    std::call_once(once, [] {
        std::atexit([] {
            // Cairo's font caches hold fontconfig objects, so they must go before fontconfig shuts
            // down.
            cairo_debug_reset_static_data();
            FcFini();
        });
    });
}

}  // namespace platform
