/* Uses Spekt through its installed header alone, as a C99 program, and checks what it sees:
 * the version of the header against the package's and the library's, that the header leaves
 * the OpenCL API version to the program (nothing is defined here, so the OpenCL headers'
 * default applies, which offers clCreateCommandQueueWithProperties), and that the library it
 * runs with is the shared one installed under argv[1]. Exits with 1 after printing every check
 * that failed. */
#define _GNU_SOURCE
#include <spekt/spekt.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef cl_command_queue (*QueueWithProperties)(cl_context, cl_device_id, const cl_queue_properties*, cl_int*);

static int failures = 0;

static void expect(int ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "failed: %s\n", what);
    failures++;
}

/* The installed library file that defines spektVersion, resolved; empty when unknown. */
static void libraryPath(char* path) {
    Dl_info info;
    path[0] = '\0';
    if (dladdr((void*)(size_t)&spektVersion, &info) == 0 || info.dli_fname == NULL) return;
    if (realpath(info.dli_fname, path) == NULL) path[0] = '\0';
}

int main(int argc, char** argv) {
    char version[32];
    char library[PATH_MAX];
    char prefix[PATH_MAX];
    int havePrefix = argc == 2 && realpath(argv[1], prefix) != NULL;
    QueueWithProperties create = &clCreateCommandQueueWithProperties;
    expect(create != NULL, "the program's OpenCL version offers clCreateCommandQueueWithProperties");

    snprintf(version, sizeof(version), "%d.%d.%d", SPEKT_VERSION_MAJOR, SPEKT_VERSION_MINOR, SPEKT_VERSION_PATCH);
    expect(strcmp(version, SPEKT_EXPECTED_VERSION) == 0, "the header's version is the package's");
    expect(spektVersion() == SPEKT_VERSION, "the library's version is the header's");
    expect(strcmp(resultCodeText(kResultNoQueue), "unknown result code") != 0, "result codes have texts");

    expect(havePrefix, "the install prefix is given");
    libraryPath(library);
    expect(havePrefix && strncmp(library, prefix, strlen(prefix)) == 0, "the library is the installed one");
    expect(strstr(library, "/libspekt.so") != NULL, "the library is the shared one");
    printf("spekt %s from %s\n", version, library);
    return failures == 0 ? 0 : 1;
}
