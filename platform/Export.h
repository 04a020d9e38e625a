#pragma once

// Symbols that must be seen across plug-in boundaries (exception classes caught by
// another module) keep default visibility; everything else stays hidden.
#define QUENDAL_VISIBLE __attribute__((visibility("default")))
