// Input requests, rubber band and drag, and the host-key hand-over. Each request is stored
// in the host with a request code of its own; the answer is written by input_answer.cpp.
#include "host/dcal.h"
#include "host/host.h"

using host::current;
using host::RequestKind;

namespace host {
// Request codes Main returns; distinct and non-zero (0 ends the macro).
int32_t requestCode(RequestKind kind) { return 100 + static_cast<int32_t>(kind); }
}  // namespace host

namespace {

void ask(inputRec& in, RequestKind kind, int32_t& result, double* real = nullptr,
         int32_t* integer = nullptr, int32_t arg1 = 0, int32_t arg2 = 0) {
    host::Request& r = current().request();
    // Resetting first keeps a target or argument of the previous request from leaking into this
    // one.
    r = host::Request{};
    r.kind = kind;
    r.input = &in;
    r.realTarget = real;
    r.intTarget = integer;
    r.arg1 = arg1;
    r.arg2 = arg2;
    r.code = host::requestCode(kind);
    result = r.code;
}

}  // namespace

extern "C" {

void getpoint(inputRec& in, int32_t& result) { ask(in, RequestKind::Point, result); }
void getpointp(inputRec& in, int32_t arg1, int32_t arg2, int32_t& result) {
    ask(in, RequestKind::PointP, result, nullptr, nullptr, arg1, arg2);
}
// The target changes only when a distance is accepted; a key that ends the entry leaves its old
// value.
void getdis(double& target, inputRec& in, int32_t& result) { ask(in, RequestKind::Distance, result, &target); }
void getint(int32_t& target, inputRec& in, int32_t& result) {
    ask(in, RequestKind::Integer, result, nullptr, &target);
}
void getang(double& target, inputRec& in, int32_t& result) { ask(in, RequestKind::Angle, result, &target); }
void callGetDis(double& target, inputRec& in, int32_t& result) { ask(in, RequestKind::GetDis, result, &target); }
void callDGetReal(double& target, int32_t precision, inputRec& in, int32_t& result) {
    // The precision travels as arg1; answerText does not round the typed number to it.
    ask(in, RequestKind::Real, result, &target, nullptr, precision);
}
// This request does not wait for the user: performHostKey takes the key from the record and closes
// it.
void callGlobalesc(inputRec& in, int32_t& result) { ask(in, RequestKind::HostKey, result); }

// Reverses handleFor, whose handle the answer functions store in bytes 0..3 after an angle
// request.
double* host_resolve_handle(uint32_t handle) { return current().resolve(handle); }

void setrubpnt(const point& origin) {
    host::DisplayEvent ev{host::DisplayEvent::RubberOrigin};
    ev.p1 = origin;
    current().notifyDisplay(ev);
}

// Returns the state before the call, so a caller can restore it with a second call. The display is
// told even when the state does not change.
bool GetSetRubbx(bool on) {
    host::Host& h = current();
    bool was = h.rubberBox;
    h.rubberBox = on;
    host::DisplayEvent ev{host::DisplayEvent::RubberBox};
    ev.on = on;
    h.notifyDisplay(ev);
    return was;
}

bool GetSetRubln(bool on) {
    host::Host& h = current();
    bool was = h.rubberLine;
    h.rubberLine = on;
    host::DisplayEvent ev{host::DisplayEvent::RubberLine};
    ev.on = on;
    h.notifyDisplay(ev);
    return was;
}

void drag2Pt(const point& p1, const point& p2, int32_t mode, int32_t stateField) {
    host::DisplayEvent ev{host::DisplayEvent::Drag};
    ev.p1 = p1;
    ev.p2 = p2;
    ev.mode = mode;
    // The state field shares the event's key member with HostKey events, so a listener must look
    // at the event kind before reading it.
    ev.key = stateField;
    current().notifyDisplay(ev);
}

// Points at the host's own storage, so writes through it change the host's state.
int32_t* CurrentState() { return current().currentState.data(); }

}  // extern "C"
