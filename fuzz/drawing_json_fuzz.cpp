// Fuzz target: the drawing file reader. A file is refused with a message that names it, or
// loaded into a drawing that saves to a document which loads again to the same document.
#include <string>

#include "app/formats/drawing_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::processHost();
    const std::string path = fuzz::writeScratch("drawing.json", fuzz::text(data, size));
    host::Host first;
    host::setCurrent(&first);
    std::string error;
    const bool ok = app::loadDrawingFile(path, first, error);
    if (!ok) {
        FUZZ_CHECK(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2,
                   "a refusal that does not name the file and the fault: " + error);
        host::setCurrent(&fuzz::processHost());
        return 0;
    }
    const nlohmann::json saved = app::drawingToJson(first);
    FUZZ_CHECK(fuzz::drawingInRange(first.drawing()), "an entity beyond the limit of numbers entered the drawing");
    FUZZ_CHECK(fuzz::allNumbersFinite(saved), "a loaded drawing holds a number that is not finite");
    host::Host second;
    host::setCurrent(&second);
    std::string again;
    FUZZ_CHECK(app::drawingFromJson(saved, second, again), "a saved drawing does not load again: " + again);
    FUZZ_CHECK(app::drawingToJson(second) == saved, "a saved drawing loads again to different content");
    host::setCurrent(&fuzz::processHost());
    return 0;
}
