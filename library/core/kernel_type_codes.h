// Kernel type codes: the integer the per-kernel setup hands the kernel
// assembly to say what one kernel does. A code is a position plus a kind:
// the last digit (type % 10) is the kernel's position on its axis, which
// selects the memory layout; the rest (type / 10, the group) is the kind.
#pragma once

namespace spekt::internal {

// Positions.
constexpr int kPositionAxisZeroFirst = 0;  // the first kernel of axis 0: contiguous access
constexpr int kPositionOtherAxis = 1;      // a kernel of axis 1 and up: strided access
constexpr int kPositionAxisZeroLater = 2;  // a later kernel of a split axis 0: strided access

// Kinds, added to the position.
constexpr int kTypeRealForward = 500;  // real-to-complex step inside the kernel, forward plan
constexpr int kTypeRealInverse = 600;  // complex-to-real step inside the kernel, inverse plan
// Added to a real kind when the axis has several kernels or the multi-kernel style is on.
constexpr int kTypeRealSplitOffset = 200;
constexpr int kTypeCosineI = 1100;       // cosine or sine transform of type I
constexpr int kTypeCosineII = 1200;      // type II in the forward plan, type III in the inverse plan
constexpr int kTypeCosineIII = 1300;     // type III in the forward plan, type II in the inverse plan
constexpr int kTypeCosineIVEven = 1400;  // type IV of an even configured length
constexpr int kTypeCosineIVOdd = 1420;   // type IV of an odd configured length
// Added to a cosine kind when the axis has several kernels or the multi-kernel style is on.
constexpr int kTypeCosineSplitOffset = 10;

// Groups (type / 10) of the kinds above; "Split" marks the offset forms.
constexpr int kGroupRealForward = kTypeRealForward / 10;
constexpr int kGroupRealInverse = kTypeRealInverse / 10;
constexpr int kGroupRealForwardSplit = (kTypeRealForward + kTypeRealSplitOffset) / 10;
constexpr int kGroupRealInverseSplit = (kTypeRealInverse + kTypeRealSplitOffset) / 10;
constexpr int kGroupCosineI = kTypeCosineI / 10;
constexpr int kGroupCosineII = kTypeCosineII / 10;
constexpr int kGroupCosineIII = kTypeCosineIII / 10;
constexpr int kGroupCosineIVEven = kTypeCosineIVEven / 10;
constexpr int kGroupCosineIVOdd = kTypeCosineIVOdd / 10;
constexpr int kGroupCosineISplit = (kTypeCosineI + kTypeCosineSplitOffset) / 10;
constexpr int kGroupCosineIISplit = (kTypeCosineII + kTypeCosineSplitOffset) / 10;
constexpr int kGroupCosineIIISplit = (kTypeCosineIII + kTypeCosineSplitOffset) / 10;
constexpr int kGroupCosineIVEvenSplit = (kTypeCosineIVEven + kTypeCosineSplitOffset) / 10;
constexpr int kGroupCosineIVOddSplit = (kTypeCosineIVOdd + kTypeCosineSplitOffset) / 10;

constexpr int typePosition(int type) { return type % 10; }
constexpr int typeGroup(int type) { return type / 10; }

// A real-to-complex or complex-to-real kind, with or without the offset.
constexpr bool isRealGroup(int group) {
    return group == kGroupRealForward || group == kGroupRealInverse || group == kGroupRealForwardSplit ||
           group == kGroupRealInverseSplit;
}

// A cosine or sine kind of any type, with or without the offset.
constexpr bool isCosineGroup(int group) { return group >= kGroupCosineI && group <= kGroupCosineIVOddSplit; }

}  // namespace spekt::internal
