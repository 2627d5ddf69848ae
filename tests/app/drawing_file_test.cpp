// Drawing files: every kind survives a save and a load; bad files are refused with a
// message that names the entity and the key.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/formats/drawing_file.h"
#include "app/formats/file_io.h"
#include "host/settings_records.h"

using nlohmann::json;

namespace {

// Wraps an entity array in the smallest document these tests load. Its layer list holds just
// "Default" and "Walls", so an entity that names another layer, such as "Roof" in the refusal
// cases, has nowhere to go and must be refused.
json doc(json entities) {
    return {{"format", "qelvane-drawing"}, {"version", 1}, {"layers", {"Default", "Walls"}}, {"entities", entities}};
}

// One entity of every kind with every field set to a value that differs from its default.
const json kEveryKind = json::parse(R"([
 {"kind":"line","layer":"Walls","color":3,"group":2,"linpt1":[1,2,3],"linpt2":[960,5,96]},
 {"kind":"circle","crccent":[10,20,0],"crcrad":48,"crcbang":0.5,"crceang":6.0,"crcbase":1,"crchite":50},
 {"kind":"bezier","bezbase":2,"bezhite":30,"bezpnt":[[0,0,0],[10,20,0],[30,20,0],[40,0,0]]},
 {"kind":"arc","arccent":[0,0,0],"arcrad":100,"arcbang":0,"arceang":1.5708,"arcbase":4,"archite":12},
 {"kind":"ellipse","ellcent":[5,6,0],"ellrad":[40,20,0],"ellbang":0.1,"elleang":3.0,"ellang":0.7,"ellBase":1,"ellHite":9},
 {"kind":"text","txtpnt":[1,1,2],"txtpnt2":[0,0,40],"txtsize":12,"txtang":0.3,"txtaspect":0.9,"txtslant":0.1,"txtstr":"Hall \"A\""},
 {"kind":"line3d","ln3pt1":[0,0,0],"ln3pt2":[10,20,30]},
 {"kind":"bspline","bspbase":0,"bsphite":5,"bsporder":3,"bsppnt":[[0,0,0],[10,10,0],[20,0,0],[30,10,0]]},
 {"kind":"arc3d","ar3div":24,"ar3rad":64,"ar3bang":0.2,"ar3eang":2.2,
  "Matrix":[[1,0,0,5],[0,0,-1,6],[0,1,0,7],[0,0,0,1]]},
 {"kind":"polygon","plypnt":[[0,0,0],[10,0,0],[10,10,5]],"plyisln":[true,false,true],
  "attributes":[{"name":"vqQelEnlProf","type":"real","value":12},{"name":"tag","type":"string","value":"x"}]},
 {"kind":"cylinder","cyldiv":16,"cylrad":8,"cyllen":96,"cylbang":0,"cyleang":6.28,"cylclose":true},
 {"kind":"cone","condiv":12,"conrad":10,"concent":[0,0,40],"conbang":0,"coneang":3.14,"conclose":true},
 {"kind":"block","blkpnt":[[0,0,0],[10,0,0],[0,10,0],[0,0,10]]},
 {"kind":"slab","slbthick":[0,0,8],"slbpnt":[[0,0,0],[20,0,0],[20,20,0],[0,20,0]],"slbisln":[true,true,false,true]},
 {"kind":"trncone","trndiv":20,"trncent":[0,0,50],"trnrad1":10,"trnrad2":5,"trnbang":0,"trneang":6.28,"trnclose":false},
 {"kind":"polyline","plnclose":true,"plbase":0,"plnhite":24,
  "vertices":[{"pnt":[0,0,0],"bulge":0.414},{"pnt":[100,0,0]},{"pnt":[100,100,0],"hidden":true}]}
])");

// Every key given in `in` comes back with the same value in `out` (numbers within 1e-9).
void expectContains(const json& in, const json& out, const std::string& where) {
    // The check runs one way for objects: extra keys in `out`, such as fields written with their
    // defaults, pass unnoticed, while a key missing from `out` fails. The argument order therefore
    // matters, with the expected JSON first.
    if (in.is_object()) {
        ASSERT_TRUE(out.is_object()) << where;
        for (const auto& [k, v] : in.items()) {
            // A fatal failure here returns from this call alone, and the callers up the recursion
            // go on with their other keys. It has to come before out[k], because operator[] on a
            // const json object with a missing key is undefined.
            ASSERT_TRUE(out.contains(k)) << where << " lost " << k;
            // `where` grows with the depth, so a failure names the exact value: the second control
            // point's x of the bezier is reported as "entity 2.bezpnt[1][0]".
            expectContains(v, out[k], where + "." + k);
        }
    } else if (in.is_array()) {
        ASSERT_TRUE(out.is_array()) << where;
        // Unlike objects, arrays must match in length, so a point or vertex too many also fails.
        // Equal sizes also keep out[i] below within range.
        ASSERT_EQ(in.size(), out.size()) << where;
        for (size_t i = 0; i < in.size(); ++i) expectContains(in[i], out[i], where + "[" + std::to_string(i) + "]");
    } else if (in.is_number()) {
        // Both sides are read as double, so an integer in the input matches the same value written
        // back as a real, 48 against 48.0.
        EXPECT_NEAR(in.get<double>(), out.get<double>(), 1e-9) << where;
    } else {
        // Strings, booleans and null have no tolerance and must be equal.
        EXPECT_EQ(in, out) << where;
    }
}

// Data goes from JSON into one host, out to a file, into a second host and back to JSON. The
// result is compared with the original input and not with the first host's output, so a field
// dropped by the very first read is caught too.
TEST(DrawingFile, EveryKindSurvivesSaveAndLoad) {
    host::Host first;
    std::string error;
    json input = doc(kEveryKind);
    input["settings"] = {{"unitStyle", 3}, {"angleStyle", 1}, {"zBase", 12.5}, {"zHeight", 96}, {"zUser1", 7},
                         {"zUser2", -8}, {"circleDivs", 48}, {"layerSearch", true}};
    // These attributes belong to the document itself; the polygon in kEveryKind carries its own
    // list.
    input["attributes"] = {{{"name", "vqQelCapEnd"}, {"type", "int"}, {"value", 1}},
                           {{"name", "vqQelRef"}, {"type", "point"}, {"value", {1, 2, 3}}}};
    ASSERT_TRUE(app::drawingFromJson(input, first, error)) << error;
    // The values are read straight from the host's records, which shows that the input reached
    // them without relying on drawingToJson. Settings from the one JSON object end up in two
    // records: unitStyle in the saved settings, zBase and circleDivs in the global ones.
    EXPECT_EQ(recordGet<int32_t>(first.savedSettings(), pgsavevar::unitStyle), 3);
    EXPECT_EQ(recordGet<double>(first.globalSettings(), pgsv::zBase), 12.5);
    EXPECT_EQ(recordGet<int32_t>(first.globalSettings(), pgsv::circleDivs), 48);

    const auto path = std::filesystem::temp_directory_path() / "qelvane_drawing_roundtrip.json";
    ASSERT_TRUE(app::saveDrawingFile(path.string(), first, error)) << error;
    std::string text;
    ASSERT_TRUE(app::readWholeFile(path.string(), text, error));
    // The comparison is byte for byte, so indent (one space), key order and the final newline all
    // count. The `replace` handler makes dump substitute invalid UTF-8 where it would otherwise
    // throw.
    EXPECT_EQ(text, app::drawingToJson(first).dump(1, ' ', false, json::error_handler_t::replace) + "\n")
        << "the file is written entity by entity, as the whole document would be";
    // An empty host, so whatever it holds after the load came from the file.
    host::Host second;
    ASSERT_TRUE(app::loadDrawingFile(path.string(), second, error)) << error;
    const json out = app::drawingToJson(second);
    std::filesystem::remove(path);
    expectContains(input["settings"], out["settings"], "settings");
    expectContains(input["attributes"], out["attributes"], "attributes");
    // Entities are matched by position, so the count must agree before indexing and the save must
    // keep their order.
    ASSERT_EQ(out["entities"].size(), kEveryKind.size());
    for (size_t i = 0; i < kEveryKind.size(); ++i)
        expectContains(kEveryKind[i], out["entities"][i], "entity " + std::to_string(i));
}

// A file read as it is parsed meets its entities before or after the layers they name; an
// entity without a layer goes to the current layer the file gives, wherever that comes.
TEST(DrawingFile, EntitiesFindTheirLayersWhereverTheFileListsThem) {
    const std::string entities = R"("entities":[{"kind":"line","layer":"Roof","linpt2":[1,0,0]},
        {"kind":"line","linpt2":[2,0,0]},{"kind":"line","layer":"Default","linpt2":[3,0,0]}])";
    // "Walls" is the current layer but neither the first in the list nor named by an entity. The
    // second line can land there only through currentLayer, not by falling back to "Default".
    const std::string head = R"("format":"qelvane-drawing","version":1,"layers":["Default","Roof","Walls"],
        "currentLayer":"Walls")";
    const auto path = std::filesystem::temp_directory_path() / "qelvane_drawing_order.json";
    // The first text puts the entities ahead of everything else, so "Roof" and the current layer
    // are still unknown when the lines are met; the second text is the easy order. Both must give
    // the same three layers.
    for (const std::string& text : {"{" + entities + "," + head + "}", "{" + head + "," + entities + "}"}) {
        std::string error;
        ASSERT_TRUE(app::writeFileAtomic(path.string(), text, error));
        host::Host h;
        ASSERT_TRUE(app::loadDrawingFile(path.string(), h, error)) << error;
        const json out = app::drawingToJson(h);
        ASSERT_EQ(out["entities"].size(), 3u);
        EXPECT_EQ(out["entities"][0]["layer"], "Roof");
        EXPECT_EQ(out["entities"][1]["layer"], "Walls");
        EXPECT_EQ(out["entities"][2]["layer"], "Default");
    }
    std::filesystem::remove(path);
}

TEST(DrawingFile, BadDocumentsNameTheEntityAndKey) {
    // Indices in messages count from 0, for entities as for vertices and attribute items. The
    // first case and the arc case put an acceptable entity before the bad one, so "entity 1"
    // proves the index is counted. The colour 4294967296 is 2^32, one more than 32 bits hold, and
    // would become 0 if it were simply cut down. The 14-character attribute name is refused, while
    // the 12-character vqQelEnlProf in kEveryKind loads.
    const struct {
        json entities;
        const char* message;
    } cases[] = {
        {json::parse(R"([{"kind":"line","linpt1":[0,0,0],"linpt2":[1,1,0]},{"kind":"circle","crcrad":"big"}])"),
         "entity 1: key \"crcrad\""},
        {json::parse(R"([{"kind":"line","linpt1":[0,0,0],"colour":2}])"), "entity 0: unknown key \"colour\""},
        {json::parse(R"([{"kind":"spiral"}])"), "entity 0: key \"kind\""},
        {json::parse(R"([{"kind":"polygon","plypnt":[[0,0,0],[1,0,0]]}])"), "entity 0: key \"plypnt\""},
        {json::parse(R"([{"kind":"polygon","plypnt":[[0,0,0],[1,0,0],[1,1,0]],"plyisln":[true]}])"),
         "entity 0: key \"plyisln\""},
        {json::parse(R"([{"kind":"polyline","vertices":[{"pnt":[0,0,0]},{"pnt":[1,0,0],"bulge":"x"}]}])"),
         "entity 0: key \"vertices\": vertex 1: key \"bulge\""},
        {json::parse(R"([{"kind":"line","layer":"Roof"}])"), "entity 0: key \"layer\""},
        {json::parse(R"([{"kind":"arc","arcrad":1e15,"arccent":[0,0]},{"kind":"arc","Matrix":[[1,0,0,0]]}])"),
         "entity 1: key \"Matrix\""},
        {json::parse(R"([{"kind":"line","attributes":[{"name":"waytoolongname","type":"int","value":1}]}])"),
         "entity 0: key \"attributes\": item 0: key \"name\""},
        {json::parse(R"([{"kind":"line","color":4294967296}])"), "entity 0: key \"color\""},
    };
    // Each through a document in memory and through a file, which is read as it is parsed.
    const auto path = std::filesystem::temp_directory_path() / "qelvane_drawing_bad.json";
    for (const auto& c : cases) {
        // One host for each route, so entities left by one cannot upset the other's count.
        host::Host h, fromFile;
        std::string error;
        EXPECT_FALSE(app::drawingFromJson(doc(c.entities), h, error)) << c.message;
        // A substring search leaves room for text around the message, such as the path that file
        // errors carry.
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        // In the first case a valid line precedes the bad circle, so a count of 0 means that
        // entities already accepted are not left in the drawing when a later one fails.
        EXPECT_EQ(h.drawing().count(), 0u) << "a refused file must add nothing";
        ASSERT_TRUE(app::writeFileAtomic(path.string(), doc(c.entities).dump(), error));
        EXPECT_FALSE(app::loadDrawingFile(path.string(), fromFile, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        EXPECT_EQ(fromFile.drawing().count(), 0u) << "a refused file must add nothing";
    }
    std::filesystem::remove(path);
}

TEST(DrawingFile, UnreadableFilesNameTheFile) {
    const auto dir = std::filesystem::temp_directory_path();
    // The cases run from broken syntax to a bad value. 1e999 is well-formed JSON but too large for
    // a double, so the parser itself rejects it and the message is the same as for the truncated
    // file. unitStyle 9 parses and is refused for its value, where 3 loads in the round trip
    // above.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"qelvane_trunc.json", R"({"format":"qelvane-drawing","version":1,"entities":[)", "not valid JSON"},
        {"qelvane_huge.json", R"({"format":"qelvane-drawing","version":1,"settings":{"zBase":1e999}})", "not valid JSON"},
        {"qelvane_other.json", R"({"format":"something","version":1})", "key \"format\""},
        {"qelvane_extra.json", R"({"format":"qelvane-drawing","version":1,"entitys":[]})", "unknown key \"entitys\""},
        {"qelvane_units.json", R"({"format":"qelvane-drawing","version":1,"settings":{"unitStyle":9}})", "unitStyle"},
    };
    for (const auto& c : cases) {
        const auto path = (dir / c.name).string();
        std::string error;
        ASSERT_TRUE(app::writeFileAtomic(path, c.text, error));
        host::Host h;
        EXPECT_FALSE(app::loadDrawingFile(path, h, error));
        // The full path must appear as it was passed in, beside the reason checked on the next
        // line.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        std::filesystem::remove(path);
    }
    host::Host h;
    std::string error;
    // Nothing is written under this name, so opening fails before any parsing, and the message
    // must still say which file was meant.
    EXPECT_FALSE(app::loadDrawingFile((dir / "qelvane_no_such_file.json").string(), h, error));
    EXPECT_NE(error.find("qelvane_no_such_file.json"), std::string::npos);
}

}  // namespace
