/*
 * Turns flag and value pairs into a BenchOptions, overwriting the defaults that the caller's
 * object already holds. List values go through their own parsers, and the finished set is checked
 * once at the end, so bad numbers are caught there and not where they are read. On false the
 * object may be partly changed.
 */
#include "bench_options.h"

#include <cstdlib>
#include <cstring>

namespace {

// Text that is not a number becomes 0, which valid then refuses: "8,,64" gives 8, 0, 64. A
// trailing comma adds nothing, so "8," gives just 8.
std::vector<uint64_t> parseLengths(const char* text) {
    std::vector<uint64_t> values;
    for (const char* p = text; *p != '\0';) {
        values.push_back(strtoull(p, nullptr, 10));
        const char* comma = strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
    return values;
}

bool parsePrecisions(const char* text, std::vector<bool>* out) {
    out->clear();
    // The added comma ends the last word like the others. "single,double" yields false, true,
    // while an empty word matches neither name and fails the parse.
    std::string list = std::string(text) + ",";
    for (size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        std::string word = list.substr(start, comma - start);
        if (word == "single") out->push_back(false);
        else if (word == "double") out->push_back(true);
        else return false;
    }
    return !out->empty();
}

bool valid(const BenchOptions& o) {
    // The later arithmetic relies on these: pairsPerBatch is a divisor, and the median needs at
    // least one batch.
    if (o.method.batches <= 0 || o.method.pairsPerBatch <= 0 || o.bufferBytes == 0 || o.lengths.empty())
        return false;
    for (uint64_t n : o.lengths)
        if (n < 2) return false;
    return true;
}

}  // namespace

bool parseBenchOptions(int argc, char** argv, BenchOptions* o) {
    // The program name plus complete pairs makes argc odd, so a flag without its value is refused
    // here.
    if (argc % 2 != 1) return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* flag = argv[i];
        const char* value = argv[i + 1];
        // Fractions are accepted: 0.5 becomes 524288 bytes.
        if (strcmp(flag, "-d") == 0) o->device = atoi(value);
        else if (strcmp(flag, "-mib") == 0) o->bufferBytes = static_cast<uint64_t>(atof(value) * 1048576.0);
        else if (strcmp(flag, "-n") == 0) o->lengths = parseLengths(value);
        else if (strcmp(flag, "-precision") == 0) {
            if (!parsePrecisions(value, &o->precisions)) return false;
        } else if (strcmp(flag, "-batches") == 0) o->method.batches = atoi(value);
        else if (strcmp(flag, "-pairs") == 0) o->method.pairsPerBatch = atoi(value);
        else if (strcmp(flag, "-threads") == 0) o->threads = atoi(value);
        else if (strcmp(flag, "-plan-seconds") == 0) o->planSeconds = atof(value);
        else if (strcmp(flag, "-csv") == 0) o->csvPath = value;
        else if (strcmp(flag, "-json") == 0) o->jsonPath = value;
        else return false;
    }
    return valid(*o);
}

std::string benchUsage(const char* program) {
    return std::string("usage: ") + program +
           " [-d device] [-mib buffer MiB, default 256] [-n 8,64,1024,4096,65536,2187]\n"
           "       [-precision single,double] [-batches 7] [-pairs 5] [-threads t (default: compute units)]\n"
           "       [-plan-seconds 20] [-csv file] [-json file]\n";
}
