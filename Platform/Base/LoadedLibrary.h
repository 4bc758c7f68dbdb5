#pragma once
// A shared library opened when its functions are first needed instead of by the loader at the
// start: what the program calls only later costs the start none of its mapping and relocation.
#include <string>
#include <type_traits>

#include "Platform/Base/Expected.h"

namespace vorbel {

namespace detail {
Expected<void*, std::string> openLibrary(const std::string& name);
void* librarySymbol(void* handle, const char* symbol);
void closeLibrary(void* handle);
}  // namespace detail

// Opens `name` and has `bind(functions, find)` look up each function with
// `find(functions.member, "symbol")`. The error names the library and why it could not be loaded,
// or the first function it lacks (then it is closed again). Once complete it stays loaded.
template <class Functions, class Bind>
Expected<Functions, std::string> loadLibraryFunctions(const std::string& name, Bind bind) {
  const Expected<void*, std::string> handle = detail::openLibrary(name);
  if (!handle) return unexpected(handle.error());
  Functions functions;
  const char* missing = nullptr;
  bind(functions, [&](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(detail::librarySymbol(*handle, symbol));
    if (!function && !missing) missing = symbol;
  });
  if (missing) {
    detail::closeLibrary(*handle);
    return unexpected(name + " has no " + missing);
  }
  return functions;
}

}  // namespace vorbel
