# Checks that the compiler can link the C++ run time statically into a
# shared object (-static-libstdc++), as the module is linked
# (src/bindings/CMakeLists.txt): its thread-local state then lives in the
# module's own block, which the C library sets up with each thread, instead
# of storage allocated at a thread's first exception, which ends the process
# when memory has run out. There is no fallback to the shared run time, which
# would bring that back: without the static run time (libstdc++.a; Debian's
# and Ubuntu's g++ carry it, Fedora and RHEL ship it as libstdc++-static)
# configuring stops here, rather than the build at the module's link.

set(taviron_static_runtime_probe [=[
#include <stdexcept>
#include <string>
thread_local int taviron_calls = 0;
int TavironProbe(const char* text) {
  ++taviron_calls;
  try {
    throw std::runtime_error(std::string(text));
  } catch (const std::exception& error) {
    return static_cast<int>(std::string(error.what()).size()) + taviron_calls;
  }
}
]=])
# Probed again at each configuring until it succeeds.
if(NOT TAVIRON_STATIC_CXX_RUNTIME)
  set(taviron_probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/TavironStaticCxxRuntime)
  file(WRITE ${taviron_probe_dir}/probe.cc "${taviron_static_runtime_probe}")
  try_compile(TAVIRON_STATIC_CXX_RUNTIME ${taviron_probe_dir}/build ${taviron_probe_dir}/probe.cc
              COMPILE_DEFINITIONS -fPIC
              LINK_OPTIONS -shared -static-libstdc++
              OUTPUT_VARIABLE taviron_probe_output)
endif()
if(NOT TAVIRON_STATIC_CXX_RUNTIME)
  string(REGEX MATCH "[^\n]*(cannot find|not found)[^\n]*" taviron_probe_reason "${taviron_probe_output}")
  if(NOT taviron_probe_reason)
    set(taviron_probe_reason "its link of a shared object failed:\n${taviron_probe_output}")
  endif()
  # Indented, so that CMake prints the message as it is written.
  message(FATAL_ERROR "  The module links the C++ run time statically (-static-libstdc++), and "
                      "${CMAKE_CXX_COMPILER} cannot: ${taviron_probe_reason}\n"
                      "  Install the static C++ run time (libstdc++.a): on Fedora and RHEL the package "
                      "libstdc++-static (dnf install libstdc++-static); Debian's and Ubuntu's g++ carry it.")
endif()
message(STATUS "Static C++ run time (-static-libstdc++): found")
