/*
 * Makes type names readable by demangling them, and cuts them down to the last part on request.
 */
#include "boot/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace TypeNames {

std::string Full(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
    // raw name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string Short(std::type_index type) {
    std::string full = Full(type);
    // A name without "::" is returned whole.
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace TypeNames
