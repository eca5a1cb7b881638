// Marks the producer's exported C entry points; everything else stays hidden.
#pragma once

#define KDGEV_EXPORT extern "C" __attribute__((visibility("default")))
