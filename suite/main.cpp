#include "command_line.h"
#include "thread_stacks.h"

int main(int argc, char** argv) {
    enlargeDriverThreadStacks();  // without it the default stacks stay, and large groups may crash
    return runCommandLine(argc, argv);
}
