#include "sound/SharedLibrary.h"

#include <dlfcn.h>

#include "texts/Language.h"

// RTLD_LOCAL keeps the library's names out of the program's own namespace,
// and RTLD_NOW finds a library that cannot work before any of it is used.
SharedLibrary::SharedLibrary(const char* soname)
    : soname_(soname), handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr)
        problem_ = TrFormat("Не удаётся загрузить %1", {soname});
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
