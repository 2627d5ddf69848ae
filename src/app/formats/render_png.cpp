// Pictures with Cairo.
#include "app/formats/render_png.h"
#include "platform/font_caches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <limits>
#include <mutex>

#include "app/formats/file_io.h"
#include "app/plan_drawing.h"
#include "host/settings_records.h"

namespace app {
namespace {

// Draws one picture from two panels and a legend. For each panel a first pass gathers the points
// into a Box, and a second sends the same points through a Frame built from that Box to get
// pixels. The plan comes from planEntities; the faces are projected on kRight and kUp and ordered
// by kView. Cairo keeps colour, line width and path from call to call, and later calls paint over
// earlier ones, so the order of calls matters. The finished surface goes to a temporary file first
// and then to path.
struct Box {
    // Starts inside out, so the first add sets both ends and a box without points counts as empty;
    // a single point gives x0 == x1, which does not.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x0 > x1; }
};

// Maps a box into a panel, keeping proportions; y grows upward in the drawing.
struct Frame {
    double scale = 1, ox = 0, oy = 0;
    // The 40 leaves at least 20 pixels clear on each side, so the panel must be over 40 both ways
    // for a positive scale. A box from 0,0 to 100,50 in a 600 by 580 panel gets min(560 / 100, 540
    // / 50) = 5.6 and ox = 300 - 50 * 5.6 = 20, and spans pixels 20 to 580 across.
    Frame(const Box& b, double px, double py, double pw, double ph) {
        // A single level or upright line has no extent one way; the floor avoids dividing by zero
        // and lets the other side set the scale.
        const double w = std::max(b.x1 - b.x0, 1e-9), hgt = std::max(b.y1 - b.y0, 1e-9);
        scale = std::min((pw - 40) / w, (ph - 40) / hgt);
        ox = px + pw / 2 - (b.x0 + b.x1) / 2 * scale;
        oy = py + ph / 2 + (b.y0 + b.y1) / 2 * scale;
    }
    double x(double v) const { return ox + v * scale; }
    double y(double v) const { return oy - v * scale; }
};

// The view direction points from the scene toward the viewer (south-west, above).
const point kView{-1 / std::sqrt(3.0), -1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
// Unit length and square to kView and to each other, so two dot products place a point in the
// view. A unit step along x, y or z comes out equally long, about 0.816.
const point kRight{1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
const point kUp{1 / std::sqrt(6.0), 1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void faceColor(int32_t color, double& r, double& g, double& b) {
    static const double palette[8][3] = {{0.75, 0.75, 0.78}, {0.85, 0.35, 0.3}, {0.35, 0.7, 0.35},
                                         {0.35, 0.6, 0.85},  {0.4, 0.75, 0.8},  {0.8, 0.4, 0.8},
                                         {0.85, 0.7, 0.3},   {0.6, 0.6, 0.6}};
    // The remainder makes colours repeat after eight: 10 and -10 both take entry 2.
    const auto* c = palette[static_cast<size_t>(std::abs(color)) % 8];
    r = c[0], g = c[1], b = c[2];
}


// The drawing's X and Y axes through its origin, where the origin is in the panel.
void drawAxes(cairo_t* cr, const Frame& f, double panelW, double panelH) {
    const double ox = f.x(0), oy = f.y(0);
    cairo_set_line_width(cr, 1);
    cairo_set_font_size(cr, 11);
    // Each axis has its own test: the X line needs only the origin's height within the panel, even
    // when the origin lies off to one side.
    if (oy > 0 && oy < panelH) {
        cairo_set_source_rgb(cr, 0.85, 0.45, 0.45);
        cairo_move_to(cr, 4, oy);
        cairo_line_to(cr, panelW - 4, oy);
        cairo_stroke(cr);
        cairo_move_to(cr, panelW - 14, oy - 4);
        cairo_show_text(cr, "X");
    }
    if (ox > 0 && ox < panelW) {
        cairo_set_source_rgb(cr, 0.4, 0.7, 0.4);
        cairo_move_to(cr, ox, 4);
        cairo_line_to(cr, ox, panelH - 4);
        cairo_stroke(cr);
        cairo_move_to(cr, ox + 4, 14);
        cairo_show_text(cr, "Y");
    }
}

// A bar of a round length at the panel's lower left, labelled in the drawing's notation.
void drawScaleBar(cairo_t* cr, const Frame& f, double panelH, const std::vector<ScaleStep>& steps) {
    // The longest bar wanted is 160 pixels, here turned back into drawing units. At scale 2 that
    // is 80, so from steps of 32, 64 and 160 the bar takes 64 and is 128 pixels long. When no step
    // fits, the shortest comes back and the bar runs past 160.
    const ScaleStep step = pickScaleStep(steps, 160 / f.scale);
    if (step.length <= 0) return;
    const double x0 = 16, y = panelH - 14, x1 = x0 + step.length * f.scale;
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x0, y - 5);
    cairo_line_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    cairo_line_to(cr, x1, y - 5);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, x1 + 6, y);
    cairo_show_text(cr, step.label.c_str());
}

}  // namespace

bool renderPng(const std::string& path, host::Host& h, const std::vector<Face>& made, std::string& error,
               PictureSize size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double legendH = 60, panelW = size.width / 2.0, panelH = size.height - legendH;

    // Plan of the drawing (what the macro made drawn lighter), with axes and a scale bar.
    std::set<std::pair<int32_t, int32_t>> madeByMacro;
    h.added.eachAddress([&](const lgl_addr& a) { madeByMacro.insert({a.page, a.ofs}); });
    // Leaves out entities on layers that are off and those without lines, and makes h the current
    // host on the way.
    const std::vector<PlanEntity> plan = planEntities(h);
    Box planBox;
    for (const PlanEntity& e : plan)
        for (const auto& line : e.lines)
            for (const Point2D& q : line) planBox.add(q.x, q.y);
    platform::releaseFontCachesAtExit();
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    if (!planBox.empty()) {
        const Frame f(planBox, 0, 0, panelW, panelH);
        drawAxes(cr, f, panelW, panelH);
        cairo_set_line_width(cr, 1);
        for (const PlanEntity& e : plan) {
            if (madeByMacro.count({e.addr.page, e.addr.ofs})) cairo_set_source_rgb(cr, 0.7, 0.75, 0.85);
            else cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            for (const auto& line : e.lines) {
                // line[0] exists because planLines keeps no line of fewer than two points. The
                // move also keeps this line apart from the one before it, as the entity is stroked
                // once as a whole.
                cairo_move_to(cr, f.x(line[0].x), f.y(line[0].y));
                for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, f.x(line[i].x), f.y(line[i].y));
            }
            cairo_stroke(cr);
        }
        const uint8_t* saved = h.savedSettings();
        drawScaleBar(cr, f, panelH,
                     scaleSteps(recordGet<int32_t>(saved, pgsavevar::unitStyle),
                                recordGet<int32_t>(saved, pgsavevar::precision)));
    }
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, panelW, 10);
    cairo_line_to(cr, panelW, panelH - 10);
    cairo_stroke(cr);

    // Isometric view of the faces, far ones first.
    Box isoBox;
    std::vector<std::pair<double, const Face*>> order;
    for (const Face& face : made) {
        double depth = 0;
        for (const auto& q : face.pts) {
            isoBox.add(dot(q, kRight), dot(q, kUp));
            depth += dot(q, kView);
        }
        // A mean, so the number of corners does not weigh in; a face needs at least one point.
        // Larger is nearer the viewer: a point at 0,0,10 gives about 5.8, one at 10,10,0 about
        // -11.5, which is painted first.
        order.emplace_back(depth / static_cast<double>(face.pts.size()), &face);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!isoBox.empty()) {
        const Frame f(isoBox, panelW, 0, panelW, panelH);
        const point light{-0.3, -0.5, 0.81};
        cairo_set_line_width(cr, 0.6);
        for (const auto& [depth, face] : order) {
            const point n = newellNormal(face->pts);
            const double nl = std::sqrt(dot(n, n));
            // The absolute value makes the winding irrelevant. light is close to unit length, so
            // shade stays between 0.35 and 1: a level face gets 0.35 + 0.65 * 0.81, about 0.88,
            // and a face without area 0.35.
            const double shade = 0.35 + 0.65 * std::fabs(dot(n, light)) / (nl > 0 ? nl : 1);
            double r, g, b;
            faceColor(face->color, r, g, b);
            cairo_move_to(cr, f.x(dot(face->pts[0], kRight)), f.y(dot(face->pts[0], kUp)));
            for (size_t i = 1; i < face->pts.size(); ++i)
                cairo_line_to(cr, f.x(dot(face->pts[i], kRight)), f.y(dot(face->pts[i], kUp)));
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, r * shade, g * shade, b * shade);
            // Keeps the path for the darker outline below; a plain fill would clear it and leave
            // nothing to stroke.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, r * shade * 0.6, g * shade * 0.6, b * shade * 0.6);
            cairo_stroke(cr);
        }
    }

    // Legend.
    int groups = 0;
    // Counts changes between neighbours, so the faces of a group must lie together in made: groups
    // 1, 1, 2 give 2.
    for (size_t i = 0; i < made.size(); ++i)
        if (i == 0 || made[i].group != made[i - 1].group) ++groups;
    const std::string legend1 = "Plan: " + std::to_string(h.drawing().count()) + " entities";
    const std::string legend2 = "Isometric: " + std::to_string(made.size()) + " faces made in " +
                                std::to_string(groups) + (groups == 1 ? " group" : " groups");
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_set_font_size(cr, 15);
    cairo_move_to(cr, 16, panelH + 24);
    cairo_show_text(cr, legend1.c_str());
    cairo_move_to(cr, panelW + 16, panelH + 24);
    cairo_show_text(cr, made.empty() ? "Isometric: no faces made" : legend2.c_str());
    cairo_destroy(cr);

    const std::string temp = tempPathFor(path);
    // A surface that could not be created shows up here: Cairo's drawing calls on it do nothing,
    // and its error comes back as this status.
    const cairo_status_t st = cairo_surface_write_to_png(surface, temp.c_str());
    cairo_surface_destroy(surface);
    std::string why = cairo_status_to_string(st);
    if (!commitTempFile(temp, path, st == CAIRO_STATUS_SUCCESS, why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
