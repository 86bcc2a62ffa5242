/* Runs the user's shared object that holds the static libspekt. */
#include <stdio.h>

int userModuleSeesItsSpekt(void);

int main(void) {
    int ok = userModuleSeesItsSpekt();
    printf("the static libspekt inside a shared object: %s\n", ok ? "works" : "wrong version");
    return ok ? 0 : 1;
}
