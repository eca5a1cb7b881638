#pragma once

// The library is built with hidden visibility; only what is marked here is exported.
#define KDGA_API __attribute__((visibility("default")))
// Declared in a public class for the library's own use; never exported to hosts.
#define KDGA_INTERNAL __attribute__((visibility("hidden")))
