// The host's settings records, Z levels, pixel size, folders, the macro's record size and its
// failure report.
#include <cstdint>
#include <cstring>
#include <string>

#include "host/dcal.h"
#include "host/host.h"
#include "host/settings_records.h"

using host::current;

extern "C" {

uint8_t* PGSv() { return current().globalSettings(); }
uint8_t* PGSavevar() { return current().savedSettings(); }
double zbase() { return recordGet<double>(current().globalSettings(), pgsv::zBase); }
double zhite() { return recordGet<double>(current().globalSettings(), pgsv::zHeight); }
// Drawing units per screen pixel of the model's fixed view.
double pixsize() { return 1.0; }

void getpath(char* out, int32_t which) {
    if (out == nullptr) return;
    std::string dir = current().folder(which);
    if (dir.size() > 255) dir.resize(255);
    std::memcpy(out, dir.c_str(), dir.size() + 1);
}

void SetLocalSize(int32_t size) { current().localSize = size; }

void host_macro_failed(const char* what) {
    std::string& f = current().macroFailure;
    if (f.empty()) f = what != nullptr && *what != '\0' ? what : "the macro failed";
}

int64_t host_face_budget() {
    const uint64_t budget = current().faceBudget;
    return budget > uint64_t(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(budget);
}

bool GetLyrSearch() { return current().layerSearch; }
void SetLyrSearch(bool on) { current().layerSearch = on; }

}  // extern "C"
