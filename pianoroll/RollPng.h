// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pianoroll/RollLayout.h"
#include "sound/ExportFile.h"

// Draws the picture with cairo and writes it to file as a PNG of its size in
// whole pixels, on an opaque white ground. Drawing and writing failures throw
// EInOutError naming the file; too little memory throws std::bad_alloc.
void WriteRollPng(const RollPicture& picture, ExportFile& file);
