// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A write beyond the file-size limit (ulimit -f) raises SIGXFSZ, which ends
// the program at once, with no message and perhaps half a record written.
// Ignored, the signal leaves the write to fail with EFBIG, which the program
// reports and recovers from as from any other failed write. Called before
// the first write to a file; stays in force for the rest of the process.
void ReportFileSizeLimitAsWriteError();
