#include "platform/kernel/IwErrors.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace
{
using LogFunc = void (*)(const char*);
using AssertFunc = void (*)();

template <class F>
F FindHostFunction(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
}

void iwos_ErrorMessage(IwStatus code, const char* file, int line, const char* text)
{
    const std::string message = "Kernel error " + std::to_string(code) + " at " + (file ? file : "?") + ":" +
                                std::to_string(line) + ": " + (text ? text : "");
    static const LogFunc log = FindHostFunction<LogFunc>("LogCharBuffer");
    if (log)
        log(message.c_str());
    else
        std::fprintf(stderr, "%s\n", message.c_str());
    if (code == IW_ERR_ASSERT)
    {
        static const AssertFunc hostAssert = FindHostFunction<AssertFunc>("IwAssert");
        if (hostAssert)
            hostAssert();
    }
}
