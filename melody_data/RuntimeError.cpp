// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/RuntimeError.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#include "melody_data/MuzTypeUnit.h"

std::string RuntimeErrorReport() {
    // The address of the start-up load, as an offset into the program file so
    // that it is the same on every run.
    void* code = reinterpret_cast<void*>(&LoadInputMelod);
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(code);
    Dl_info info{};
    if (dladdr(code, &info) != 0 && info.dli_fbase != nullptr)
        address -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %d at %08X", StartUpRuntimeError,
                  static_cast<unsigned>(address & 0xFFFFFFFFu));
    return text;
}
