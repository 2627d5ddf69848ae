// An answer of the browser host's API: a status, a body and its type; a download names the
// file and may come from a file on disk, sent as it is read; a settled answer is given the
// session's state once the session waits again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace app::serve {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string fileName;  // a download: the name offered to the browser
    // A download sent from an open file instead of body: its first fileSize bytes, read as
    // they are sent; the file is closed once the answer is done.
    std::shared_ptr<const int> file;
    uint64_t fileSize = 0;
    bool settle = false;   // the body is the state once the macro waits again

    // {"error": message} with a 4xx or 5xx status.
    static Reply error(int status, const std::string& message);
    // The first size bytes of the file at path (removed once opened when remove is set); a
    // 500 when it cannot be opened.
    static Reply fromFile(const std::string& path, uint64_t size, bool remove);
    static Reply settled() {
        Reply r;
        r.settle = true;
        return r;
    }
};

}  // namespace app::serve
