// Marks the platform layer's declarations as visible across modules: the program exports
// the platform and the macro library, compiled with hidden visibility, resolves it by name.
#pragma once

#define QELVANE_PLATFORM_API __attribute__((visibility("default")))
