// The bundled examples and the demo that runs them: each example is a folder holding a drawing
// (drawing.json or drawing.dxf) and a session script (session.script).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct Example {
    std::string name;                  // the folder's name
    std::filesystem::path drawing;     // drawing.json, else drawing.dxf
    std::filesystem::path script;      // session.script; empty when the folder has none
};

// $QELVANE_EXAMPLES, else the examples folder of the source tree.
std::filesystem::path examplesFolder();
// The examples in the folder, by name; folders without a drawing are not examples.
std::vector<Example> findExamples(const std::filesystem::path& folder);

// The files the demo writes for one example into outDir: NAME.obj, .stl, .glb, .dxf (the
// polygons made), NAME.png (the picture) and NAME.jsonl (the transcript).
struct ExampleOutputs {
    std::string obj, stl, glb, dxf, png, transcript;
};
ExampleOutputs exampleOutputs(const std::filesystem::path& outDir, const std::string& name);

}  // namespace app
