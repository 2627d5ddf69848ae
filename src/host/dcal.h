// The host's macro operations, under the host's own names. The macro library resolves them
// by name from the program that loads it; the host model implements them over the current
// Host (host/host.h). Strings are 8-bit and NUL-terminated; text the host returns goes into
// a caller's buffer of 256 bytes and is cut to 255 characters.
#pragma once

#include <cstdint>

#include "host/input_record.h"
#include "host/records.h"

extern "C" {

// ---- Input requests. Each stores what it asks for and gives the request code that Main
// returns; the answer arrives in the input record (and the target) with the next call.
void getpoint(inputRec& in, int32_t& result);
// arg1 0 or 5, arg2 0 or 1 (the host's own meaning: object snap and menu options).
void getpointp(inputRec& in, int32_t arg1, int32_t arg2, int32_t& result);
void getdis(double& target, inputRec& in, int32_t& result);
void getint(int32_t& target, inputRec& in, int32_t& result);
void getang(double& target, inputRec& in, int32_t& result);
void callGetDis(double& target, inputRec& in, int32_t& result);
void callDGetReal(double& target, int32_t precision, inputRec& in, int32_t& result);
// Hands the key held in the input record to the host.
void callGlobalesc(inputRec& in, int32_t& result);
// The angle a handle in an input record stands for (see input_record.h); nullptr if unknown.
double* host_resolve_handle(uint32_t handle);

// Rubber band and drag shown while the next point is asked for.
void setrubpnt(const point& origin);
bool GetSetRubbx(bool on);   // rubber box on/off; gives the previous state
bool GetSetRubln(bool on);   // rubber line on/off; gives the previous state
void drag2Pt(const point& p1, const point& p2, int32_t mode, int32_t stateField);
// The host's current-state record; its first field is an int32.
int32_t* CurrentState();

// ---- Menus, prompt and error line. Slots 1..20 (F1..F0, S1..S0).
void Lblsinit();
void Lblset(int32_t slot, const char* text, const char* hint);
void Lblsett(int32_t slot, const char* text, bool on, const char* hint);
void lblsettf(int32_t slot, const char* text, int32_t style, const char* hint);
void LblMsg(int32_t slot, const char* hint);
void lblson(int32_t flag);
void wrtlvl(const char* title, int32_t flag);
void wrtmsg(const char* text, int32_t flag);
void wrterr(const char* text, int32_t flag);
// A warning about something made all the same: kept for the listeners (the transcript, the
// run's stderr) and shown on the error line unless something is already there.
void wrtwarn(const char* text);

// ---- Entities.
void ent_init(entity& ent, int32_t kind);
bool ent_get(entity& ent, const lgl_addr& addr);
void ent_add(entity& ent);             // gives ent its address
bool ent_update(entity& ent);
bool ent_del(entity& ent);
void ent_draw(entity& ent, int32_t mode);
void ent_draw_dl(entity& ent, int32_t mode, bool hilite);
void ent_extent(const entity& ent, point& min, point& max);
// Explodes ent into its pieces on the current layer; mode 1 for curves, 0 for lines.
bool ent_explode(entity& ent, int32_t mode);
// Nearest entity to p within the miss distance, matching the search; false when none.
bool ent_near(entity& ent, const point& p, const mode_type& mode);
void stopgroup();
bool isnil(const lgl_addr& addr);
void setnil(lgl_addr& addr);

bool polyvert_get(polyvert& pv, const lgl_addr& vertAddr, const lgl_addr& firstAddr);
void polyvert_init(polyvert& pv);
// Appends a vertex to polyline ent (already added) and gives pv its address.
bool polyvert_add(polyvert& pv, entity& ent);

// ---- Searches.
void mode_init(mode_type& mode);
void mode_init1(mode_type& mode);
void mode_enttype(mode_type& mode, int32_t kind);  // adds a kind to the wanted kinds
void mode_lyr(mode_type& mode, int32_t layerScope); // 0 current layer, 1 on layers, 2 all
void mode_atr(mode_type& mode, const char* name);
void mode_group(mode_type& mode, const entity& member);
void mode_box(mode_type& mode, double xmin, double ymin, double xmax, double ymax);
void mode_ss(mode_type& mode, int32_t setNumber);
bool ent_first(mode_type& mode, lgl_addr& addr);
bool ent_next(mode_type& mode, lgl_addr& addr);
void ssClear(int32_t setNumber);
void ssAdd(int32_t setNumber, const entity& ent);

// ---- Layers.
lgl_addr getlyrcurr();
bool lyr_init(lgl_addr& layer);   // a new empty layer
void lyr_set(const lgl_addr& layer);
void lyr_clear(const lgl_addr& layer);
void lyr_term(const lgl_addr& layer);

// ---- Attributes.
void atr_init(attrib& atr, int32_t type);
bool atr_entfind(const entity& ent, const char* name, attrib& atr);
void atr_add2ent(entity& ent, attrib& atr);
bool atr_delent(entity& ent, attrib& atr);
bool atr_update(attrib& atr);
bool atr_sysfind(const char* name, attrib& atr);
void atr_add2sys(attrib& atr);
bool atr_symfind(const sym_type& sym, const char* name, attrib& atr);
void atr_add2sym(sym_type& sym, attrib& atr);

// ---- Symbols. Files are "<path>.dsf".
// Reads symbol file "<file>.dsf"; 0 on success.
int32_t sym_read(const char* file, const char* symName, sym_type& sym);
// Makes a symbol of the entities the search delivers, relative to insertion point ins.
bool sym_create(sym_type& sym, mode_type& mode, const point& ins, const char* name,
                int32_t flag1, int32_t flag2);
// Writes the symbol to "<file>"; 0 on success.
int32_t sym_write(sym_type& sym, const char* file);

// ---- The host's layer-search switch (when on, picks reach every layer that is on).
bool GetLyrSearch();
void SetLyrSearch(bool on);

// ---- Settings records (byte offsets in host/settings_records.h).
uint8_t* PGSv();
uint8_t* PGSavevar();
double zbase();
double zhite();
double pixsize();
// The host's folders: 2 symbols, 4 macros, 6 support. Ends with '/'.
void getpath(char* out, int32_t which);
void SetLocalSize(int32_t size);
// The macro tells the host that a call failed and what failed; the host ends the run as failed.
void host_macro_failed(const char* what);
// The most faces one sweep may add (the program's --max-faces, else as many as fit in half
// the machine's memory); a run that would add more is refused before it starts.
int64_t host_face_budget();

// ---- Notation in the drawing's unit and angle styles.
void cvdisst(double dis, char* out);                 // distance to text
bool todis(const char* text, double& dis);           // text to distance; false if not one
void tostr(double dis, char* out, int32_t maxLen, int32_t flag);
void cvangst(double ang, char* out);                 // angle to text
void ang2str(double ang, char* out, int32_t maxLen, int32_t flag1, int32_t flag2);
bool Str2Ang(const char* text, int32_t flag, double& ang);

// ---- Points and matrices (axes 0 x, 1 y, 2 z).
void setpoint(point& p, double v);                   // all three coordinates := v
void addpnt(const point& a, const point& b, point& out);
void subpnt(const point& a, const point& b, point& out);
void meanpnt(const point& a, const point& b, point& out);
double distance(const point& a, const point& b);
double angle(const point& from, const point& to);    // direction in plan, radians
void cylind_cart(double radius, double ang, double z, point& out);
double crossz(const point& a, const point& b, const point& c); // z of (b - a) x (c - a)
double dis_from_line(const point& a, const point& b, const point& p); // squared distance
bool intr_linlin(const point& a1, const point& a2, const point& b1, const point& b2,
                 point& out, bool segmentsOnly);
// Centre, radius, start and end angles of the bulge arc from p1 to p2; ccw set when the
// arc runs counter-clockwise from p1.
void bulge_to_arc(const point& p1, const point& p2, double bulge, point& centre,
                  double& radius, double& a1, double& a2, bool& ccw);
void angnormalize(double& ang);                      // into [0, 2π)
void swapaFloat(double& a, double& b);
void SwapPnt(point& a, point& b);

void setident(modmat& m);
void setrotate(modmat& m, double ang, int32_t axis);
void catrotate(modmat& m, double ang, int32_t axis);
void setrotrel(modmat& m, double ang, int32_t axis, const point& about);
void catrotrel(modmat& m, double ang, int32_t axis, const point& about);
void setscale(modmat& m, double sx, double sy, double sz);
void catscale(modmat& m, double sx, double sy, double sz);
void settrans(modmat& m, double dx, double dy, double dz);
void cattrans(modmat& m, double dx, double dy, double dz);
void setenlrel(modmat& m, double sx, double sy, double sz, const point& about);
void catenlrel(modmat& m, double sx, double sy, double sz, const point& about);
void catmat(modmat& m, const modmat& after);         // m := after ∘ m
bool invert(const modmat& m, modmat& out);
void xformpt(const point& p, const modmat& m, point& out);

}  // extern "C"
