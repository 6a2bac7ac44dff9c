#ifndef TAVIRON_BINDINGS_TESTING_EMBEDDED_INTERPRETER_H
#define TAVIRON_BINDINGS_TESTING_EMBEDDED_INTERPRETER_H

// Test-only: the interpreter that the bindings' C++ tests run in, started
// before the first test of the program and finalized after the last. Every
// test file that includes this header shares the one interpreter: the
// registration is an inline variable, made once per program.

#include <gtest/gtest.h>
#include <pybind11/embed.h>

namespace taviron::python {

class EmbeddedInterpreter : public ::testing::Environment {
 public:
  void SetUp() override { pybind11::initialize_interpreter(); }
  void TearDown() override { pybind11::finalize_interpreter(); }
};

inline ::testing::Environment* const kEmbeddedInterpreter =
    ::testing::AddGlobalTestEnvironment(new EmbeddedInterpreter);

}  // namespace taviron::python

#endif
