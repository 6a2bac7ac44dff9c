#ifndef TAVIRON_BINDINGS_MEMORY_SAFETY_PENDING_MEMORY_ERROR_H
#define TAVIRON_BINDINGS_MEMORY_SAFETY_PENDING_MEMORY_ERROR_H

namespace taviron::python {

// The binding library reports a Python object that it could not allocate
// (a list, a tuple, a string for a result) with a plain std::runtime_error
// ("Could not allocate list object!"), which its standard translation
// turns into RuntimeError over the MemoryError that Python had already
// raised. This keeps that MemoryError: a bare std::runtime_error thrown
// while a MemoryError is pending reaches Python as the MemoryError. So does
// the library's own error for a Python error that turned into MemoryError
// as the library took it up ("MISMATCH of original and normalized active
// exception types: ... REPLACED BY MemoryError"). Every other exception is
// translated as before. Called once, when the module is
// defined.
void KeepPendingMemoryErrors();

// Whether KeepPendingMemoryErrors's translation is registered.
bool PendingMemoryErrorsKept();

// Whether `what` is the binding library's failure to take up a Python error
// that it was handed because memory ran out while it normalized the error:
// the error became a MemoryError, which the library then reports as a
// std::runtime_error of its own.
bool IsErrorLostToMemory(const char* what);

}  // namespace taviron::python

#endif
