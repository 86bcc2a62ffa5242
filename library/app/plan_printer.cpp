/*
 * Plans a configuration without generating any kernel and prints the decisions as text.
 * explainPlan fills a zeroed application through planApplication, which applies the configuration
 * and runs planDirection for the inverse and then the forward plan. Each direction goes through
 * axis planning, the support check and the parameter steps that setupAllKernels receives as
 * kParameterSteps. Every Bluestein axis then has its table sub-application planned the same way
 * and released. The result code carries the first failure past the remaining steps, and whatever
 * was planned by then is still printed.
 */
#include "app/plan_printer.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codegen/gen_core.h"
#include "app/app_lifecycle.h"
#include "app/kernel_generation.h"
#include "app/support_gate.h"
#include "planner/kernel_context.h"
#include "planner/kernel_setup.h"
#include "core/rader_prime.h"

namespace spekt::internal {


namespace {

// Zero or a negative count gives an empty string, so the caller can print the result
// unconditionally.
std::string laneText(int64_t lanes) {
    return lanes > 0 ? " stages in vector lanes of " + std::to_string(lanes) : std::string();
}

void printStages(const KernelGenState& st, FILE* out) {
    fprintf(out, "stages");
    for (int64_t s = 0; s < st.stageCount; s++) {
        fprintf(out, " %" PRId64, st.stageRadix[s]);
        // A nonzero stageRader entry marks a Rader stage and is printed as its generator: radix 17
        // with entry 3 appears as "17(rader g=3)".
        if (st.stageRader[s] != 0) fprintf(out, "(rader g=%" PRId64 ")", st.stageRader[s]);
    }
    fprintf(out, " | registers %" PRId64 "..%" PRId64 " multiplier %" PRId64 " locs %" PRId64 "\n",
            st.minRegisters, st.registersPerThread, st.registerMultiplier, st.locCount);
}

void printRader(const KernelGenState& st, FILE* out) {
    for (int64_t i = 0; i < st.raderCount; i++) {
        const RaderPrime& r = st.raderRecords[i];
        fprintf(out, "      rader %" PRId64 " %s g=%" PRId64, r.prime, r.method == 0 ? "via-fft" : "by-multiplication",
                r.generator);
        // The inner length, batch, stages and registers are printed for method 0 alone; a prime
        // handled by multiplication ends its line after the generator.
        if (r.method == 0) {
            fprintf(out, " inner %" PRId64 " x%" PRId64 " stages", r.innerLength, r.innerBatch);
            for (int64_t s = 0; s < r.innerStageCount; s++) fprintf(out, " %" PRId64, r.innerStages[s]);
            fprintf(out, " registers %" PRId64 "..%" PRId64, r.innerMinRegisters, r.innerMaxRegisters);
        }
        fprintf(out, "\n");
    }
    // These values belong to the kernel as a whole, so they come once after the per-prime lines,
    // and a kernel without Rader primes prints none of them.
    if (st.raderCount > 0)
        fprintf(out, "      rader threads %" PRId64 " multiplication registers %" PRId64 "..%" PRId64 "\n",
                st.raderThreads, st.raderMulMinRegisters, st.raderRegisterCount);
}

void printStrides(const char* label, const CodeValue* strides, FILE* out) {
    fprintf(out, " %s", label);
    // The first value follows a space and the others a comma, so strides 1, 8, 64, 64, 64, 64 read
    // "1,8,64,64,64,64".
    for (int i = 0; i < 6; i++) fprintf(out, "%s%" PRId64, i == 0 ? " " : ",", strides[i].intValue);
}

void printLaunch(const TransformApp* app, const DirectionPlan* plan, uint64_t axis, uint64_t u, const AxisUpload& up,
                 FILE* out) {
    const KernelGenState& st = up.state;
    // A zero first group size marks a kernel whose parameters were not set up, as when planning
    // stopped before that step. Its stage line is already printed and complete, so returning here
    // keeps the output well formed.
    if (st.groupSize[0].intValue == 0) return;  // not set up
    // The type code is worked out again from the plan and configuration, because kernelParameters
    // drops the one it receives.
    int type = planner::kernelTypeCode(axis, u, plan->uploadCount[axis], (int)st.inverse, plan->inKernelReal[axis] != 0,
                                       st.multiKernelRealStyle != 0, app->configuration.cosineTransformType,
                                       app->configuration.sineTransformType, app->configuration.axisLength[axis]);
    fprintf(out,
            "      type %d group %" PRId64 "x%" PRId64 " span %" PRIu64 " batch %" PRIu64 " transforms %" PRIu64
            " slots %" PRIu64 " swap %" PRId64 " strided %" PRId64 "%s%s%s",
            type, st.groupSize[0].intValue, st.groupSize[1].intValue, up.groupSpan, up.groupBatch,
            up.groupTransforms, up.slotCount, st.groupIdSwap, st.stridedAxis,
            st.forceStridedAccess ? " (contiguous kernel in strided layout)" : "",
            st.sequencePerItem ? " sequence per item, read and written directly" : "",
            laneText(st.laneVectors).c_str());
    // A vector at least as long as the transform holds whole sequences: 16 positions with length 4
    // print 16 / 4 = 4 sequences per item, and length 16 prints 1. A longer transform, such as 32,
    // takes the other branch, with one sequence spread over several vectors.
    if (st.sequenceInLanes > 0 && st.transformLength.intValue <= st.sequenceInLanes)
        fprintf(out, " sequences per item %" PRId64 ", whole in one vector of %" PRId64 " positions",
                st.sequenceInLanes / st.transformLength.intValue, st.sequenceInLanes);
    else if (st.sequenceInLanes > 0)
        fprintf(out, " one sequence per item in vectors of %" PRId64 " positions", st.sequenceInLanes);
    if (st.sequencesAcrossLanes > 0)
        fprintf(out, " %" PRId64 " neighbouring sequences as vector lanes", st.sequencesAcrossLanes);
    if (st.affineRowWidth > 0)
        fprintf(out, " items in rows of %" PRId64 ", shared planes without padding%s", st.affineRowWidth,
                st.sharedTwoCopies ? ", two copies" : "");
    if (st.affineStrided > 0) fprintf(out, " items along neighbouring sequences, shared planes without padding");
    if (st.splitLanes > 0) fprintf(out, " %" PRId64 " neighbouring sequences per item in vector lanes", st.splitLanes);
    if (st.laneSplitFirst > 0) fprintf(out, ", sequences of the group written transposed as vectors across them");
    fprintf(out, "\n");
    fprintf(out, "     ");
    printStrides("in", st.inputStride, out);
    printStrides(" out", st.outputStride, out);
    fprintf(out, " elements %" PRId64 "/%" PRId64 " bytes push %" PRId64 " packing %" PRId64 " reorder %" PRId64 "\n",
            st.inputElementBytes, st.outputElementBytes, st.pushConstantBytes, st.r2cPackingHere, st.reorderActive);
}

void printUpload(const TransformApp* app, const DirectionPlan* plan, uint64_t axis, uint64_t u, const AxisUpload& up,
                 const char* chain, FILE* out) {
    fprintf(out, "    upload %" PRIu64 "%s length %" PRIu64 ": ", u, chain, plan->uploadLength[axis][u]);
    printStages(up.state, out);
    printRader(up.state, out);
    printLaunch(app, plan, axis, u, up, out);
}

}  // namespace

void printDirectionPlan(const TransformApp* app, const DirectionPlan* plan, const char* name, FILE* out) {
    // The direction left out by forwardOnly or inverseOnly has no plan and prints nothing.
    if (plan == nullptr) return;
    const TransformConfig& c = app->configuration;
    fprintf(out, "%s plan\n", name);
    for (uint64_t a = 0; a < c.dimensionCount && a < 4; a++) {
        // Row a holds the sizes that go with axis a, so row[a] is that axis's own entry. It is
        // printed beside the configured length because the two can differ.
        const uint64_t* row = plan->axisSizes[a];
        fprintf(out, "  axis %" PRIu64 ": length %" PRIu64 " transformed %" PRIu64 " sizes %" PRIu64 "x%" PRIu64
                     "x%" PRIu64 "x%" PRIu64 "%s%s uploads %" PRIu64 ":",
                a, c.axisLength[a], row[a], row[0], row[1], row[2], row[3], app->usesBluestein[a] ? " bluestein" : "",
                plan->inKernelReal[a] ? " real-in-kernel" : "", plan->uploadCount[a]);
        for (uint64_t u = 0; u < plan->uploadCount[a]; u++) fprintf(out, " %" PRIu64, plan->uploadLength[a][u]);
        fprintf(out, "\n");
        for (uint64_t u = 0; u < plan->uploadCount[a] && u < 4; u++)
            printUpload(app, plan, a, u, plan->uploads[a][u], "", out);
        // The second chain is listed from upload 1, so upload 0 appears only in the first list,
        // and a Bluestein axis with a single upload has no second list. With three uploads the
        // lines run 0, 1, 2 and then 1, 2 marked as second chain.
        if (app->usesBluestein[a] && plan->uploadCount[a] > 1)
            for (uint64_t u = 1; u < plan->uploadCount[a] && u < 4; u++)
                printUpload(app, plan, a, u, plan->secondUploads[a][u], " (second chain)", out);
    }
    if (plan->extraRealKernel) fprintf(out, "  extra real-to-complex kernel\n");
}

void printPlan(const TransformApp* app, FILE* out) {
    const TransformConfig& c = app->configuration;
    // Settings that count as off at zero or below are printed as "off" or 0, so a negative value
    // looks the same as an unset one.
    fprintf(out,
            "device vendor 0x%" PRIx64 " local memory %" PRIu64 " (pow2 %" PRIu64 ") max group %" PRIu64
            " coalescing %" PRIu64 " wave %" PRIu64 " sequence per item %s affine shared layout %s lane vectors %" PRId64
            " group private bytes %" PRIu64 " sequence in lanes %s sequences across lanes %" PRId64
            " split lanes %" PRId64 " split first in lanes %s split first group %" PRId64 "\n",
            c.vendorId, c.localMemorySize, c.localMemoryPow2, c.maxWorkGroupSize, c.coalescingBytes, c.waveSize,
            c.sequencePerItemDirect > 0 ? "direct" : "off", c.affineSharedLayout > 0 ? "on" : "off",
            c.laneVectorWidth > 0 ? c.laneVectorWidth : 0, c.groupPrivateBytes, c.sequenceInLanes > 0 ? "on" : "off",
            c.sequencesAcrossLanes > 0 ? c.sequencesAcrossLanes : 0,
            c.splitSequenceLanes > 0 ? c.splitSequenceLanes : 0, c.splitFirstLanes > 0 ? "on" : "off",
            c.splitFirstGroupSequences > 0 ? c.splitFirstGroupSequences : 0);
    // tempBufferSizes may be null, which prints as 0; otherwise only its first entry is shown.
    fprintf(out,
            "rader bounds first %" PRIu64 " multiply %" PRIu64 " fft %" PRIu64 " upper %" PRIu64
            " multiplier limit %" PRIu64 " thresholds %" PRIu64 "/%" PRIu64 " twiddle tables %" PRId64
            " temporary buffer %" PRIu64 "%s\n",
            c.firstRaderPrime, c.raderMultiplyBound, c.raderFftLowerBound, c.raderUpperBound, c.registerMultiplierLimit,
            c.twoKernelThreshold, c.threeKernelThreshold, c.twiddleTableMode,
            c.tempBufferSizes != nullptr ? c.tempBufferSizes[0] : 0, c.tempBufferRequired ? " (required)" : "");
    printDirectionPlan(app, app->inversePlan, "inverse", out);
    printDirectionPlan(app, app->forwardPlan, "forward", out);
}

namespace {

// Matches the per-kernel step that setupAllKernels calls. The type code is discarded since no text
// is generated, and the group size check runs afterwards because it reads the state the parameter
// step has just written.
ResultCode kernelParameters(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                            int chain) {
    int type = 0;
    setupKernelParameters(app, plan, axis, upload, inverse, chain, &type);
    const AxisUpload& up = chain ? plan->secondUploads[axis][upload] : plan->uploads[axis][upload];
    return kernelGroupTooLarge(app->configuration, up.state) ? kResultNotSupportedYet : kResultSuccess;
}

// This step always reports success; the group size check of kernelParameters is not applied to the
// extra kernel.
ResultCode extraRealKernelParameters(TransformApp* app, DirectionPlan* plan, int inverse) {
    setupExtraRealKernelParameters(app, plan, inverse);
    return kResultSuccess;
}

// The explainer sets up the parameters of every kernel and generates none.
const KernelSteps kParameterSteps = {kernelParameters, extraRealKernelParameters};

// Plans one direction as creation does, up to the kernels' parameters; a plan that creation
// would refuse as not supported yet stops here too, so an explained plan is one that is built.
ResultCode planDirection(TransformApp* app, DirectionPlan** slot, int inverse, const AxisSplit* split) {
    // The plan goes into the application's slot before any planning, so after a failure below it
    // is still there to be printed and is released together with the application.
    DirectionPlan* plan = newDirectionPlan(split);
    if (plan == nullptr) return kResultAllocationFailed;
    *slot = plan;
    // The order matters: the support check reads the upload counts and stages that axis planning
    // decides, and kernel parameters are set up only for a plan that passed it.
    ResultCode r = planAllAxes(app, plan);
    if (r == kResultSuccess) r = checkPlanSupported(app, plan);
    if (r == kResultSuccess) r = setupAllKernels(app, plan, inverse, kParameterSteps);
    return r;
}

// Plans `config` into `app` as creation does, up to the kernels' parameters.
ResultCode planApplication(TransformApp* app, const TransformConfig& config, const DeviceFacts* facts,
                           const AxisSplit* split) {
    ResultCode r = applyConfigurationWithFacts(app, config, facts);
    // Refers to the application's own configuration rather than the argument, so the tests below
    // see it as applyConfigurationWithFacts left it.
    const TransformConfig& c = app->configuration;
    if (r == kResultSuccess && !c.forwardOnly) r = planDirection(app, &app->inversePlan, 1, split);
    if (r == kResultSuccess && !c.inverseOnly) r = planDirection(app, &app->forwardPlan, 0, split);
    // Runs after both directions, and only if they succeeded, since it looks at the finished
    // plans.
    for (uint64_t a = 0; r == kResultSuccess && a < c.dimensionCount && a < 4; a++)
        if (app->usesBluestein[a] && !bluesteinPlansPadAlike(app, a)) r = kResultNotSupportedYet;
    return r;
}

// The sub-application that makes the tables of a Bluestein axis, planned as creation plans it.
ResultCode planBluesteinTables(TransformApp* app, const DeviceFacts* facts, uint64_t a) {
    // With inverseOnly there is no forward plan, so the inverse plan has to supply the axis's
    // lengths and split.
    const DirectionPlan* plan = app->configuration.inverseOnly ? app->inversePlan : app->forwardPlan;
    // Zeroed memory leaves both plan pointers null, so a direction that is never planned stays
    // recognisable as absent.
    TransformApp* tables = (TransformApp*)calloc(1, sizeof(TransformApp));
    if (tables == nullptr) return kResultAllocationFailed;
    // planApplication receives a pointer to this local, which therefore has to live until planning
    // of the tables is over.
    const AxisSplit split = bluesteinTableSplit(plan, a);
    ResultCode r = planApplication(tables, bluesteinTableConfig(app, plan, a), facts, &split);
    // The comparison needs both the parent's plan and the tables' plans, so it comes before the
    // sub-application is destroyed.
    if (r == kResultSuccess && !bluesteinTablesSplitAlike(plan, a, *tables)) r = kResultNotSupportedYet;
    // destroyTransformApp releases what the application holds but not the structure itself, which
    // came from calloc and is freed separately.
    destroyTransformApp(tables);
    free(tables);
    return r;
}

}  // namespace

ResultCode explainPlan(const TransformConfig& config, const DeviceFacts* facts, FILE* out) {
    TransformApp* app = (TransformApp*)calloc(1, sizeof(TransformApp));
    if (app == nullptr) return kResultAllocationFailed;
    ResultCode r = planApplication(app, config, facts, nullptr);
    // Table planning needs finished parent plans, so it is skipped after a failure, and the first
    // axis whose tables fail ends the loop.
    for (uint64_t a = 0; r == kResultSuccess && a < app->configuration.dimensionCount && a < 4; a++)
        if (app->usesBluestein[a]) r = planBluesteinTables(app, facts, a);
    // Printed even after a failure, so the output shows how far planning got; the line that
    // follows then names the result code.
    printPlan(app, out);
    if (r != kResultSuccess) fprintf(out, "planning stopped: %u (%s)\n", r, resultCodeText(r));
    destroyTransformApp(app);
    free(app);
    return r;
}

}  // namespace spekt::internal
