#pragma once
// Loops whose every operation gives the same result in any vector width are built again for
// processors with 512-bit and with 256-bit registers; the program picks the widest the processor
// has when it starts. Elsewhere than on x86-64 the one build serves.
#if defined(__x86_64__)
#define LUMIVANE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define LUMIVANE_VECTOR_CLONES
#endif
