// Where the per-kernel setup hands over: the tables a kernel reads, then
// the naming of its built-ins, the kernel text and its compilation.
#include "build/program_build.h"
#include "codegen/gen_core.h"
#include "codegen/kernel_assembly.h"
#include "planner/kernel_context.h"
#include "tables/twiddle_table.h"

namespace planner {

// The Rader data and the Rader power table of the kernel come from the
// auxiliary-table builders, which do not exist yet: their calls belong
// before and after the twiddle table here.
ResultCode buildKernelTables(TransformApp* app, DirectionPlan* plan, uint64_t axis, uint64_t upload, int inverse,
                             int chain) {
    return buildTwiddleTable(app, plan, axis, upload, inverse, chain);
}

ResultCode generateAndBuild(TransformApp* app, AxisUpload* upload, int type) {
    KernelGenState* st = &upload->state;
    nameBuiltins(st);
    allocateCodeBuffer(st);
    ResultCode rc = (ResultCode)st->status;
    if (rc == kResultSuccess) rc = assembleKernel(st, type);
    if (rc == kResultSuccess) rc = buildKernelProgram(app, upload);
    if (!app->configuration.printKernelSource) releaseCodeBuffer(st);
    releaseCoreValues(st);
    return rc;
}

}  // namespace planner

namespace planner {

// The body of "Spekt_main_R2C" comes from the real-to-complex generator,
// which does not exist yet; its call belongs here, after the code buffer
// and before the compilation.
ResultCode generateAndBuildRealKernel(TransformApp* app, AxisUpload* upload) {
    (void)app;
    releaseCoreValues(&upload->state);
    return kResultNotSupportedYet;
}

}  // namespace planner
