// Tracing a path point by point: the trace menu, its Z entries and the offset menus, and the
// drawing of the traced lines on the host's display.
#pragma once

#include <cstdint>

// Draws (1) or erases (0) the lines between the picks with pickMode and the offset path
// with offsetMode.
void DrawTraceLines(int32_t pickMode, int32_t offsetMode);
inline void DrawTrace() { DrawTraceLines(1, 1); }
inline void EraseTrace() { DrawTraceLines(0, 0); }

void TraceMenuDisplay(int32_t& result);
void TraceMenuInput();
// stTraceZ, stZUser1 and stZUser2.
void TraceZDisplay(int32_t& result);
void TraceZInput();
void OffsetMenuDisplay(int32_t& result);
void OffsetMenuInput();
void OffsetDisDisplay(int32_t& result);
void OffsetDisInput();
