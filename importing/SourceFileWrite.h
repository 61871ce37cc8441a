// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <string>

#include "melody_data/MuzTypeUnit.h"

// Writing the source melodies' file (Muz72IN.TXT), which the program itself
// only reads. Both writes are all or nothing: the new text is written as an
// export is (sound/ExportFile.h: a file without a name in the same folder,
// so that even SIGKILL leaves nothing behind), read back with the program's
// own reader (TextFile), and must give exactly the 704 integers intended
// before it takes the file's place. Meanwhile the file is held with the
// exclusive lock that appending takes on the list (TextFile.h): another
// instance waits for it up to two seconds, and one that opened the file
// before reads it whole as it was. The file locked must be the one at the
// name (OpenLockedAtName): one that another writer replaced meanwhile is let
// go and the new one locked, so that a row is put into the content current
// then and no other writer's change is lost. Failures throw EInOutError
// naming the file; the file is then as it was and no temporary is left.

// Replaces source melody `row` (1..11) of the existing file at path: the bytes
// from its first integer to its last become its new notes separated by
// blanks, and every other byte stays as it was. A file holding fewer integers
// is filled up with 0s, which read as its missing integers did. A file whose
// integers the program could not read is refused with that read's error.
void WriteSourceRow(const std::string& path, int row, const TMelod& melody);

// Writes a whole new file of 11 melodies, one line of 64 notes each separated
// by blanks, lines ending in CR LF, as the sample file is written. The path
// "-" is standard output.
void WriteSourceFile(const std::string& path,
                     const std::array<TMelod, InputMelodyCount + 1>& melodies);

// The text of a melody's 64 notes separated by single blanks.
std::string SourceRowText(const TMelod& melody);

// The point where tests step into a write: run once the new file is complete
// and on the disk, before it takes the old one's place. The program never
// sets it.
struct SourceFileWriteSeams {
    std::function<void()> beforeCommit;
};
SourceFileWriteSeams& SourceFileWriteTestSeams();
