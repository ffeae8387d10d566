// PS1 GPU port entry points.
#ifndef VORNA_IOP_IOP_GPU_H
#define VORNA_IOP_IOP_GPU_H

#include "platform/types.h"

void iopGpuWriteData(u32 word);
u32 iopGpuReadData();
void iopGpuWriteStatus(u32 word);
u32 iopGpuReadStatus();

#endif
