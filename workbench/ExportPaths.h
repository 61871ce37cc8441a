#pragma once

#include <string>

// Which file an export's path names, so that no export can destroy a melody
// file or another export of the same command: varnel's exports and the
// gallery's check them alike.

// Files are the same when both exist and share device and inode (a hard or
// symbolic link, another spelling of the path), or when neither exists and
// their paths resolve to the same place.
bool SameFile(const std::string& a, const std::string& b);

// The name of the melody file of the working folder (Muz72IN.TXT,
// Posledovatel.TXT, Muz72Out.TXT) that path names under any name or link,
// or null when it names none of them.
const char* MelodyFileAt(const std::string& path);
