// Adds an entity to the current host's drawing as the macro would: initialised for its kind,
// filled by the caller, then added (which gives it its address).
#pragma once

#include "host/dcal.h"

template <typename Fill>
entity AddEntity(int kind, Fill fill) {
    entity e{};
    ent_init(e, kind);
    fill(e);
    ent_add(e);
    return e;
}
