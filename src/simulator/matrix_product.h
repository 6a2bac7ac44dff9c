#ifndef TAVIRON_SIMULATOR_MATRIX_PRODUCT_H
#define TAVIRON_SIMULATOR_MATRIX_PRODUCT_H

#include <algorithm>

#include <Eigen/Dense>

namespace taviron {

// Products whose three sides (rows, inner, columns) are all at least this
// go through the library's zgemm, which runs on the processor's widest
// vector unit; Eigen multiplies the others, thin or small, where the
// library's fixed cost per call outweighs that.
constexpr Eigen::Index kLibraryProductMinSide = 16;

// How a factor enters a product of the library: as it is, transposed, or
// as its adjoint (the letters zgemm takes).
enum class Factor : char { kAsIs = 'N', kTransposed = 'T', kAdjoint = 'C' };

// c := op_a(a) op_b(b) through the library's zgemm, c of the product's
// shape already and sharing no storage with a or b; false, leaving c
// alone, when the library cannot be opened.
bool LibraryProduct(const Eigen::Ref<const Eigen::MatrixXcd>& a, Factor op_a,
                    const Eigen::Ref<const Eigen::MatrixXcd>& b, Factor op_b,
                    Eigen::Ref<Eigen::MatrixXcd> c);

// c := a b: through the library when every side is kLibraryProductMinSide
// or more, otherwise (or without the library) by Eigen, inlined.
template <typename A, typename B, typename C>
void MultiplyInto(const A& a, const B& b, C&& c) {
  if (std::min({a.rows(), a.cols(), b.cols()}) >= kLibraryProductMinSide &&
      LibraryProduct(a, Factor::kAsIs, b, Factor::kAsIs, c)) {
    return;
  }
  c.noalias() = a * b;
}

}  // namespace taviron

#endif
