// An answer of the browser host's API: a status, a body and its type; a download names the
// file; a settled answer is given the session's state once the session waits again.
#pragma once

#include <string>

namespace app::serve {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::string fileName;  // a download: the name offered to the browser
    bool settle = false;   // the body is the state once the macro waits again

    // {"error": message} with a 4xx or 5xx status.
    static Reply error(int status, const std::string& message);
    static Reply settled() {
        Reply r;
        r.settle = true;
        return r;
    }
};

}  // namespace app::serve
