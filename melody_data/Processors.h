// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The processors this process may run on (sched_getaffinity): fewer than the
// machine has where it is confined to some of them, as in a container or
// under taskset. At least 1.
int ProcessorsToRunOn();
