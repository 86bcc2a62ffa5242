// Per-upload decomposition: Rader list, register table, harmonisation with
// the Rader inner transforms, thread limits, composition and stage list.
#include "planner/upload_decomposition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "planner/planner_math.h"
#include "planner/register_table.h"

namespace spekt::internal {


namespace planner {
namespace {

// Working state of one decomposition; the tables are edited in place.
struct Work {
    const UploadInputs* in;
    KernelGenState* st;
    // Indexed by the prime itself, so exponents[3] is the power of three in the length. composeAll
    // gives composeRadices a copy, which leaves these values intact.
    int64_t exponents[kRadixSlots];
    // Aliases the caller's state, so an edit through this pointer is at once an edit of the
    // result.
    int64_t* regs;        // main register table (st->registersPerRadix)
    int64_t minRegs;      // smallest register count
    int64_t maxRegs;      // largest register count
    // Set before the fitting steps and possibly lowered by fitThreadLimit; a split computed before
    // that point can differ from one computed after it.
    uint64_t groups;      // transforms per work-group (planning only)
    // Stays 0 unless fitMultiplicationStages runs, which keeps its test in fitThreadLimit false.
    uint64_t mulThreads;  // threads the multiplication stages need
};

int64_t i64(uint64_t v) { return (int64_t)v; }
// Clamps negatives to 0, because a plain cast would turn -1 into a huge count.
uint64_t u64(int64_t v) { return v < 0 ? 0 : (uint64_t)v; }

// The inner transform has length p - 1 and must itself split into ordinary radix stages. If
// firstRaderPrime were 17, p = 17 would pass (16 = 2^4) while p = 47 would not (46 = 2 * 23).
bool isRaderFftPrime(uint64_t p, const UploadInputs& in) {
    return p >= in.raderFftLowerBound && hasOnlyPrimesBelow(p - 1, in.firstRaderPrime);
}

bool isInnerFft(const RaderPrime& r) { return r.method == kRaderViaFft; }

// Trial division up to the square root; a remainder above 1 is then one last prime. For 5491 = 17
// * 17 * 19, p = 17 counts once and leaves 19, which adds the second. The result sizes the record
// array, so repeated factors must not count twice.
uint64_t countDistinctPrimes(uint64_t y) {
    uint64_t count = 0;
    for (uint64_t p = 2; p * p <= y; p++) {
        if (y % p != 0) continue;
        count++;
        while (y % p == 0) y /= p;
    }
    return count + (y > 1 ? 1 : 0);
}

// Finds the record of p or appends one. Appending has no bounds check: it relies on buildRaderList
// allocating one zeroed slot per distinct prime. An existing record keeps its method, and the
// caller raises multiplicity, which starts at 0.
RaderPrime* recordFor(KernelGenState* st, uint64_t p, int64_t method) {
    for (int64_t i = 0; i < st->raderCount; i++)
        if (st->raderRecords[i].prime == i64(p)) return &st->raderRecords[i];
    RaderPrime* r = &st->raderRecords[st->raderCount++];
    r->prime = i64(p);
    r->method = method;
    return r;
}

// Primes of y from the first Rader prime up: inner-FFT primes first, the
// rest by multiplication below the multiplication bound. Returns what no
// method could take.
uint64_t scanRaderPrimes(KernelGenState* st, uint64_t y, const UploadInputs& in) {
    // Product of the primes that the inner-FFT method turned down, kept for the second pass.
    uint64_t deferred = 1;
    // Taken from the initial y, so the bound stays put while y shrinks in the loop.
    uint64_t limit = std::min(in.raderUpperBound, y + 1);
    for (uint64_t p = in.firstRaderPrime; p < limit;) {
        if (y % p != 0) {
            p++;
            continue;
        }
        // p is not advanced after a division, so a repeated prime is met again and raises the
        // multiplicity of the same record.
        y /= p;
        if (isRaderFftPrime(p, in)) recordFor(st, p, kRaderViaFft)->multiplicity++;
        else deferred *= p;
    }
    // Brings the deferred primes back beside whatever lay at or above the upper bound. With 17
    // taken by inner FFT and 47 deferred, y = 799 has become 1 here and turns into 47 for the
    // multiplication pass.
    y *= deferred;
    for (uint64_t p = in.firstRaderPrime; p < in.raderMultiplyBound;) {
        // No factor below p is left, so past sqrt(y) y is 1 or one prime.
        if (p > y / p) {
            // A single prime at or above the multiplication bound stays in y, and the caller sees
            // a result other than 1.
            if (y > 1 && y < in.raderMultiplyBound) {
                recordFor(st, y, kRaderByMultiplication)->multiplicity++;
                y = 1;
            }
            break;
        }
        if (y % p != 0) {
            p++;
            continue;
        }
        y /= p;
        recordFor(st, p, kRaderByMultiplication)->multiplicity++;
    }
    return y;
}

// Both methods need the generator, which also marks the stage as a Rader stage in the stage list.
// A multiplication prime has no inner table and gets default bounds; an inner-FFT prime gets its
// stage counts and register table for length p - 1.
void fillRaderRecord(RaderPrime* r, const UploadInputs& in) {
    r->generator = i64(smallestPrimitiveRoot(u64(r->prime)));
    if (r->method == kRaderByMultiplication) {
        r->innerMinRegisters = r->innerMaxRegisters = kDefaultRegisters;
        return;
    }
    r->innerLength = r->prime - 1;
    // One inner transform for each sequence of length p: an upload of 272 with prime 17 has 16 of
    // them, each of length 16.
    r->innerBatch = i64(in.length / u64(r->prime));
    splitSmallPrimes(u64(r->innerLength), in.firstRaderPrime, r->innerStageCounts, kRadixSlots);
    innerRegisters(u64(r->innerLength), r->innerRegisters, &r->innerMinRegisters,
                   &r->innerMaxRegisters);
}

// Allocates, fills and checks the Rader records of y, the part of the length left by the small
// primes. On an error the records may still be allocated; decomposeUpload frees them.
ResultCode buildRaderList(Work* w, uint64_t y) {
    KernelGenState* st = w->st;
    uint64_t distinct = countDistinctPrimes(y);
    st->raderRecords = (RaderPrime*)calloc(distinct, sizeof(RaderPrime));
    if (st->raderRecords == nullptr) return kResultAllocationFailed;
    // A factor no method takes (possible only with a caller's padded
    // length) would leave the kernel short of stages: no decomposition.
    if (scanRaderPrimes(st, y, *w->in) != 1) return kResultNoDecomposition;
    for (int64_t i = 0; i < st->raderCount; i++) {
        RaderPrime* r = &st->raderRecords[i];
        fillRaderRecord(r, *w->in);
        if (isInnerFft(*r)) {
            st->raderViaFFT = std::max(st->raderViaFFT, r->prime);
            // Each inner transform needs at least one thread of its own, so a batch above the
            // work-group size cannot run.
            if (i64(w->in->maxWorkGroupSize) < r->innerBatch) return kResultNoDecomposition;
        } else {
            // Later steps test this maximum against 0 to learn whether the upload has
            // multiplication stages.
            st->raderMultiplicationMax = std::max(st->raderMultiplicationMax, r->prime);
        }
    }
    st->raderPresent = st->raderCount;
    return 0;
}

// Smallest and largest non-zero counts over the main table and the inner
// tables of the Rader-by-FFT primes (maxRegs stays, and minRegs = maxRegs,
// when none is set).
void boundsOverTables(Work* w) {
    // Zero means that no count has been seen yet, so the first table sets lo instead of being
    // compared with 0.
    int64_t lo = 0, hi = 0;
    auto visit = [&](const int64_t* t) {
        int64_t a, b;
        if (!registerBounds(t, &a, &b)) return;
        lo = lo == 0 ? a : std::min(lo, a);
        hi = std::max(hi, b);
    };
    visit(w->regs);
    for (int64_t i = 0; i < w->st->raderCount; i++)
        if (isInnerFft(w->st->raderRecords[i])) visit(w->st->raderRecords[i].innerRegisters);
    // The main table is empty when the length consists of Rader primes alone.
    if (hi == 0) {
        w->minRegs = w->maxRegs;
        return;
    }
    w->minRegs = lo;
    w->maxRegs = hi;
}

// Unused radices hold 0 and stay 0, so scaling does not make them look used.
void scaleTable(int64_t* t, int64_t k) {
    for (int i = 2; i < kRadixSlots; i++) t[i] *= k;
}

// Raises every non-zero count below `floor` to its smallest multiple not
// below it; returns the largest count of the table.
int64_t raiseBelow(int64_t* t, int64_t floor) {
    int64_t largest = 0;
    for (int i = 2; i < kRadixSlots; i++) {
        // Rounds the factor up: a count of 3 with floor 8 is multiplied by (8 + 3 - 1) / 3 = 3 and
        // becomes 9.
        if (t[i] != 0 && t[i] < floor) t[i] *= (floor + t[i] - 1) / t[i];
        largest = std::max(largest, t[i]);
    }
    return largest;
}

// The inner transform of a Rader-by-FFT prime and the main stages share the
// thread layout, so their smallest register counts must divide evenly.
void harmonise(Work* w) {
    // Works through the records in order, so a minimum raised for one prime is what the next prime
    // is compared with.
    for (int64_t k = 0; k < w->st->raderCount; k++) {
        RaderPrime* r = &w->st->raderRecords[k];
        if (!isInnerFft(*r)) continue;
        int64_t inner = r->innerMinRegisters;
        // The integer quotient exceeds 1 from twice the minimum on; closer counts leave both
        // tables alone. With minRegs 4 and inner 10 the main minimum becomes 10 - 10 % 4 = 8, and
        // smaller main counts are raised to at least 8.
        if (w->minRegs != 0 && inner / w->minRegs > 1) {
            w->minRegs = inner - (inner % w->minRegs);
            w->maxRegs = std::max(w->maxRegs, raiseBelow(w->regs, w->minRegs));
        } else if (inner != 0 && w->minRegs / inner > 1) {
            // The mirrored case raises the inner table instead: inner 3 against a main minimum of
            // 8 gives 8 - 8 % 3 = 6.
            r->innerMinRegisters = w->minRegs - (w->minRegs % inner);
            r->innerMaxRegisters =
                std::max(r->innerMaxRegisters, raiseBelow(r->innerRegisters, r->innerMinRegisters));
        }
    }
}

// Exceeding the work-group size demands more registers whatever their number. The thread soft
// limit counts just while the registers are below their own soft limit, so it cannot drive growth
// without end.
bool needsMoreRegisters(const Work* w, uint64_t registers, uint64_t threads) {
    if (threads > w->in->maxWorkGroupSize) return true;
    return registers < kRaderMulRegisterSoftLimit &&
           (w->in->length / u64(w->minRegs) > kRaderMulThreadSoftLimit || threads > kRaderMulThreadSoftLimit);
}

// Uses the current w->groups, so the same prime and registers can give another split once
// fitThreadLimit has changed the groups.
MultiplicationSplit splitFor(const Work* w, const RaderPrime& r, uint64_t registers) {
    return multiplicationSplit(w->in->length, u64(r.prime), registers, w->groups, w->in->multiplier,
                               w->in->maxWorkGroupSize);
}

// Rader by multiplication: grow the registers of the multiplication stages
// (two at a time) until their thread count fits the work-group.
void fitMultiplicationStages(Work* w) {
    KernelGenState* st = w->st;
    // Rounded down to an even number, since growth goes in steps of two: a minimum of 7 starts at
    // 6.
    uint64_t registers = 2 * u64(w->minRegs / 2);
    uint64_t extra = 0;
    uint64_t need = 0;
    for (bool restart = true; restart;) {
        restart = false;
        // Reset on each restart, so the final value comes from one full pass in which all
        // multiplication primes saw the same register count.
        need = 0;
        for (int64_t k = 0; k < st->raderCount && !restart; k++) {
            const RaderPrime& r = st->raderRecords[k];
            if (r.method != kRaderByMultiplication) continue;
            MultiplicationSplit s = splitFor(w, r, registers);
            need = std::max(need, s.threads);
            // More registers than elements cannot lower the thread count.
            if (needsMoreRegisters(w, registers, s.threads) && registers <= w->in->length) {
                registers += 2;
                extra++;
                // A larger register count changes the split of the primes already checked too, so
                // the scan starts again.
                restart = true;
            }
        }
    }
    w->mulThreads = need;
    // Equals the final value of registers: minRegs 7 and two growth steps give 2 * (3 + 2) = 10.
    int64_t minimum = 2 * (w->minRegs / 2 + i64(extra));
    st->raderMulMinRegisters = minimum;
    w->maxRegs = std::max(w->maxRegs, minimum);
    // Multiplies each count by the whole number of times it fits into maxRegs. With a maximum of
    // 16, a count of 5 becomes 15 and a count of 9 stays 9.
    auto stretch = [&](int64_t* t) {
        for (int i = 2; i < kRadixSlots; i++)
            if (t[i] != 0 && w->maxRegs / t[i] > 1) t[i] *= w->maxRegs / t[i];
    };
    stretch(w->regs);
    for (int64_t k = 0; k < st->raderCount; k++)
        if (isInnerFft(st->raderRecords[k])) stretch(st->raderRecords[k].innerRegisters);
    // Stretching changed the tables, so both bounds are read again. The multiplication minimum is
    // not a table entry and lives on in raderMulMinRegisters.
    boundsOverTables(w);
}

// Smallest non-zero count over the main and inner tables (0 when none).
int64_t smallestOverTables(const Work* w) {
    int64_t f = 0, a, b;
    if (registerBounds(w->regs, &a, &b)) f = a;
    for (int64_t i = 0; i < w->st->raderCount; i++) {
        const RaderPrime& r = w->st->raderRecords[i];
        if (isInnerFft(r) && registerBounds(r.innerRegisters, &a, &b)) f = f == 0 ? a : std::min(f, a);
    }
    return f;
}

// More registers per thread until one transform's threads fit the group.
void raiseRegistersForThreads(Work* w) {
    const UploadInputs& in = *w->in;
    uint64_t length = in.length, mult = in.multiplier, maxThreads = in.maxWorkGroupSize;
    // Elements that one work-group handles; dividing by registers per thread and multiplier gives
    // its threads.
    uint64_t work = length * w->groups;
    if (ceilDiv(work, mult * u64(w->minRegs)) <= maxThreads || length <= 2) return;
    // Looks for the smallest factor that fits. With 4096 elements, multiplier 1, 4 registers and a
    // limit of 256 threads, t = 4 gives 16 registers and exactly 256 threads. If no factor up to
    // the length fits, k stays 1.
    int64_t k = 1;
    for (uint64_t t = 2; t <= length; t++) {
        if (ceilDiv(work, t * mult * u64(w->minRegs)) <= maxThreads) {
            k = i64(t);
            break;
        }
    }
    w->minRegs *= k;
    w->maxRegs *= k;
    scaleTable(w->regs, k);
    // The main table is already scaled here and the inner tables are not. If even the smallest
    // count over both fits the limit, the inner tables can stay as they are; otherwise they are
    // scaled by k too.
    int64_t f = smallestOverTables(w);
    if (f != 0 && ceilDiv(work, u64(f) * mult) <= maxThreads) {
        w->minRegs = f;
    } else {
        for (int64_t i = 0; i < w->st->raderCount; i++)
            if (isInnerFft(w->st->raderRecords[i])) scaleTable(w->st->raderRecords[i].innerRegisters, k);
    }
    // boundsOverTables falls back on maxRegs when the tables are empty, so the larger value has to
    // be there.
    if (w->minRegs > w->maxRegs) std::swap(w->minRegs, w->maxRegs);
    boundsOverTables(w);
}

// Too many threads for one work-group: fewer transforms per group on the
// contiguous first kernel, else more registers per thread.
void fitThreadLimit(Work* w) {
    const UploadInputs& in = *w->in;
    uint64_t length = in.length, mult = in.multiplier, maxThreads = in.maxWorkGroupSize;
    // Tests both the plain stages and, when Rader primes exist, the thread need left by
    // fitMultiplicationStages.
    bool tooMany = length * w->groups / (mult * u64(w->minRegs)) > maxThreads ||
                   (w->st->raderCount > 0 && w->mulThreads > maxThreads);
    if (tooMany) {
        // Picks the largest group count whose threads fit: length 512, 8 registers, multiplier 1
        // and 256 threads allow 2048 / 512 = 4 transforms. The raise that follows returns at once
        // if this was enough.
        if (in.axis == 0 && in.upload == 0 && w->groups > 1)
            w->groups = std::max<uint64_t>(1, maxThreads * mult * u64(w->minRegs) / length);
        raiseRegistersForThreads(w);
    }
    // Radix-9 registers at three times the minimum: a third is enough.
    if (w->exponents[3] > 1 && w->minRegs != 0 && (w->maxRegs / w->minRegs) % 3 == 0 && w->st->raderCount == 0) {
        // Counts such as 9 and 18 become 3 and 6; zero entries pass the test too but remain 0.
        for (int i = 2; i < kRadixSlots; i++)
            if (w->regs[i] % 9 == 0) w->regs[i] /= 3;
        w->maxRegs /= 3;
        boundsOverTables(w);
    }
}

// A rader value of 0 marks a plain stage; otherwise radix holds the prime and rader its generator.
// A full list ignores further stages, so stageCount stays within kMaxKernelStages.
void push(KernelGenState* st, int64_t radix, int64_t rader) {
    if (st->stageCount >= kMaxKernelStages) return;
    st->stageRadix[st->stageCount] = radix;
    st->stageRader[st->stageCount] = rader;
    st->stageCount++;
}

// Expands the composed counts into a list, largest radix first. It has to follow composeAll, which
// turns prime exponents into these stage counts.
void innerStageList(RaderPrime* r) {
    r->innerStageCount = 0;
    for (int n = kLargestRadix; n >= 2; n--)
        for (int64_t k = 0; k < r->innerStageCounts[n] && r->innerStageCount < kMaxInnerStages; k++)
            r->innerStages[r->innerStageCount++] = n;
}

// Register bounds over the stages that will run: plain stages by their
// radix, Rader-by-FFT stages by their inner stages, multiplication stages
// by their own bounds.
void finalBounds(const KernelGenState* st, int64_t* lo, int64_t* hi) {
    int64_t a = 0, b = 0;
    // raderRegisterCount must be set by now, so multiplicationRegisterCount runs before this.
    if (st->raderMultiplicationMax != 0) {
        a = st->raderMulMinRegisters;
        b = st->raderRegisterCount;
    }
    auto visit = [&](int64_t r) {
        if (r == 0) return;
        a = a == 0 ? r : std::min(a, r);
        b = std::max(b, r);
    };
    // Rader stages are passed over because their stageRadix is a prime, not an index into the
    // register table.
    for (int64_t s = 0; s < st->stageCount; s++)
        if (st->stageRader[s] == 0) visit(st->registersPerRadix[st->stageRadix[s]]);
    for (int64_t k = 0; k < st->raderCount; k++) {
        const RaderPrime& r = st->raderRecords[k];
        if (!isInnerFft(r)) continue;
        for (int64_t s = 0; s < r.innerStageCount; s++) visit(r.innerRegisters[r.innerStages[s]]);
    }
    *lo = a == 0 ? kDefaultRegisters : a;
    *hi = b == 0 ? kDefaultRegisters : b;
}

// A thread needs two registers for each sequence it multiplies. With a minimum of 4 and a split of
// 3 the count becomes 6; the largest need over all multiplication primes wins.
void multiplicationRegisterCount(Work* w) {
    KernelGenState* st = w->st;
    uint64_t registers = u64(st->raderMulMinRegisters);
    uint64_t count = registers;
    for (int64_t k = 0; k < st->raderCount; k++) {
        const RaderPrime& r = st->raderRecords[k];
        if (r.method == kRaderByMultiplication) count = std::max(count, 2 * splitFor(w, r, registers).split);
    }
    st->raderRegisterCount = i64(count);
}

// Records the largest thread need of the inner stages over all batches: prime 17 with 4 registers
// and a batch of 16 needs 16 / 4 * 16 = 64 threads.
void raderThreadNeed(KernelGenState* st) {
    for (int64_t k = 0; k < st->raderCount; k++) {
        const RaderPrime& r = st->raderRecords[k];
        if (!isInnerFft(r)) continue;
        for (int64_t s = 0; s < r.innerStageCount; s++) {
            int64_t regs = r.innerRegisters[r.innerStages[s]];
            if (regs == 0) continue;
            int64_t threads = i64(ceilDiv(u64(r.prime - 1), u64(regs))) * r.innerBatch;
            st->raderThreads = std::max(st->raderThreads, threads);
        }
    }
}

// Turns the composed counts into the ordered stage list: Rader stages, then plain stages from the
// largest radix down, then the held stage if there is one. It uses up counts and the
// multiplicities, so it can run once per decomposition.
void buildStageList(Work* w, int64_t* counts) {
    KernelGenState* st = w->st;
    int64_t mult = i64(w->in->multiplier);
    int64_t held = 0;
    if (mult > 1) {
        // Prefers the stage whose radix equals the multiplier; without one, the largest radix
        // present is held back.
        if (mult < kRadixSlots && counts[mult] > 0) held = mult;
        for (int n = kLargestRadix; n >= 2 && held == 0; n--)
            if (counts[n] > 0) held = n;
        // Taken out of the counts here so that the loop below does not push it a second time.
        if (held != 0) counts[held]--;
    }
    for (int64_t k = 0; k < st->raderCount; k++) {
        RaderPrime* r = &st->raderRecords[k];
        // Pushes one stage per occurrence of the prime and leaves the multiplicity at 0.
        for (; r->multiplicity > 0; r->multiplicity--) push(st, r->prime, r->generator);
        if (isInnerFft(*r)) innerStageList(r);
    }
    for (int n = kLargestRadix; n >= 2; n--)
        for (int64_t k = 0; k < counts[n]; k++) push(st, n, 0);
    if (st->raderMultiplicationMax != 0) multiplicationRegisterCount(w);
    int64_t lo, hi;
    finalBounds(st, &lo, &hi);
    // The held stage must stay last, so the reordering in the other branch is skipped.
    if (held != 0) {
        push(st, held, 0);
    } else if (lo != hi) {
        // Start with the stage that holds the fewest registers.
        for (int64_t s = 0; s < st->stageCount; s++) {
            if (st->stageRader[s] != 0 || st->registersPerRadix[st->stageRadix[s]] != lo) continue;
            // Radix and generator describe one stage together, so both arrays are swapped at the
            // same positions.
            std::swap(st->stageRadix[s], st->stageRadix[0]);
            std::swap(st->stageRader[s], st->stageRader[0]);
            break;
        }
    }
    st->minRegisters = lo;
    st->registersPerThread = hi;
    st->registerMultiplier = mult;
    raderThreadNeed(st);
}

// Composes the inner tables first, with no stage to hold back (1), then the main table with the
// axis multiplier. Both maxima start at 1 and are shared by all the calls, so they cover the whole
// kernel.
void composeAll(Work* w, int64_t* counts) {
    KernelGenState* st = w->st;
    st->maxCompositeRadix = 1;
    st->locCount = 1;
    for (int64_t k = 0; k < st->raderCount; k++) {
        RaderPrime* r = &st->raderRecords[k];
        if (isInnerFft(*r))
            composeRadices(r->innerStageCounts, r->innerRegisters, 1, &st->maxCompositeRadix, &st->locCount);
    }
    for (int i = 0; i < kRadixSlots; i++) counts[i] = w->exponents[i];
    composeRadices(counts, w->regs, i64(w->in->multiplier), &st->maxCompositeRadix, &st->locCount);
}

// Resets what a previous decomposition left behind. Several of these fields are built up with
// std::max or by counting, so stale values would leak into the new result. raderRecords must be
// null or a live allocation, because it is freed here.
void clearRadixFields(KernelGenState* st) {
    releaseRaderRecords(st);
    memset(st->registersPerRadix, 0, sizeof(st->registersPerRadix));
    memset(st->stageRadix, 0, sizeof(st->stageRadix));
    memset(st->stageRader, 0, sizeof(st->stageRader));
    st->minRegisters = st->registersPerThread = 0;
    st->registerMultiplier = 0;
    st->stageCount = 0;
    st->maxCompositeRadix = st->locCount = 0;
    st->raderMultiplicationMax = st->raderViaFFT = 0;
    st->raderThreads = st->raderMulMinRegisters = st->raderRegisterCount = 0;
}

}  // namespace

// Finds how many sequences of length p one thread should take and the threads that follow. For
// length 272, prime 17, 4 registers, one transform and multiplier 1: half is 9, there are 16
// sequences, perThread is ceil(272 / 4 / 9) = 8, split is 16 / 8 = 2, and threads are 9 * 8 = 72.
MultiplicationSplit multiplicationSplit(uint64_t length, uint64_t prime, uint64_t registers,
                                        uint64_t groupTransforms, uint64_t multiplier,
                                        uint64_t maxWorkGroupSize) {
    MultiplicationSplit s = {1, 0};
    if (registers == 0 || prime == 0 || multiplier == 0) return s;
    uint64_t half = (prime + 1) / 2;       // threads of one multiplication
    uint64_t sequences = length / prime;  // sequences of length prime in the upload
    // The number of blocks of `half` threads that the upload's threads fill, rounded up.
    double perThread = std::ceil((double)length / (double)registers / (double)half);
    double quotient = (double)sequences / perThread;
    uint64_t split = (uint64_t)std::ceil(quotient);
    // Prefers the smaller split when rounding up added half or more and the extra threads still
    // fit: 12 sequences over 5 blocks give 2.4, so 3 drops to 2 if 6 blocks fit the group.
    if (split > 1 && (double)split - quotient >= 0.5 &&
        maxWorkGroupSize >= ceilDiv(sequences, split - 1) * groupTransforms * half)
        split--;
    // A length below the prime gives no sequences, and a split of 0 would then be a divisor.
    if (split == 0) split = 1;
    uint64_t threads = half * groupTransforms * ceilDiv(sequences, split);
    s.split = split;
    // The plain stages set a lower bound on the thread count of the kernel.
    s.threads = std::max(threads, length * groupTransforms / (multiplier * registers));
    return s;
}

// May be called repeatedly, since free accepts the null pointer it leaves behind.
void releaseRaderRecords(KernelGenState* st) {
    free(st->raderRecords);
    st->raderRecords = nullptr;
    st->raderCount = 0;
    st->raderPresent = 0;
}

// The order matters: Rader records come first, then the register table, the group count, the two
// fitting steps, composition and the stage list, each reading what the earlier ones wrote.
ResultCode decomposeUpload(const UploadInputs& in, KernelGenState* st, bool* needsTables) {
    clearRadixFields(st);
    Work w = {};
    w.in = &in;
    w.st = st;
    w.regs = st->registersPerRadix;
    uint64_t y = splitSmallPrimes(in.length, in.firstRaderPrime, w.exponents, kRadixSlots);
    if (y != 1) {
        ResultCode rc = buildRaderList(&w, y);
        if (rc != 0) {
            releaseRaderRecords(st);
            return rc;
        }
    }
    // Set to true but not cleared here, so the caller has to initialise it and can collect the
    // answer over several uploads.
    if (st->raderMultiplicationMax != 0 || (st->raderCount != 0 && in.raderForcesTables)) *needsTables = true;
    RegisterTable table = registerTable(w.exponents, in.doubleDouble);
    memcpy(w.regs, table.perRadix, sizeof(table.perRadix));
    w.minRegs = table.minimum;
    w.maxRegs = table.maximum;
    if (st->raderCount != 0) harmonise(&w);
    // Doubles the whole table, not just the maximum, to keep the ratios between counts: 3 and 6
    // become 6 and 12.
    if (in.multiplier == 4 && w.maxRegs % 4 != 0) {
        scaleTable(w.regs, 2);
        w.minRegs *= 2;
        w.maxRegs *= 2;
    }
    bool sharedGroups = in.axis != 0 || ((in.upload != 0 || in.reorderApplies) && in.uploadCount != 1);
    // As many transforms as elements fit in one memory transaction: 64 bytes with 8-byte elements
    // give 8, and elements larger than the transaction still give 1.
    w.groups = sharedGroups ? std::max<uint64_t>(1, in.coalescingBytes / in.elementBytes) : 1;
    // Has to precede fitThreadLimit, which reads the mulThreads computed here.
    if (st->raderMultiplicationMax != 0) fitMultiplicationStages(&w);
    fitThreadLimit(&w);
    // The fitting steps may have moved the main and inner minimums apart again.
    if (st->raderCount != 0) harmonise(&w);
    int64_t counts[kRadixSlots];
    composeAll(&w, counts);
    st->transformLength.type = 31;
    st->transformLength.intValue = i64(in.length);
    buildStageList(&w, counts);
    return 0;
}

}  // namespace planner

}  // namespace spekt::internal
