// Lets a long search yield the processor and the disk to every other program.
#pragma once

// nice 19 and the lowest best-effort I/O priority for the whole process.
void LowerProcessPriority();
