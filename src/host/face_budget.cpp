// The default face budget from the memory the process may use.
#include "host/face_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace host {

uint64_t defaultFaceBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    uint64_t memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : uint64_t{4} << 30;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory = std::min<uint64_t>(memory, limit.rlim_cur);
    return std::max<uint64_t>(memory / 2 / kBytesPerFace, 1);
}

}  // namespace host
