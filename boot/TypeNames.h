#pragma once
// Readable class names for the boot flow's registries and messages.
#include <string>
#include <typeindex>

namespace TypeNames {

// "Outer::Inner" as written in code.
std::string Full(std::type_index type);
// The last part of the full name ("Inner").
std::string Short(std::type_index type);

}  // namespace TypeNames
