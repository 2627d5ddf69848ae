// Fuzz target: the symbol file reader. A file is refused with a reason, or read into a
// symbol that writes to a file which reads back and writes to the same text.
#include <string>

#include "fuzz_support.h"
#include "host/number_limits.h"
#include "host/symbol_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::processHost();
    const std::string path = fuzz::writeScratch("input.dsf", fuzz::text(data, size));
    host::Symbol sym;
    std::string error;
    if (!host::readSymbolFile(path, sym, error)) {
        FUZZ_CHECK(!error.empty(), "a refused symbol file without a reason");
        return 0;
    }
    FUZZ_CHECK(!sym.entities.empty(), "a symbol file without entities was taken");
    for (const entity& e : sym.entities)
        FUZZ_CHECK(host::entityInRange(e), "a symbol entity beyond the limit of numbers was taken");
    const std::string out1 = fuzz::scratchDir() + "/written1.dsf", out2 = fuzz::scratchDir() + "/written2.dsf";
    FUZZ_CHECK(host::writeSymbolFile(sym, out1, error), "a symbol that was read cannot be written: " + error);
    host::Symbol back;
    FUZZ_CHECK(host::readSymbolFile(out1, back, error), "a written symbol does not read back: " + error);
    FUZZ_CHECK(back.entities.size() == sym.entities.size() && back.attributes.size() == sym.attributes.size(),
               "a written symbol reads back with other counts");
    FUZZ_CHECK(host::writeSymbolFile(back, out2, error), "a symbol read back cannot be written: " + error);
    FUZZ_CHECK(fuzz::readScratch("written1.dsf") == fuzz::readScratch("written2.dsf"),
               "a symbol written, read and written again changes");
    return 0;
}
