// The one place where a sample's result lines are written: every line goes first to the result
// file (when result output is on) and then to standard output, with the same text.
#pragma once

#include <cstdint>
#include <cstdio>

#if defined(__GNUC__)
#define SPEKT_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define SPEKT_PRINTF_LIKE(fmt, args)
#endif

// Where a sample's lines go: the result file when `fileOutput` is set, and standard output.
struct SampleOutput {
    uint8_t fileOutput;
    FILE* resultFile;
};

// printf-style: writes the formatted text to `resultFile` when `fileOutput` is set (and the file
// is open), then to standard output.
void printResultLine(uint8_t fileOutput, FILE* resultFile, const char* format, ...)
    SPEKT_PRINTF_LIKE(3, 4);

// The result-file half alone, for the few lines whose file text differs from the console text:
// writes only when `fileOutput` is set and the file is open. Pair it with a plain printf.
void printResultFileOnly(uint8_t fileOutput, FILE* resultFile, const char* format, ...)
    SPEKT_PRINTF_LIKE(3, 4);
