// SPDX-License-Identifier: GPL-3.0-or-later
// Lets a long search yield the processor and the disk to every other program.
#pragma once

// nice 19 and the lowest best-effort I/O priority for the whole process.
void LowerProcessPriority();

// Leaves the priority as it is from now on. Tests that drive the program through a desktop
// use it, so that the program is not starved by the machine's other work while they wait
// for windows; the program itself never does.
void KeepProcessPriority();
