// Fontconfig keeps caches that its own clean-up does not free when cairo drew text; they are
// not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
