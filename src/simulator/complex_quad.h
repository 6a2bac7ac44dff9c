#ifndef TAVIRON_SIMULATOR_COMPLEX_QUAD_H
#define TAVIRON_SIMULATOR_COMPLEX_QUAD_H

namespace taviron {

// Complex vectors two numbers at a time, as
// vectors of four doubles (real and imaginary parts in turn) that the
// compiler maps onto the processor's vector registers; the library's
// complex product would guard every multiplication against infinities,
// which costs more than the product itself here.
typedef double Quad __attribute__((vector_size(32)));
// Read and written in place of std::complex<double> pairs: alignment of
// one double, and allowed to alias them.
typedef double UnalignedQuad __attribute__((vector_size(32), aligned(8), may_alias));
typedef long long QuadIndex __attribute__((vector_size(32)));

// The two numbers of a Quad at p; (re, im) -> (im, re) in both halves. Written
// as macros, not functions: a function that passes a Quad by value would
// take another calling convention with and without the wide registers.
#define TAVIRON_QUAD_AT(p) (*reinterpret_cast<UnalignedQuad*>(p))
#define TAVIRON_CONST_QUAD_AT(p) (*reinterpret_cast<const UnalignedQuad*>(p))
#if defined(__clang__)
#define TAVIRON_SWAP_PARTS(v) __builtin_shufflevector(v, v, 1, 0, 3, 2)
#else
#define TAVIRON_SWAP_PARTS(v) __builtin_shuffle(v, QuadIndex{1, 0, 3, 2})
#endif

}  // namespace taviron

#endif
