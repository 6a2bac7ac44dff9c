#include "bindings/interpreter_access.h"

#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include "bindings/testing/embedded_interpreter.h"
#include "foundation/testing/forked_child.h"

namespace taviron::python {

namespace {

// What HoldsInterpreterLock answers on each kind of thread, asked while the
// test's thread holds the interpreter lock.
struct Answers {
  bool holder = false;             // the thread that holds the lock
  bool holder_let_go = false;      // that thread, once it has let the lock go
  bool native_beside = false;      // a native thread, while the holder holds it
  bool native_ensured = false;     // a native thread that took it (PyGILState_Ensure)
  bool native_in_step = false;     // a native thread in a step of RunWithInterpreter

  bool operator==(const Answers& other) const { return Bits() == other.Bits(); }
  // Packed into an exit status, and back.
  int Bits() const {
    return holder | holder_let_go << 1 | native_beside << 2 | native_ensured << 3 | native_in_step << 4;
  }
  static Answers FromBits(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
  }
};

void PrintTo(const Answers& answers, std::ostream* out) {
  *out << "{holder " << answers.holder << ", holder once it let go " << answers.holder_let_go
       << ", native thread beside " << answers.native_beside
       << ", native thread in PyGILState_Ensure " << answers.native_ensured
       << ", native thread in a step " << answers.native_in_step << "}";
}

// Every kind of thread holds the lock exactly when it took it.
constexpr Answers kRight{true, false, false, true, true};

template <typename Question>
bool AskedOnANativeThread(Question question) {
  bool answer = false;
  std::thread thread([&] { answer = question(); });
  thread.join();
  return answer;
}

Answers AskEveryKindOfThread() {
  Answers answers;
  answers.holder = HoldsInterpreterLock();
  answers.native_beside = AskedOnANativeThread(&HoldsInterpreterLock);
  PyThreadState* const saved = PyEval_SaveThread();
  answers.holder_let_go = HoldsInterpreterLock();
  answers.native_ensured = AskedOnANativeThread([] {
    const PyGILState_STATE state = PyGILState_Ensure();
    const bool held = HoldsInterpreterLock();
    PyGILState_Release(state);
    return held;
  });
  answers.native_in_step = AskedOnANativeThread([] {
    bool held = false;
    RunWithInterpreter([&held] { held = HoldsInterpreterLock(); });
    return held;
  });
  PyEval_RestoreThread(saved);
  return answers;
}

// Makes a sub-interpreter and ends it, as an embedding application or
// _testcapi.run_in_subinterp does; the calling thread holds the main
// interpreter's lock before and after.
void MakeAndEndASubInterpreter() {
  PyThreadState* const main = PyThreadState_Get();
  Py_EndInterpreter(Py_NewInterpreter());
  PyThreadState_Swap(main);
}

// What `ask` answers in a child forked as os.fork forks (the interpreter's
// own steps around the C library's fork), after `before` ran there; the
// child's one thread holds the lock. A child that crashed or hung answers
// yes everywhere, which no thread may.
Answers AskedInAForkedChild(void (*before)(), Answers (*ask)()) {
  PyOS_BeforeFork();
  const int status = ExitStatusOfForkedChild([before, ask] {
    PyOS_AfterFork_Child();
    before();
    return ask().Bits();
  });
  PyOS_AfterFork_Parent();
  return Answers::FromBits(status < 0 ? 31 : status);
}

void Nothing() {}

Answers InAForkedChild() { return AskedInAForkedChild(&Nothing, &AskEveryKindOfThread); }

// The rule of CPython 3.9 to 3.13 that HoldsInterpreterLock leans on: a
// thread holds the lock exactly while its own thread state (the GILState
// API's, the one PyGILState_Ensure takes the lock with) is the current one.
// Up to CPython 3.11 PyGILState_Check answers yes on every thread once a
// sub-interpreter has been made, in the process and in its forked children;
// the answers here stay right.
TEST(InterpreterAccessTest, AThreadHoldsTheLockOnlyWhileItsOwnThreadStateIsCurrent) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "threads in a forked child";
  const struct {
    const char* where;
    Answers (*ask)();
  } cases[] = {
      {"in the test's process", &AskEveryKindOfThread},
      {"in a forked child", &InAForkedChild},
      {"once a sub-interpreter was made",
       [] { return AskedInAForkedChild(&MakeAndEndASubInterpreter, &AskEveryKindOfThread); }},
      {"in a child forked from a process that made a sub-interpreter",
       [] { return AskedInAForkedChild(&MakeAndEndASubInterpreter, &InAForkedChild); }},
  };
  for (const auto& asked : cases) {
    EXPECT_EQ(asked.ask(), kRight) << asked.where;
  }
}

}  // namespace

}  // namespace taviron::python
