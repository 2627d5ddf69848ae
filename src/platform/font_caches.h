// Release of the font caches that Cairo and fontconfig keep for the life of the process.
#pragma once

namespace platform {

// Registers, once, their release at exit, so that leak checkers see only real leaks.
void releaseFontCachesAtExit();

}  // namespace platform
