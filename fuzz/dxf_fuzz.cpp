// Fuzz target: DXF import. A file is refused with a message that names it, or its entities
// land in the drawing with finite coordinates and save to a document that loads again.
#include <string>
#include <vector>

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::processHost();
    const std::string path = fuzz::writeScratch("import.dxf", fuzz::text(data, size));
    host::Host h;
    host::setCurrent(&h);
    std::string error;
    std::vector<std::string> skipped;
    if (!app::importDxf(path, h, error, &skipped)) {
        FUZZ_CHECK(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2,
                   "a refusal that does not name the file and the fault: " + error);
        host::setCurrent(&fuzz::processHost());
        return 0;
    }
    const nlohmann::json saved = app::drawingToJson(h);
    FUZZ_CHECK(fuzz::drawingInRange(h.drawing()), "an entity beyond the limit of numbers entered the drawing");
    FUZZ_CHECK(fuzz::allNumbersFinite(saved), "an imported entity holds a number that is not finite");
    host::Host again;
    host::setCurrent(&again);
    std::string why;
    FUZZ_CHECK(app::drawingFromJson(saved, again, why), "an imported drawing does not load again once saved: " + why);
    FUZZ_CHECK(app::drawingToJson(again) == saved, "an imported drawing loads again to different content");
    host::setCurrent(&fuzz::processHost());
    return 0;
}
