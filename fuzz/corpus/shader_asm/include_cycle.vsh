vs_1_1
#include "self.inc"
