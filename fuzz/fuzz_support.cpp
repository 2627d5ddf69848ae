// Scratch files and the process host of the fuzz targets.
#include "fuzz_support.h"

#include "host/number_limits.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzz {

namespace {
// Owns the scratch folder for the life of the process. The destructor runs only on a normal exit:
// fail() ends in abort(), so the folder and the last written input stay behind after a broken
// invariant.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp replaces the six X's in place, hence a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "qelvane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) fail(__FILE__, __LINE__, "no scratch folder");
        dir = pattern;
    }
    ~Scratch() {
        // With an error_code, a failed removal is ignored instead of throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
}  // namespace

const std::string& scratchDir() {
    static Scratch s;
    return s.dir;
}

std::string writeScratch(const std::string& name, const std::string& bytes) {
    std::string path = scratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail(__FILE__, __LINE__, "cannot write " + path);
    return path;
}

std::string readScratch(const std::string& name) {
    std::ifstream in(scratchDir() + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Walks arrays and objects recursively. Integers, strings, booleans and null pass, since only
// floats can hold NaN or infinity.
bool allNumbersFinite(const nlohmann::json& doc) {
    if (doc.is_number_float()) return std::isfinite(doc.get<double>());
    if (doc.is_structured())
        for (const auto& item : doc)
            if (!allNumbersFinite(item)) return false;
    return true;
}

bool drawingInRange(const host::Drawing& d) {
    for (const lgl_addr& a : d.addresses()) {
        entity e{};
        // An address that cannot be read back counts as a failure too.
        if (!d.get(a, e) || !host::entityInRange(e)) return false;
        for (const host::StoredVertex& v : d.vertices(a))
            if (!host::pointInRange(v.pnt) || !host::numberInRange(v.bulge)) return false;
    }
    return true;
}

host::Host& processHost() {
    // setCurrent runs only on the first call, so a target that installs its own host must make
    // this one current again before it returns.
    static host::Host* h = [] {
        static host::Host hostObject;
        hostObject.setHome(scratchDir());
        host::setCurrent(&hostObject);
        return &hostObject;
    }();
    return *h;
}

}  // namespace fuzz
