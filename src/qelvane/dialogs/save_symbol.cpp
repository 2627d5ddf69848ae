// Save as symbol: chooser, proposed names, parametric entities and the host's symbol calls.
#include "dialogs/save_symbol.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/form.h"
#include "settings/saved_vars.h"

namespace {

// Turns the current profile into a symbol file through the host. A profile of drawing entities is
// saved from those entities; a circle, polygon or rectangle is first built as one new entity
// around the origin from the first item. Both routes gather their entities in selection set 11 and
// end in makeAndWrite, which creates the symbol, attaches the shell thickness and writes it. The
// chooser comes before any change to the drawing or the selection set, so cancelling leaves both
// as they were.
constexpr double kPi = std::numbers::pi;
constexpr double axisTol = 0.00001;
constexpr const char* shellAttr = "vqQelShelTk";

std::string distanceText(double d) {
    char buf[256] = {};
    cvdisst(d, buf);
    buf[255] = '\0';
    return buf;
}

void copyTo(char* dst, const std::string& src) {
    // Cut to 255 characters so that the terminator still fits the 256-byte buffers this writes to.
    const size_t n = std::min<size_t>(src.size(), 255);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Which side of the cutting axis a coordinate lies on: 0 on it (within the tolerance).
int sideOf(double v, int keptSign) {
    if (std::fabs(v) < axisTol) return 0;
    return (v > 0) == (keptSign > 0) ? 1 : -1;
}

// The polygon's vertices clipped to one half; onAxis marks the points lying on the axis.
std::vector<point> clipHalf(const std::vector<point>& verts, tPortion portion, std::vector<bool>& onAxis) {
    // Walks the corners in order, comparing each with the one before it, and adds the crossing
    // point wherever that side passes through the axis. A square with corners at 1 and -1, cut to
    // its top half, gives (-1, 0), (1, 0), (1, 1), (-1, 1) with the first two marked onAxis.
    const bool vertical = portion == lefthalf || portion == righthalf;  // axis x = 0
    const int kept = (portion == tophalf || portion == righthalf) ? 1 : -1;
    auto coord = [vertical](const point& p) { return vertical ? p.x : p.y; };
    auto crossing = [vertical](const point& p, const point& q) {
        // Called just for points on opposite sides of the axis, so the difference in the divisor
        // cannot be zero.
        if (vertical) return point{0, p.y - p.x * (p.y - q.y) / (p.x - q.x), 0};
        return point{p.x - p.y * (p.x - q.x) / (p.y - q.y), 0, 0};
    };
    std::vector<point> out;
    const size_t n = verts.size();
    for (size_t k = 0; k < n; ++k) {
        point p = verts[k];
        const point& q = verts[(k + n - 1) % n];
        const int sp = sideOf(coord(p), kept);
        const int sq = sideOf(coord(q), kept);
        if (sp == 0) {
            (vertical ? p.x : p.y) = 0;
            out.push_back(p);
            onAxis.push_back(true);
        } else if (sp > 0) {
            if (sq < 0) {
                // The side enters the kept half here, so the crossing must go in before the corner
                // to keep the outline in order.
                out.push_back(crossing(p, q));
                onAxis.push_back(true);
            }
            out.push_back(p);
            onAxis.push_back(false);
        } else if (sq > 0) {
            out.push_back(crossing(p, q));
            onAxis.push_back(true);
        }
    }
    return out;
}

void setPolygon(entity& ent, const std::vector<point>& pts, const std::vector<bool>& visible) {
    ent_init(ent, entPly);
    // The host's polygon arrays count from 1 while the vectors count from 0. Points beyond maxpoly
    // are dropped.
    const size_t n = std::min<size_t>(pts.size(), maxpoly);
    ent.polygon.plynpnt = static_cast<int32_t>(n);
    for (size_t i = 0; i < n; ++i) {
        ent.polygon.plypnt[i + 1] = pts[i];
        ent.polygon.plyisln[i + 1] = visible[i];
    }
}

void polygonEntity(const tProfile& item, uint8_t mods, entity& ent) {
    const int n = std::max(3, item.numsides);
    double step = 2 * kPi / n;
    // One mirror without the other reverses the direction in which the corners run. This has to
    // come before first is worked out, as that uses the signed step.
    if (((mods & modHorizMirror) != 0) != ((mods & modVertMirror) != 0)) step = -step;
    // Half a step before straight down, so the first side is level at the bottom. With 4 sides the
    // step is 90 degrees and the corners start at -135 and -45.
    double first = -kPi / 2 - step / 2;
    if (mods & modRotate90) first += kPi / 2;
    if (mods & modRotate180) first += kPi;
    std::vector<point> verts(n);
    for (int k = 0; k < n; ++k) cylind_cart(item.plyradius, first + k * step, 0, verts[k]);
    std::vector<point> pts;
    std::vector<bool> visible;
    if (item.pportion == complete) {
        pts = verts;
        visible.assign(pts.size(), true);
    } else {
        std::vector<bool> onAxis;
        pts = clipHalf(verts, item.pportion, onAxis);
        // An edge is hidden when both its ends lie on the axis: that is the cut itself, not a side
        // of the polygon. The index wraps so that the closing edge is tested too.
        for (size_t i = 0; i < pts.size(); ++i) visible.push_back(!(onAxis[i] && onAxis[(i + 1) % pts.size()]));
    }
    setPolygon(ent, pts, visible);
}

std::string rectangleEntity(const tProfile& item, uint8_t mods, entity& ent) {
    double a = item.width / 2, b = item.height / 2;
    if (mods & modRotate90) std::swap(a, b);
    // Corners run anticlockwise from the lower left, and visible[i] belongs to the edge from
    // corner i to the next.
    std::vector<point> pts = {{-a, -b, 0}, {a, -b, 0}, {a, b, 0}, {-a, b, 0}};
    std::vector<bool> visible(4, true);
    std::string suffix;
    switch (item.rportion) {
        // A half moves the two corners of the lost side onto the axis and hides the edge between
        // them. For 4 by 2 the top half is (-2, 0), (2, 0), (2, 1), (-2, 1) with the first edge
        // hidden.
        case tophalf: pts[0].y = pts[1].y = 0; visible[0] = false; suffix = "_top"; break;
        case bottomhalf: pts[2].y = pts[3].y = 0; visible[2] = false; suffix = "_btm"; break;
        case lefthalf: pts[1].x = pts[2].x = 0; visible[1] = false; suffix = "_lft"; break;
        case righthalf: pts[3].x = pts[0].x = 0; visible[3] = false; suffix = "_rht"; break;
        default: break;
    }
    setPolygon(ent, pts, visible);
    return suffix;
}

// Host selection set 11 made into a symbol, given the shell attribute and written to
// path + ".dsf"; the result reported on the message line and the folder remembered.
void makeAndWrite(const std::string& path, const std::string& symName, const point& ins, int32_t flag1,
                  double thickness, char* symbolFolder) {
    mode_type mode{};
    mode_init(mode);
    mode_ss(mode, symbolSelSet);
    sym_type sym{};
    sym_create(sym, mode, ins, symName.c_str(), flag1, 0);
    attrib atr{};
    atr_init(atr, atr_dis);
    std::strncpy(atr.name, shellAttr, sizeof atr.name - 1);
    atr.rl = thickness;
    atr_add2sym(sym, atr);
    const int32_t result = sym_write(sym, (path + ".dsf").c_str());
    if (result == 0)
        wrterr("Symbol Saved", 0);
    else
        wrterr(("Error " + std::to_string(result) + " saving Symbol").c_str(), 0);
    ssClear(symbolSelSet);
    const std::string folder = platform::extractFilePath(path);
    // The folder is kept whatever sym_write returned, both in the caller's buffer and as a saved
    // variable, so the next chooser opens there.
    if (symbolFolder != nullptr) copyTo(symbolFolder, folder);
    saveStrVar("vqQelSymPath", folder, true);
}

}  // namespace

bool ChooseSymbolFile(std::string& fileName, const std::string& initialFolder, uintptr_t window, bool mustExist) {
    platform::FileRequest request;
    request.title = "Select Symbol File";
    request.filter = "DataCAD Symbol Files|*.dsf";
    request.defaultExt = "dsf";
    request.initialDir = initialFolder;
    request.fileName = fileName;
    request.mustExist = mustExist;
    std::optional<std::string> chosen = platform::OpenFileDialog(request);
    if (chosen) {
        std::string path = *chosen;
        // makeAndWrite appends ".dsf" itself, so an ending left here would be doubled. On Cancel
        // fileName keeps its proposed value.
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".dsf") == 0) path.resize(path.size() - 4);
        if (path.size() > 255) path.resize(255);
        fileName = path;
    }
    platform::SetWindowPos(window, platform::StackOp{});
    return chosen.has_value();
}

// Proposed names contain formatted distances, whose foot, inch and fraction marks would not do in
// a file name: 1/2" becomes 1-2. with a full stop at the end.
std::string CleanSymbolName(std::string name) {
    for (char& c : name) {
        switch (c) {
            case '\'': case '"': c = '.'; break;
            case '/': case '\\': case '>': case '<': c = '-'; break;
            case ':': case '|': c = '_'; break;
            case '*': case '?': c = ' '; break;
            default: break;
        }
    }
    return name;
}

bool ParametricSymbolEntity(const tProfile& item, uint8_t mods, entity& ent, std::string& proposedName) {
    switch (item.ProfileType) {
        case p_circle: {
            proposedName = "Circle" + distanceText(item.radius);
            if (item.cportion == complete) {
                ent_init(ent, entCrc);
                ent.circle.crccent = point{0, 0, 0};
                ent.circle.crcrad = item.radius;
                ent.circle.crcbang = 0;
                ent.circle.crceang = 2 * kPi;
                return true;
            }
            // Indexed by tPortion, so both tables must follow the order of that enum. Each half is
            // an arc of 180 degrees from its start: the right half runs from 270 to 450 degrees,
            // passing through 0.
            static constexpr double starts[] = {0, 0, kPi, kPi / 2, 3 * kPi / 2};
            static constexpr const char* names[] = {"", "top", "bottom", "left", "right"};
            const int p = item.cportion <= righthalf ? item.cportion : 0;
            ent_init(ent, entArc);
            ent.arc.arccent = point{0, 0, 0};
            ent.arc.arcrad = item.radius;
            ent.arc.arcbang = starts[p];
            ent.arc.arceang = starts[p] + kPi;
            proposedName += names[p];
            return true;
        }
        case p_polygon:
            polygonEntity(item, mods, ent);
            proposedName = "Polygon" + std::to_string(item.numsides) + "_" + distanceText(item.plyradius);
            return true;
        case p_rectangle: {
            const std::string suffix = rectangleEntity(item, mods, ent);
            proposedName = "Rect_" + distanceText(item.width) + "x" + distanceText(item.height) + suffix;
            return true;
        }
        default: return false;
    }
}

void SaveProfileAsSymbol(ProfileDef& profile, double shellThickness, char* symbolFolder, uintptr_t hostWindow) {
    if (profile.profiles == nullptr || profile.profiles->empty()) {
        platform::MessageBeep(0);
        return;
    }
    const tProfile first = profile.profiles->front();
    // Copied to a string now, because makeAndWrite later overwrites the symbolFolder buffer.
    const std::string initialFolder = symbolFolder != nullptr ? symbolFolder : "";
    if (first.ProfileType == p_entity) {
        std::string path;
        if (!ChooseSymbolFile(path, initialFolder, hostWindow, false)) return;
        ssClear(symbolSelSet);
        for (const tProfile& item : *profile.profiles) {
            entity ent{};
            // An entity that can no longer be read is left out and the rest are still saved.
            if (ent_get(ent, item.adr)) ssAdd(symbolSelSet, ent);
        }
        makeAndWrite(path, path, profile.refPoint, 0, shellThickness, symbolFolder);
        return;
    }
    entity ent{};
    std::string name;
    if (!ParametricSymbolEntity(first, profile.mods, ent, name)) return;  // symbol profiles
    std::string path = CleanSymbolName(name);
    if (!ChooseSymbolFile(path, initialFolder, hostWindow, false)) return;
    ent_add(ent);
    // The entity is read back through the address it has once added, so that the colour, the
    // attribute and the selection below apply to the stored entity.
    ent_get(ent, ent.addr);
    ent.color = 1;
    ent_update(ent);
    attrib atr{};
    atr_init(atr, atr_dis);
    std::strncpy(atr.name, shellAttr, sizeof atr.name - 1);
    atr.rl = shellThickness;
    atr_add2ent(ent, atr);
    // The entity was built around the origin, so the profile's reference point moves there to
    // match the insertion point of the symbol.
    profile.refPoint = point{0, 0, 0};
    ssClear(symbolSelSet);
    ssAdd(symbolSelSet, ent);
    makeAndWrite(path, platform::extractFileName(path), point{0, 0, 0}, 1, shellThickness, symbolFolder);
}
