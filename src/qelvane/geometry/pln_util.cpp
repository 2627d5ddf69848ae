// The enlargement-profile line check and its arc sampling.
#include "geometry/pln_util.h"

#include <cmath>
#include <numbers>
#include <string>

#include "geometry/util.h"
#include "host/dcal.h"
#include "platform/dialogs.h"

namespace {

// Decides whether a polyline can serve as an enlargement profile and samples arcs into points.
// CheckProfileLine takes its verdict from Problem, where an empty string means suitable and other
// text is the message to show. Problem leaves the walk along the vertices to TravelsOneWay until
// last, which samples each bulge through ArcToPointsRounded.
constexpr double kTwoPi = 2 * std::numbers::pi;

const char* const kNotPolyline = "Selected entity is not a polyline";
const char* const kClosed = "Closed polylines are not suitable";
const char* const kBelowZero = "Lines that go below Y-zero are not suitable";
const char* const kUnreadable = "Selected Line is not suitable";
const char* const kTurnsBack =
    "Line NOT suitable - It must always travel in one x-direction (either left to right or right to left)";

// True when the polyline never runs against direction in x, bulge arcs included.
bool TravelsOneWay(const entity& ent, double direction) {
    polyvert pv{};
    lgl_addr at = ent.polyline.plnfrst;
    for (int guard = 0; guard < 1000000 && polyvert_get(pv, at, ent.polyline.plnfrst); ++guard) {
        if (!pv.last) {
            // With direction 1, a step in x from 5 to 3 gives -2 and fails. A vertical step gives
            // 0 and passes.
            if ((pv.nextpnt.x - pv.pnt.x) * direction < 0) return false;
            // An arc can swing back in x although its end points do not: a half circle from (0,0)
            // to (0,2) leaves x = 0 and returns. Its samples are therefore tested one by one.
            if (pv.shape == 1) {
                point c{};
                double r = 0, a1 = 0, a2 = 0;
                bool ccw = false;
                bulge_to_arc(pv.pnt, pv.nextpnt, pv.bulge, c, r, a1, a2, ccw);
                // Sampling runs with increasing angle, so a clockwise arc is sampled from its far
                // end and the points are turned round afterwards.
                if (!ccw) swapaFloat(a1, a2);
                std::vector<point> pts;
                ArcToPointsRounded(c, 128, pts, r, a1, a2);
                if (!ccw) ReversePoints(pts);  // samples run from the vertex to the next point
                for (size_t k = 1; k < pts.size(); ++k) {
                    if ((pts[k].x - pts[k - 1].x) * direction < 0) return false;
                }
            }
        }
        if (isnil(pv.Next)) break;
        at = pv.Next;
    }
    return true;
}

std::string Problem(const entity& ent) {
    // The type is tested first because the polyline fields mean something only for that kind.
    if (ent.enttype != entPln) return kNotPolyline;
    if (ent.polyline.plnclose) return kClosed;
    point lo{}, hi{};
    ent_extent(ent, lo, hi);
    if (lo.y < 0) return kBelowZero;
    polyvert first{};
    if (!polyvert_get(first, ent.polyline.plnfrst, ent.polyline.plnfrst)) return kUnreadable;
    // A first segment without change in x counts as running to decreasing x.
    const double direction = first.nextpnt.x > first.pnt.x ? 1 : -1;
    return TravelsOneWay(ent, direction) ? std::string() : kTurnsBack;
}

}  // namespace

bool CheckProfileLine(entity ent, bool showMessages) {
    const std::string message = Problem(ent);
    if (message.empty()) return true;
    if (showMessages) {
        wrterr(message.substr(0, 255).c_str(), 0);
        platform::MessageBeep(0);
        // Of the messages above, the below-zero one (43 characters) and the turning-back one are
        // long enough for a box; only the latter has a dash to break at.
        if (message.size() > 40) {
            std::string boxed = message;
            const size_t at = boxed.find(" - ");
            if (at != std::string::npos) boxed.replace(at, 3, ":\r\n\r\n");
            platform::MessageDlg(boxed, platform::MsgType::Error, platform::mbOK);
        }
    }
    return false;
}

void ArcToPointsRounded(const point& centre, int divisions, std::vector<point>& points, double radius,
                        double startAngle, double endAngle) {
    points.clear();
    if (divisions < 1) divisions = 1;
    if (startAngle > endAngle) endAngle += kTwoPi;
    const double span = std::fabs(endAngle - startAngle);
    // nearbyint rounds a tie to the even neighbour.
    int count = static_cast<int>(std::nearbyint(span / (kTwoPi / divisions) + 0.4999)) + 1;
    // A tiny but real arc still needs both its ends.
    if (count == 1 && !RealEqual(startAngle, endAngle)) count = 2;
    const double step = count == 1 ? 0 : span / (count - 1);
    const double from = std::min(startAngle, endAngle);
    for (int k = 0; k < count; ++k) {
        point p{};
        cylind_cart(radius, from + k * step, centre.z, p);
        p.x += centre.x;
        p.y += centre.y;
        points.push_back(p);
    }
}
