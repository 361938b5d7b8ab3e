/*
 * Asks glibc to hand free heap pages back, keeping no padding.
 */
#include "platform/foundation/FreedMemory.h"

#include <malloc.h>

namespace corvanta {

void returnFreedMemory() { ::malloc_trim(0); }

}  // namespace corvanta
