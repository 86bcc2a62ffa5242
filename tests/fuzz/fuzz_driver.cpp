// The seeded mutation loop that runs a fuzz target in the test suite, with
// no fuzzing engine: from the target's seeds, each input is a mutation of a
// seed or of an earlier input, drawn from a fixed-seed generator, so a run
// is the same on every machine and a failure repeats.
//
//   fuzz_<target> [--runs N] [--seed S] [--write-seeds DIR] [FILE...]
//
// FILEs are run once each first (found crashes, kept as test cases). Before
// each input runs it is kept in memory; when the input crashes, trips a
// sanitizer or uses more processor time than the alarm allows (processor
// time, so a busy machine does not look like a hang), it is written to
// fuzz-failure-<seed>-<run>.bin in the working folder and the run fails.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "fuzz_target.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Input = std::vector<uint8_t>;

constexpr long kAlarmSeconds = 20;  // processor time of one input; the slowest seen takes 0.1 s
constexpr size_t kMaxInputBytes = 4096;
constexpr size_t kPoolSize = 256;

// xorshift64*: small, fast, and the same sequence everywhere.
struct Random {
    uint64_t state;
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    uint64_t below(uint64_t n) { return n == 0 ? 0 : next() % n; }
};

const uint64_t kInterestingWords[] = {0, 1, 7, 8, 40, 0xFF, 0x100, 1ull << 31, 1ull << 32, 1ull << 63, ~0ull};

Input current;
char failureName[64];

void writeCurrent() {
    FILE* f = fopen(failureName, "wb");
    if (f != nullptr) {
        fwrite(current.data(), 1, current.size(), f);
        fclose(f);
    }
    fprintf(stderr, "fuzz: failing input (%zu bytes) written to %s\n", current.size(), failureName);
}

void onSignal(int signal) {
    writeCurrent();
    fprintf(stderr, "fuzz: signal %d (%s)\n", signal, signal == SIGVTALRM ? "input ran too long" : "crash");
    _exit(1);
}

// Mutation steps by weight: the shortening ones (3 cut, 5 erase) half as
// often as the others, so most inputs keep their structure and reach the
// deeper checks.
int pickStep(Random& r) {
    static const int kWeights[] = {2, 2, 2, 1, 2, 1, 2};
    uint64_t pick = r.below(12);
    int step = 0;
    while (pick >= static_cast<uint64_t>(kWeights[step])) pick -= kWeights[step++];
    return step;
}

void mutate(Input& in, Random& r) {
    int steps = 1 + static_cast<int>(r.below(4));
    for (int s = 0; s < steps; s++) {
        size_t n = in.size();
        switch (pickStep(r)) {
            case 0:  // flip a bit
                if (n > 0) in[r.below(n)] ^= static_cast<uint8_t>(1u << r.below(8));
                break;
            case 1:  // a random byte
                if (n > 0) in[r.below(n)] = static_cast<uint8_t>(r.next());
                break;
            case 2: {  // an interesting word
                if (n < 8) break;
                uint64_t w = kInterestingWords[r.below(sizeof(kInterestingWords) / sizeof(uint64_t))];
                if (r.below(2) == 0) w += r.below(3) - 1;
                size_t at = r.below(n - 7);
                for (int i = 0; i < 8; i++) in[at + i] = static_cast<uint8_t>(w >> (8 * i));
                break;
            }
            case 3:  // cut the end off
                if (n > 0) in.resize(r.below(n));
                break;
            case 4:  // insert bytes
                if (n < kMaxInputBytes) in.insert(in.begin() + r.below(n + 1), 1 + r.below(16), uint8_t(r.next()));
                break;
            case 5: {  // erase bytes
                if (n == 0) break;
                size_t at = r.below(n);
                in.erase(in.begin() + at, in.begin() + at + 1 + r.below(n - at));
                break;
            }
            default: {  // copy a piece over another place
                if (n < 2) break;
                size_t from = r.below(n), to = r.below(n), len = 1 + r.below(16);
                for (size_t i = 0; i < len && from + i < n && to + i < n; i++) in[to + i] = in[from + i];
                break;
            }
        }
    }
    if (in.size() > kMaxInputBytes) in.resize(kMaxInputBytes);
}

// SIGVTALRM after `seconds` of processor time in user mode (0: none).
void setAlarm(long seconds) {
    struct itimerval timer = {};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_VIRTUAL, &timer, nullptr);
}

double secondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) * 1e-9;
}

// Runs one input; returns the seconds it took.
double runOne(const Input& in, uint64_t seed, uint64_t run) {
    current = in;
    snprintf(failureName, sizeof(failureName), "fuzz-failure-%llu-%llu.bin", (unsigned long long)seed,
             (unsigned long long)run);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    setAlarm(kAlarmSeconds);
    LLVMFuzzerTestOneInput(current.data(), current.size());
    setAlarm(0);
    return secondsSince(start);
}

bool readFile(const char* name, Input* out) {
    FILE* f = fopen(name, "rb");
    if (f == nullptr) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) out->insert(out->end(), buffer, buffer + n);
    fclose(f);
    return true;
}

bool writeSeeds(const char* folder) {
    std::vector<Input> seeds = fuzzSeeds();
    for (size_t i = 0; i < seeds.size(); i++) {
        std::string name = std::string(folder) + "/seed-" + std::to_string(i);
        FILE* f = fopen(name.c_str(), "wb");
        if (f == nullptr) return false;
        fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        fclose(f);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t runs = 1000, seed = 1;
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = strtoull(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = strtoull(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--write-seeds") == 0 && i + 1 < argc) {
            return writeSeeds(argv[++i]) ? 0 : 1;
        } else {
            files.push_back(argv[i]);
        }
    }
    signal(SIGSEGV, onSignal);
    signal(SIGABRT, onSignal);
    signal(SIGFPE, onSignal);
    signal(SIGVTALRM, onSignal);
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(writeCurrent);

    for (const char* name : files) {
        Input in;
        if (!readFile(name, &in)) {
            fprintf(stderr, "fuzz: cannot read %s\n", name);
            return 1;
        }
        runOne(in, seed, 0);
    }
    std::vector<Input> pool = fuzzSeeds();
    const size_t seedCount = pool.size();
    Random r{seed * 0x9E3779B97F4A7C15ull + 1};
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    double slowest = 0;
    for (uint64_t run = 1; run <= runs; run++) {
        // Half the inputs start from a seed, the others from a kept mutant.
        Input in = r.below(2) == 0 ? pool[r.below(seedCount)] : pool[r.below(pool.size())];
        mutate(in, r);
        double took = runOne(in, seed, run);
        if (took > slowest) slowest = took;
        // Keep mutants to mutate further (deeper changes without an engine's
        // coverage feedback); the seeds themselves stay in the pool.
        if (pool.size() < kPoolSize)
            pool.push_back(in);
        else if (r.below(4) == 0)
            pool[seedCount + r.below(kPoolSize - seedCount)] = in;
    }
    double seconds = secondsSince(start);
    printf("fuzz: %llu inputs from seed %llu in %.1f s (%.0f per second, slowest %.3f s), no failure\n",
           (unsigned long long)runs, (unsigned long long)seed, seconds, seconds > 0 ? runs / seconds : 0.0, slowest);
    return 0;
}
