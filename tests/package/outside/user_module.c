/* A shared object of the user's own that takes in the static libspekt. */
#define CL_TARGET_OPENCL_VERSION 120
#include <spekt/spekt.h>

int userModuleSeesItsSpekt(void) { return spektVersion() == SPEKT_VERSION; }
