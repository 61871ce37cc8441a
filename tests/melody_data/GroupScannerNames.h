// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include "list_scan/PlainGroupScan.h"

// How tests name the scanners of plain groups, in test names and messages.
inline const char* GroupScannerName(GroupScanner scanner) {
    return scanner == GroupScanner::Avx2 ? "Avx2" : "Portable";
}

inline void PrintTo(GroupScanner scanner, std::ostream* os) {
    *os << GroupScannerName(scanner);
}
