// Pictures with Cairo.
#include "app/render_png.h"
#include "platform/font_caches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <cmath>
#include <limits>
#include <mutex>

#include "app/file_io.h"

namespace app {
namespace {

// Draws one PNG with two panels above a legend: the plan of the drawing's entities on the left,
// the made faces in isometric view on the right. planOutline turns an entity into polylines in
// drawing units; renderPng gathers these and the faces, measures each set with a Box, and a Frame
// maps that box to pixels. Measuring must finish before drawing starts, since the scale depends on
// the whole box.
constexpr double kPi = 3.14159265358979323846;

// Starts inside out, so the first add sets all four edges and empty() holds until then. x0 must
// stay declared first, since the other initialisers read it.
struct Box {
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x0 > x1; }
};

// Maps a box into a panel, keeping proportions; y grows upward in the drawing.
struct Frame {
    double scale = 1, ox = 0, oy = 0;
    // Leaves 20 pixels free on each side and takes the smaller scale so both directions fit: a box
    // of 100 by 50 in a panel of 440 by 340 gives min(4, 6) = 4. The 1e-9 floor keeps a flat box,
    // such as one horizontal line, from dividing by zero.
    Frame(const Box& b, double px, double py, double pw, double ph) {
        const double w = std::max(b.x1 - b.x0, 1e-9), hgt = std::max(b.y1 - b.y0, 1e-9);
        scale = std::min((pw - 40) / w, (ph - 40) / hgt);
        ox = px + pw / 2 - (b.x0 + b.x1) / 2 * scale;
        oy = py + ph / 2 + (b.y0 + b.y1) / 2 * scale;
    }
    double x(double v) const { return ox + v * scale; }
    double y(double v) const { return oy - v * scale; }
};

// Angles are in radians, swept counter-clockwise. An end at or before the start is raised by full
// turns, so equal angles give a whole circle. A quarter turn gets 18 pieces and 19 points; a tiny
// arc still gets 4 pieces.
void arcPoints(const point& c, double r, double a0, double a1, double z, std::vector<point>& out) {
    while (a1 <= a0) a1 += 2 * kPi;
    const int n = std::max(4, static_cast<int>((a1 - a0) / (2 * kPi) * 72));
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), z});
    }
}

// The view direction points from the scene toward the viewer (south-west, above).
const point kView{-1 / std::sqrt(3.0), -1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
// With kView these form unit vectors at right angles: the dot products with kRight and kUp are a
// point's picture coordinates, the one with kView its nearness to the viewer. Change all three
// together.
const point kRight{1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
const point kUp{1 / std::sqrt(6.0), 1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void faceColor(int32_t color, double& r, double& g, double& b) {
    static const double palette[8][3] = {{0.75, 0.75, 0.78}, {0.85, 0.35, 0.3}, {0.35, 0.7, 0.35},
                                         {0.35, 0.6, 0.85},  {0.4, 0.75, 0.8},  {0.8, 0.4, 0.8},
                                         {0.85, 0.7, 0.3},   {0.6, 0.6, 0.6}};
    const auto* c = palette[static_cast<size_t>(std::abs(color)) % 8];
    r = c[0], g = c[1], b = c[2];
}


}  // namespace

// Only polygons, slabs and polylines go through e.Matrix. An unlisted kind gives an empty list,
// while a listed kind without points gives one empty line, so callers must check a line's length.
std::vector<std::vector<point>> planOutline(host::Host& h, const entity& e) {
    std::vector<std::vector<point>> out(1);
    auto& p = out[0];
    switch (e.enttype) {
        case entLin: p = {e.line.linpt1, e.line.linpt2}; break;
        case entLn3: p = {e.line3d.ln3pt1, e.line3d.ln3pt2}; break;
        case entArc: arcPoints(e.arc.arccent, e.arc.arcrad, e.arc.arcbang, e.arc.arceang, 0, p); break;
        case entCrc: arcPoints(e.circle.crccent, e.circle.crcrad, 0, 2 * kPi, 0, p); break;
        case entEll: {
            const double a0 = e.ellipse.ellbang, a1 = e.ellipse.elleang > a0 ? e.ellipse.elleang : e.ellipse.elleang + 2 * kPi;
            // Takes 72 pieces however short the sweep; each point is placed on the unrotated
            // ellipse, then turned by ellang.
            for (int i = 0; i <= 72; ++i) {
                const double t = a0 + (a1 - a0) * i / 72;
                const double x = e.ellipse.ellrad.x * std::cos(t), y = e.ellipse.ellrad.y * std::sin(t);
                const double c = std::cos(e.ellipse.ellang), s = std::sin(e.ellipse.ellang);
                p.push_back({e.ellipse.ellcent.x + x * c - y * s, e.ellipse.ellcent.y + x * s + y * c, 0});
            }
            break;
        }
        case entPly:
            // Points are read from index 1, and the clamp holds the index to maxpoly whatever
            // plynpnt says.
            for (int i = 1; i <= std::clamp(e.polygon.plynpnt, 0, maxpoly); ++i) p.push_back(transformPoint(e.Matrix, e.polygon.plypnt[i]));
            if (!p.empty()) p.push_back(p.front());
            break;
        case entSlb:
            for (int i = 1; i <= std::clamp(e.slab.slbnpnt, 0, maxpoly); ++i) p.push_back(transformPoint(e.Matrix, e.slab.slbpnt[i]));
            if (!p.empty()) p.push_back(p.front());
            break;
        case entBez:
            for (int i = 1; i <= std::clamp(e.bezier.beznpnt, 0, maxcurve); ++i) p.push_back(e.bezier.bezpnt[i]);
            break;
        case entBsp:
            for (int i = 1; i <= std::clamp(e.bspline.bspnpnt, 0, maxcurve); ++i) p.push_back(e.bspline.bsppnt[i]);
            break;
        case entPln: {
            auto vs = h.drawing().vertices(e.addr);
            const size_t n = vs.size();
            for (size_t i = 0; i < n; ++i) {
                const point a = vs[i].pnt;
                if (i + 1 == n && !e.polyline.plnclose) {
                    p.push_back(a);
                    break;
                }
                const point b = vs[(i + 1) % n].pnt;
                // A bulge near zero is a straight segment; it must leave here because tan(inc / 2)
                // below would come out as zero.
                if (std::fabs(vs[i].bulge) < 1e-9) {
                    p.push_back(a);
                    if (i + 1 == n) p.push_back(b);
                    continue;
                }
                // A bulge arc: the included angle is 4·atan(bulge); its centre lies left of the
                // chord for a counter-clockwise arc of less than a half turn.
                const double inc = 4 * std::atan(vs[i].bulge);
                const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
                // A bulge of 1 from (0,0) to (2,0) gives inc = pi, off near 0, centre (1,0) and
                // start angle pi, so the arc passes (1,-1). A negative bulge makes inc negative
                // and the sweep clockwise.
                const double off = chord / 2 / std::tan(inc / 2);
                const double cx = (a.x + b.x) / 2 - dy / chord * off, cy = (a.y + b.y) / 2 + dx / chord * off;
                const double r = std::hypot(a.x - cx, a.y - cy), a0 = std::atan2(a.y - cy, a.x - cx);
                // Sixteen points per arc, the start included and the end left out, since the next
                // segment begins there.
                for (int k = 0; k < 16; ++k) {
                    const double t = a0 + inc * k / 16;
                    p.push_back({cx + r * std::cos(t), cy + r * std::sin(t), a.z});
                }
                if (i + 1 == n) p.push_back(b);
            }
            if (e.polyline.plnclose && !p.empty()) p.push_back(p.front());
            for (auto& q : p) q = transformPoint(e.Matrix, q);
            break;
        }
        default: out.clear(); break;
    }
    return out;
}

bool renderPng(const std::string& path, host::Host& h, const std::vector<Face>& made, std::string& error,
               PictureSize size) {
    // Cairo returns no null here: a surface that failed stays in an error state, drawing on it
    // does nothing, and the PNG write below reports the status.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const double legendH = 60, panelW = size.width / 2.0, panelH = size.height - legendH;

    // Plan of the drawing (what the macro made drawn lighter).
    std::vector<std::pair<std::vector<point>, bool>> plan;
    std::set<std::pair<int32_t, int32_t>> madeByMacro;
    h.added.eachAddress([&](const lgl_addr& a) { madeByMacro.insert({a.page, a.ofs}); });
    for (const auto& addr : h.drawing().addresses()) {
        entity e;
        if (!h.drawing().get(addr, e)) continue;
        const bool made = madeByMacro.count({addr.page, addr.ofs}) > 0;
        for (auto& line : planOutline(h, e)) plan.emplace_back(std::move(line), made);
    }
    Box planBox;
    for (const auto& [line, m] : plan)
        for (const auto& q : line) planBox.add(q.x, q.y);
    if (!planBox.empty()) {
        const Frame f(planBox, 0, 0, panelW, panelH);
        cairo_set_line_width(cr, 1);
        for (const auto& [line, m] : plan) {
            if (line.size() < 2) continue;
            if (m) cairo_set_source_rgb(cr, 0.7, 0.75, 0.85);
            else cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_move_to(cr, f.x(line[0].x), f.y(line[0].y));
            for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, f.x(line[i].x), f.y(line[i].y));
            cairo_stroke(cr);
        }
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
        order.emplace_back(depth / static_cast<double>(face.pts.size()), &face);
    }
    // No depth buffer is kept: a later face simply paints over an earlier one, so this order
    // decides what hides what.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!isoBox.empty()) {
        const Frame f(isoBox, panelW, 0, panelW, panelH);
        const point light{-0.3, -0.5, 0.81};
        cairo_set_line_width(cr, 0.6);
        for (const auto& [depth, face] : order) {
            const point n = newellNormal(face->pts);
            const double nl = std::sqrt(dot(n, n));
            // The absolute value makes the winding of a face irrelevant, and dividing by nl takes
            // out the normal's length: (0,0,2) gives 0.35 + 0.65 * 0.81, about 0.88. A face
            // without area has a zero normal and gets 0.35.
            const double shade = 0.35 + 0.65 * std::fabs(dot(n, light)) / (nl > 0 ? nl : 1);
            double r, g, b;
            faceColor(face->color, r, g, b);
            cairo_move_to(cr, f.x(dot(face->pts[0], kRight)), f.y(dot(face->pts[0], kUp)));
            for (size_t i = 1; i < face->pts.size(); ++i)
                cairo_line_to(cr, f.x(dot(face->pts[i], kRight)), f.y(dot(face->pts[i], kUp)));
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, r * shade, g * shade, b * shade);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, r * shade * 0.6, g * shade * 0.6, b * shade * 0.6);
            cairo_stroke(cr);
        }
    }

    // Legend.
    int groups = 0;
    // Counts changes between neighbours: groups 1, 1, 2 give 2, and a group that came back later
    // would count again.
    for (size_t i = 0; i < made.size(); ++i)
        if (i == 0 || made[i].group != made[i - 1].group) ++groups;
    const std::string legend1 = "Plan: " + std::to_string(h.drawing().count()) + " entities";
    const std::string legend2 = "Isometric: " + std::to_string(made.size()) + " faces made in " +
                                std::to_string(groups) + (groups == 1 ? " group" : " groups");
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    platform::releaseFontCachesAtExit();
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 15);
    cairo_move_to(cr, 16, panelH + 24);
    cairo_show_text(cr, legend1.c_str());
    cairo_move_to(cr, panelW + 16, panelH + 24);
    cairo_show_text(cr, made.empty() ? "Isometric: no faces made" : legend2.c_str());
    cairo_destroy(cr);

    // Cairo writes to the temporary path, and commitTempFile is told whether that worked; when it
    // returns false, error gets the path and the reason.
    const std::string temp = tempPathFor(path);
    const cairo_status_t st = cairo_surface_write_to_png(surface, temp.c_str());
    cairo_surface_destroy(surface);
    std::string why = cairo_status_to_string(st);
    if (!commitTempFile(temp, path, st == CAIRO_STATUS_SUCCESS, why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
