// What the page reads, built on the session thread whenever it waits for the page: the
// state (menu, request, open modal, modeless windows, counts), the plan drawing, and the
// pictures of the shown windows' picture controls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace app::serve {

class Session;

// Versions and counts the worker keeps beside the session.
struct SnapshotInfo {
    uint64_t version = 0;       // counts the publications
    uint64_t planVersion = 0;   // changes when the plan is rebuilt
    uint64_t facesVersion = 0;  // changes when the face buffer is rebuilt
    std::optional<size_t> faces;  // faces in the buffer, once it is laid out
};

// Picture PNGs by key; the key is what /api/picture is asked with.
using Pictures = std::map<std::string, std::string>;
std::string pictureKey(const std::string& window, const std::string& control);
// The pixels each shown picture was last encoded from, and its PNG: a picture that has not
// changed since is not encoded again.
struct EncodedPicture {
    std::string pixels;
    std::string png;
};
using PictureMemo = std::map<std::string, EncodedPicture>;
Pictures windowPictures(Session& s, PictureMemo& memo);

nlohmann::ordered_json stateJson(Session& s, const SnapshotInfo& info, const Pictures& pictures);
// {"entities":[{"addr":[page,ofs],"kind":K,"color":C,"lines":[[x,y,x,y,…],…],
//   "snaps":[x,y,…]},…],
//  "sketch":[{"lines":[[x,y,…],…],"dashed":B},…] (drawn on the display only: the traced
//  path and its offset), "bounds":[x0,y0,x1,y1] or null}; what the macro added is in the
//  face buffer instead.
std::string planJson(Session& s);

}  // namespace app::serve
