// Text of single-precision numbers that reads back exactly: nine significant digits, made by
// integer arithmetic (the standard library's shortest float text costs about ten times more,
// and a mesh file writes millions of normals).
#pragma once

namespace app {

// Room a floatText needs.
constexpr int kFloatTextSize = 16;

// Writes v (finite) at `at` as at most nine significant digits, trailing zeros dropped, in
// plain notation from 1e-5 up to 1e9 and as d.ddde-NN or d.ddde+NN beyond; strtof of the
// text gives v back. -0 is written 0. Gives the end of the text.
char* floatText(char* at, float v);

}  // namespace app
