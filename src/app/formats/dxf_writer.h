// A DXF group writer for dxflib's entity and section helpers that gathers its text in an
// output file's buffer, rather than flushing the file after every real number. It writes the
// same text as dxflib's own ASCII writer.
#pragma once

#include <dxflib/dl_writer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/formats/output_file.h"

namespace app {

class DxfWriter : public DL_Writer {
public:
    DxfWriter(OutputFile& out, DL_Codes::version version) : DL_Writer(version), out_(out) {}

    void dxfReal(int gc, double value) const override;
    void dxfInt(int gc, int value) const override;
    void dxfHex(int gc, int value) const override;
    void dxfString(int gc, const char* value) const override;
    void dxfString(int gc, const std::string& value) const override;

private:
    void group(int gc, std::string_view value) const;
    OutputFile& out_;
    // The text of numbers written lately, by their bits: corners shared by neighbouring faces
    // are formatted once.
    struct Written {
        uint64_t bits = 0;
        uint8_t size = 0;  // 0: empty
        char text[47];
    };
    mutable std::vector<Written> written_ = std::vector<Written>(4096);
};

}  // namespace app
