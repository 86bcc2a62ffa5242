/*
 * Evaluates the shared layout list in C, for C++ to compare.
 */
#include "record_layout.h"

#define SPEKT_LAYOUT_VALUE(expression) expression,

const size_t kCRecordLayout[] = {SPEKT_RECORD_LAYOUT(SPEKT_LAYOUT_VALUE)};
const size_t kCRecordLayoutCount = sizeof(kCRecordLayout) / sizeof(kCRecordLayout[0]);
