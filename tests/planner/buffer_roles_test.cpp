// The buffer-role rules: which buffer each kernel of a plan reads and writes.
#include <gtest/gtest.h>

#include "planner/buffer_roles.h"

using namespace spekt::internal;

namespace {

using R = BufferRole;

// The empty braces keep the fields not set here from holding garbage, and the table leans on that:
// the axis 0 rows never set axis, and the in-place rows never mention the separate-buffer flags.
// With one upload, one dimension and one kernel, the kernel is both the first and the last of its
// plan, so a case changes only the fields it is about.
RoleQuery singleKernel(int inverse) {
    RoleQuery q{};
    q.inverse = inverse;
    q.uploadCount = 1;
    q.dimensionCount = 1;
    q.kernelCount = 1;
    return q;
}

struct RoleCase {
    const char* name;
    RoleQuery query;
    BufferRole input;
    BufferRole output;
};

// Taking the query by value leaves the caller's untouched and lets a whole table row be written as
// one expression. A plain function pointer is enough because the lambdas capture nothing; one with
// captures would not convert to it.
RoleQuery with(RoleQuery q, void (*edit)(RoleQuery&)) {
    edit(q);
    return q;
}

// With separate buffers, the kernel that runs first reads Input and the one that runs last writes
// Output; whatever lies between passes through Buffer. Position in the run decides, not the axis
// number: the 2-D inverse starts on axis 1, so there axis 1 gets Input and axis 0 gets Output, the
// reverse of the forward.
TEST(BufferRoles, TableOfKernels) {
    const RoleCase cases[] = {
        {"in place forward", singleKernel(0), R::Buffer, R::Buffer},
        {"in place inverse", singleKernel(1), R::Buffer, R::Buffer},
        {"separate input and output, forward",
         with(singleKernel(0), [](RoleQuery& q) { q.separateInput = q.separateOutput = 1; }), R::Input, R::Output},
        {"separate input and output, inverse",
         with(singleKernel(1), [](RoleQuery& q) { q.separateInput = q.separateOutput = 1; }), R::Input, R::Output},
        {"inverse back into the input buffer",
         with(singleKernel(1), [](RoleQuery& q) { q.separateInput = q.inverseToInput = 1; }), R::Buffer, R::Input},
        // 2-D, separate buffers: the forward reads the input on axis 0 and writes the output on axis 1.
        {"2-D forward, axis 0",
         with(singleKernel(0), [](RoleQuery& q) { q.dimensionCount = 2; q.lastAxis = 1; q.separateInput = q.separateOutput = 1; }),
         R::Input, R::Buffer},
        {"2-D forward, axis 1",
         with(singleKernel(0), [](RoleQuery& q) { q.dimensionCount = 2; q.axis = q.lastAxis = 1; q.separateInput = q.separateOutput = 1; }),
         R::Buffer, R::Output},
        {"2-D inverse, axis 1 first",
         with(singleKernel(1), [](RoleQuery& q) { q.dimensionCount = 2; q.axis = q.lastAxis = 1; q.separateInput = q.separateOutput = 1; }),
         R::Input, R::Buffer},
        {"2-D inverse, axis 0 last",
         with(singleKernel(1), [](RoleQuery& q) { q.dimensionCount = 2; q.lastAxis = 1; q.separateInput = q.separateOutput = 1; }),
         R::Buffer, R::Output},
        // Three reordered uploads: buffer -> temp -> temp -> buffer.
        {"reordered, first upload",
         with(singleKernel(0), [](RoleQuery& q) { q.uploadCount = 3; q.upload = 2; q.reorderActive = 1; }),
         R::Buffer, R::Temp},
        {"reordered, middle upload",
         with(singleKernel(0), [](RoleQuery& q) { q.uploadCount = 3; q.upload = 1; q.reorderActive = 1; }),
         R::Temp, R::Temp},
        {"reordered, final upload",
         with(singleKernel(0), [](RoleQuery& q) { q.uploadCount = 3; q.upload = 0; q.reorderActive = 1; }),
         R::Temp, R::Buffer},
        // Inverse of an axis kept in upload order: upload 0 runs first and reads the input,
        // the last upload runs last and writes the output.
        {"kept order inverse, upload 0 first",
         with(singleKernel(1), [](RoleQuery& q) { q.uploadCount = 2; q.uploadsAscending = 1; q.separateInput = q.separateOutput = 1; }),
         R::Input, R::Buffer},
        {"kept order inverse, upload 1 last",
         with(singleKernel(1), [](RoleQuery& q) { q.uploadCount = 2; q.upload = 1; q.uploadsAscending = 1; q.separateInput = q.separateOutput = 1; }),
         R::Buffer, R::Output},
        {"kept order forward, upload 1 first",
         with(singleKernel(0), [](RoleQuery& q) { q.uploadCount = 2; q.upload = 1; q.separateInput = q.separateOutput = 1; }),
         R::Input, R::Buffer},
    };
    // Rows share these two checks, so the name in the message is what tells which row failed.
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const RoleCase& c : cases) {
        EXPECT_EQ(chooseInputRole(c.query), c.input) << c.name;
        EXPECT_EQ(chooseOutputRole(c.query), c.output) << c.name;
    }
}

// In the forward direction the extra kernel works in place on the buffer that holds the result:
// Output when the output is separate, otherwise Buffer. Both roles must therefore agree in each
// half of the test.
TEST(BufferRoles, ExtraRealKernelUsesOneBufferForward) {
    RoleQuery q = singleKernel(0);
    q.planHasExtraRealKernel = 1;
    q.separateOutput = 1;
    // Temp is not an expected answer in either half, so a call that left a role unwritten would
    // fail the checks.
    BufferRole in = R::Temp, out = R::Temp;
    chooseExtraKernelRoles(q, &in, &out);
    EXPECT_EQ(in, R::Output);
    EXPECT_EQ(out, R::Output);
    // Both variables still hold Output from the first call, so the second call must overwrite them
    // to pass.
    q.separateOutput = 0;
    chooseExtraKernelRoles(q, &in, &out);
    EXPECT_EQ(in, R::Buffer);
    EXPECT_EQ(out, R::Buffer);
}

// STREQ compares the characters; EXPECT_EQ on two const char pointers would compare addresses. The
// spelling and case of these names are fixed by this test.
TEST(BufferRoles, RoleNamesMatchTheRolePrintout) {
    EXPECT_STREQ(bufferRoleName(R::Buffer), "buffer");
    EXPECT_STREQ(bufferRoleName(R::Temp), "tempBuffer");
    EXPECT_STREQ(bufferRoleName(R::Input), "inputBuffer");
    EXPECT_STREQ(bufferRoleName(R::Output), "outputBuffer");
}

}  // namespace
