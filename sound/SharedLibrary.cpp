// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SharedLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "texts/Language.h"

namespace {

// What the dynamic loader's report of a failed open says was short, or
// null. The loader adds the system's text for the error where it has one, in
// the same language as strerror; a segment it cannot map, or memory it
// cannot allocate, it reports in words of its own.
const char* ShortageIn(std::string_view report) {
    const auto says = [report](const char* words) {
        return report.find(words) != std::string_view::npos;
    };
    if (says(std::strerror(EMFILE)) || says(std::strerror(ENFILE)))
        return "слишком много открытых файлов";
    if (says(std::strerror(ENOMEM)) || says("failed to map segment") ||
        says("cannot map zero-fill pages") || says("cannot allocate") || says("out of memory"))
        return "не хватает памяти";
    return nullptr;
}

} // namespace

// RTLD_LOCAL keeps the library's names out of the program's own namespace,
// and RTLD_NOW finds a library that cannot work before any of it is used.
SharedLibrary::SharedLibrary(const char* soname)
    : soname_(soname), handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ != nullptr)
        return;
    problem_ = TrFormat("Не удаётся загрузить %1", {soname});
    const char* report = ::dlerror();
    if (const char* shortage = report != nullptr ? ShortageIn(report) : nullptr) {
        problem_ += ": " + Tr(shortage);
        shortOfResources_ = true;
    }
}

// A null handle must not reach dlsym, which would take it for the program's
// global namespace.
void* SharedLibrary::Symbol(const char* name) {
    if (handle_ == nullptr)
        return nullptr;
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr && problem_.empty())
        problem_ = TrFormat("Не удаётся загрузить %1 из %2", {name, soname_});
    return symbol;
}
