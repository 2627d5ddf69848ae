// Temporary: operations being written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "host/dcal.h"
extern "C" {
// Fixed answers that touch no drawing or file: the extent is a single point at the origin, three
// calls return false and the two symbol file calls return 1.
void ent_extent(const entity& ent, point& min, point& max) { (void)ent; min = max = point{0,0,0}; }
bool ent_explode(entity&, int32_t) { return false; }
bool ent_near(entity&, const point&, const mode_type&) { return false; }
int32_t sym_read(const char*, const char*, sym_type&) { return 1; }
bool sym_create(sym_type&, mode_type&, const point&, const char*, int32_t, int32_t) { return false; }
int32_t sym_write(sym_type&, const char*) { return 1; }
}
