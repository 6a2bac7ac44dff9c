#ifndef TAVIRON_SIMULATOR_DECOMPOSITION_WORKSPACE_H
#define TAVIRON_SIMULATOR_DECOMPOSITION_WORKSPACE_H

#include <array>
#include <complex>
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <tuple>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SVD>

#include "simulator/lapack_library.h"
#include "simulator/matrix_storage.h"
#include "simulator/thread_scratch.h"

namespace taviron {

// The storage of every decomposition route (svd_routes.h), one object per
// thread: the work arrays grow to the largest shape met and are kept from
// one decomposition to the next, so that a thread that has met its shapes
// allocates nothing more. Each route's entry opens a DecompositionScope,
// which gives the whole object back when an exception (memory running out,
// most often) leaves the route: a failed run keeps none of the room it took.

// The kernels of the Jacobi SVD read and write two numbers (32 bytes) at a
// time from the start of a column: storage that starts on a cache line,
// with columns an even number of numbers apart, keeps every such access
// within one line. Half of them would straddle two lines at the 16 bytes
// that allocation alone promises, which costs the sweeps a tenth of their
// time.
constexpr size_t kCacheLine = 64;

template <typename T>
struct CacheLineAllocator {
  using value_type = T;
  CacheLineAllocator() = default;
  template <typename U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kCacheLine))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(kCacheLine)); }
  template <typename U>
  bool operator==(const CacheLineAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const CacheLineAllocator<U>&) const { return false; }
};

using CacheLineStorage = std::vector<std::complex<double>, CacheLineAllocator<std::complex<double>>>;
using StorageMatrix = Eigen::Map<Eigen::MatrixXcd, Eigen::Unaligned, Eigen::OuterStride<>>;

// A rows x cols matrix on `storage`, grown to fit, its columns an even
// number of numbers apart.
inline StorageMatrix ViewOf(CacheLineStorage& storage, Eigen::Index rows, Eigen::Index cols) {
  const Eigen::Index stride = rows + (rows & 1);
  const size_t size = static_cast<size_t>(stride * cols);
  if (storage.size() < size) storage.resize(size);
  return StorageMatrix(storage.data(), rows, cols, Eigen::OuterStride<>(stride));
}

// small_svd.cc: the pivoted QR and the Jacobi sweeps.
struct SmallSvdStorage {
  CacheLineStorage tall;    // the adjoint of a wide matrix
  CacheLineStorage a;       // the tall matrix; R on and above the diagonal as it is reduced
  CacheLineStorage w;       // a unit Householder vector
  CacheLineStorage x;       // the adjoint of the kept rows of R, orthogonalised
  CacheLineStorage scaled;  // the right factor, each column divided by its value
  CacheLineStorage left;    // the thin left factor of the tall matrix
  std::vector<std::complex<double>> dots;
  std::vector<double> norms;
  std::vector<double> exact;
  std::vector<double> values;
  std::vector<Eigen::Index> perm;
  std::vector<Eigen::Index> order;
};

// gram_svd.cc: the Gram matrix and the eigensolver's arrays.
struct GramSvdStorage {
  Eigen::MatrixXcd gram;     // the Gram matrix, then its reduction to tridiagonal form
  Eigen::MatrixXcd vectors;  // the eigenvectors
  Eigen::MatrixXcd images;
  std::vector<double> eigenvalues;  // the tridiagonal's diagonal, then the eigenvalues
  std::vector<double> off_diagonal;
  std::vector<std::complex<double>> tau;
  std::vector<std::complex<double>> work;
  std::vector<double> rwork;
  std::vector<LapackInt> iwork;
};

// lapack_svd.cc: the library SVD's copy of its input (the routines
// overwrite it) and its arrays.
struct LibrarySvdStorage {
  Eigen::MatrixXcd a;
  std::vector<std::complex<double>> work;
  std::vector<double> rwork;
  std::vector<LapackInt> iwork;
};

// The work sizes (complex, real, integer) that the library's workspace
// queries gave, by routine (a letter of the route's choosing) and shape:
// each routine and shape is queried once per thread.
class LibraryWorkSizes {
 public:
  using Sizes = std::array<LapackInt, 3>;
  // The sizes of `routine` on a rows x cols matrix, all 0 before a query
  // has set them.
  Sizes& Of(char routine, LapackInt rows, LapackInt cols) { return sizes_[std::make_tuple(routine, rows, cols)]; }

 private:
  std::map<std::tuple<char, LapackInt, LapackInt>, Sizes> sizes_;
};

struct DecompositionWorkspace {
  static constexpr ScratchKind kKind = ScratchKind::kDecompositions;
  SmallSvdStorage small;
  GramSvdStorage gram;
  LibrarySvdStorage library;
  LibraryWorkSizes work_sizes;
  // The last fallback, made for the shape it last met, so that compute()
  // reshapes none of its members (see matrix_storage.h).
  std::unique_ptr<Eigen::JacobiSVD<Eigen::MatrixXcd>> jacobi;
  // U and V^H of a two-site split (two_site_split.cc).
  Eigen::MatrixXcd split_u;
  Eigen::MatrixXcd split_vt;
};

// The calling thread's workspace, for one decomposition: made at the
// thread's first use (std::bad_alloc when it cannot be), and given back
// whole when an exception leaves the scope. Scopes nest: a route that
// calls another opens its own.
class DecompositionScope {
 public:
  DecompositionScope() : workspace_(ThreadScratch<DecompositionWorkspace>()), release_(workspace_) {}
  DecompositionScope(const DecompositionScope&) = delete;
  DecompositionScope& operator=(const DecompositionScope&) = delete;

  DecompositionWorkspace& operator*() const { return workspace_; }
  DecompositionWorkspace* operator->() const { return &workspace_; }

 private:
  DecompositionWorkspace& workspace_;
  ReleasedOnFailure<DecompositionWorkspace> release_;
};

}  // namespace taviron

#endif
