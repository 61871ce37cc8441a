// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A shared library opened by its soname when it is first needed instead of
// being linked. Linked, a library and all that it pulls in are loaded by
// every run of every command before main; the commands that never sound, nor
// write WAV, nor draw a PNG should not pay for the sound libraries or cairo.
//
// The library stays loaded for the rest of the process, so the functions taken
// from it never dangle. Without it, or without one of the functions asked for,
// it is incomplete, and Problem() names what is missing. A library that is
// there but could not be loaded for want of descriptors or memory is
// incomplete too, and Problem() says why.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Sets function to the library's function of that name, or to null.
    template <typename Function> void Find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(Symbol(name));
    }

    // The library opened and every function asked for so far was there.
    bool Complete() const { return problem_.empty(); }
    // The first thing missing, as "Cannot load libsndfile.so.1" or "Cannot
    // load sf_open_virtual from libsndfile.so.1", or what was short, as
    // "Cannot load libsndfile.so.1: too many open files" or "...: out of
    // memory"; empty while complete.
    const std::string& Problem() const { return problem_; }
    // The library could not be loaded for want of descriptors or memory,
    // rather than being missing.
    bool ShortOfResources() const { return shortOfResources_; }

  private:
    void* Symbol(const char* name);

    const char* soname_;
    void* handle_;
    std::string problem_;
    bool shortOfResources_ = false;
};

// A table of the functions one part of the program takes from one library.
// Each user keeps its table in a function-local static, so the library is
// opened and searched once per process, on first use:
//
//   static const LibraryFunctions<SndFile> sndfile("libsndfile.so.1", FindSndFile);
//   if (const SndFile* f = sndfile.Get()) ...
template <typename Functions> class LibraryFunctions {
  public:
    // findAll(library, functions) fills in every member with library.Find.
    template <typename FindAll>
    LibraryFunctions(const char* soname, FindAll findAll) : library_(soname) {
        findAll(library_, functions_);
    }

    // The functions, or null when the library or one of them is missing.
    const Functions* Get() const { return library_.Complete() ? &functions_ : nullptr; }
    const std::string& Problem() const { return library_.Problem(); }
    bool ShortOfResources() const { return library_.ShortOfResources(); }

  private:
    SharedLibrary library_;
    Functions functions_{};
};
