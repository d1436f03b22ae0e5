vs_1_1
#include "nest.inc"
#include <common.inc>
mov oPos, r0
