/*
 * Holds one job's output behind a mutex that every copy shares. The run thread appends each shot's
 * bit string with AppendShot, then hands over the final engine state and completion flag with
 * SetFinalState, or marks the run failed with Fail or FailForLackOfMemory. Readers take the same
 * lock in every accessor. Shot readouts first check a memory budget sized from the shot count and
 * the first shot's width, then turn the bit strings into keys. State readouts refuse through
 * RequireStateLocked in a fixed order: a complete run without shots, then a missing state (giving
 * the failure reason if there is one), then an incomplete run.
 */
#include "execution/result.h"

#include "execution/result_memory.h"
#include "execution/run_date.h"
#include "foundation/exceptions.h"
#include "foundation/fork_lock_registry.h"
#include "simulator/state_readout.h"

namespace taviron {

namespace {

// The status that every constructor sets, whatever status text it is given.
const char* const kFunctional = "Functional";
// The refusal texts below are thrown word for word, and the tests compare against these exact
// strings.
const char* const kNotCompleted = "Job not completed yet. Try again later.";
const char* const kStatevectorGone = "Statevector is is no longer accessible for the given job.";
const char* const kAmplitudesGone = "Amplitude vector is no longer accessible for the given job.";
const char* const kDensityGone = "Density Matrix is no longer accessible for the given job.";
// The reason of a failed run when memory ran out for its own text too.
const char* const kRanOutOfMemory = "The job failed: memory ran out.";
// A job of 0 shots ends with the engine state it started from, which is
// not the state of its circuit.
const char* const kNoShotRun =
    "The job ran no shot, so it has no final state to read; run the circuit with a shot "
    "count, for example backend.run(qc, shots=1024).";

// 0, 1, ..., count - 1: the qubits of a readout, or the basis indices of
// get_unitary.
template <typename Index>
std::vector<Index> FirstIndices(int64_t count) {
  // Examples: a count of 3 gives {0, 1, 2}, and a count of 0 gives an empty vector.
  std::vector<Index> indices(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<Index>(i);
  return indices;
}

// A result's mutex, held across a fork: the thread that runs the job holds
// it for every shot it appends.
std::shared_ptr<std::mutex> MakeResultMutex() {
  // Keeping the mutex and its fork registration in one object ties the registration's lifetime to
  // the mutex.
  struct ResultMutex {
    std::mutex mutex;
    ForkLockRegistration registration{mutex, nullptr, ForkLockRule::kHeldAcrossFork,
                                      ForkLockRank::kResult};
  };
  auto owner = std::make_shared<ResultMutex>();
  // The aliasing constructor returns a pointer to the mutex that owns the whole struct. The
  // registration therefore lasts until the last result sharing this mutex is destroyed.
  return std::shared_ptr<std::mutex>(owner, &owner->mutex);
}

}  // namespace

// The tests expect this date text to be 25 characters long, ending in a newline.
Result::Result()
    : date_(RunDateText()), status_(kFunctional), mutex_(MakeResultMutex()) {}

// The status argument is ignored, so every result starts as "Functional".
Result::Result(std::string backend_name, std::string backend_version, std::string qobj_id,
               std::string job_id, std::string date, std::string /*status*/, std::string header)
    : backend_name_(std::move(backend_name)),
      backend_version_(std::move(backend_version)),
      qobj_id_(std::move(qobj_id)),
      job_id_(std::move(job_id)),
      date_(std::move(date)),
      status_(kFunctional),
      header_(std::move(header)),
      mutex_(MakeResultMutex()) {}

// The copy locks the mutex it now shares with other, which keeps the run thread from appending
// while the fields are copied. Because state_ is a shared_ptr, the engine state is shared with
// other, not duplicated.
Result::Result(const Result& other) : mutex_(other.mutex_) {
  std::lock_guard<std::mutex> lock(*mutex_);
  backend_name_ = other.backend_name_;
  backend_version_ = other.backend_version_;
  qobj_id_ = other.qobj_id_;
  job_id_ = other.job_id_;
  success_ = other.success_;
  results_ = other.results_;
  date_ = other.date_;
  status_ = other.status_;
  header_ = other.header_;
  state_ = other.state_;
  failure_ = other.failure_;
  failed_for_lack_of_memory_ = other.failed_for_lack_of_memory_;
}

// Drops this result's share of the engine state while holding the shared mutex, so the drop is
// serialized with the other holders.
Result::~Result() {
  std::lock_guard<std::mutex> lock(*mutex_);
  state_.reset();
}

std::string Result::backend_name() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return backend_name_;
}

std::string Result::backend_version() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return backend_version_;
}

std::string Result::qobj_id() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return qobj_id_;
}

std::string Result::job_id() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return job_id_;
}

bool Result::success() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return success_;
}

// Gives the same keys as get_memory, but skips the memory budget check.
std::vector<std::string> Result::results() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return ShotKeys(results_);
}

std::string Result::date() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return date_;
}

std::string Result::status() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return status_;
}

std::string Result::header() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  return header_;
}

ResultDictionary Result::to_dict() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  ResultDictionary dictionary;
  // The order of these entries is part of the dictionary's contract. "success" reads "Success"
  // only once the run is complete, and "False" otherwise.
  dictionary.texts = {
      {"backend_name", backend_name_}, {"backend_version", backend_version_},
      {"date", date_},                 {"header", header_},
      {"qobj_id", qobj_id_},           {"job_id", job_id_},
      {"status", status_},             {"success", success_ ? "Success" : "False"},
  };
  // Refuses with MemoryBudgetError before any keys are built.
  RequireShotReadoutLocked("to_dict()", &MemoryReadoutBytes);
  dictionary.results = ShotKeys(results_);
  return dictionary;
}

std::vector<std::string> Result::get_memory() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireShotReadoutLocked("get_memory()", &MemoryReadoutBytes);
  return ShotKeys(results_);
}

// The first shot's length stands for the width of every shot. For example, 1000 shots of "101" are
// sized as bytes(1000, 3). With no shots, both values are 0.
void Result::RequireShotReadoutLocked(const char* readout,
                                      double (*bytes)(int64_t, uint64_t)) const {
  const int64_t shots = static_cast<int64_t>(results_.size());
  const uint64_t bits = results_.empty() ? 0 : results_.front().size();
  RequireWithinBudget(ShotReadoutName(readout, shots), bytes(shots, bits));
}

ShotCounts Result::get_counts() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireShotReadoutLocked("get_counts()", &CountsReadoutBytes);
  return CountShotKeys(results_);
}

// This readout has no budget check of its own; GetStateVector enforces its own qubit limit, which
// data also relies on.
ComplexVector Result::get_statevector(int32_t, int32_t) {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireStateLocked(kStatevectorGone);
  return state_->GetStateVector();
}

ComplexVector Result::get_unitary(int32_t, int32_t) const {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireStateLocked(kAmplitudesGone);
  // Asks for the amplitudes at basis indices 0 to n-1, which is one value per qubit, not 2^n. One
  // qubit in |0> gives {1}, and 17 qubits give 17 values.
  return state_->GetAmplitudes(FirstIndices<uint64_t>(state_->qubit_count()));
}

std::vector<double> Result::get_probabilities(int32_t, int32_t) const {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireStateLocked(kAmplitudesGone);
  // The budget check runs before GetProbabilities allocates 2^n values.
  RequireWithinBudget("The probabilities of " + std::to_string(state_->qubit_count()) + " qubits",
                      ProbabilitiesBytes(state_->qubit_count()));
  return state_->GetProbabilities(AllQubitsLocked());
}

ComplexRows Result::get_densitymatrix(int32_t, int32_t) const {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireStateLocked(kDensityGone);
  RequireWithinBudget("The density matrix of " + std::to_string(state_->qubit_count()) + " qubits",
                      DensityMatrixBytes(state_->qubit_count()));
  return DensityRowsLocked();
}

std::string Result::get_classicalregister() const {
  std::lock_guard<std::mutex> lock(*mutex_);
  RequireShotsLocked();
  // This readout checks for a state but not for completion, so a state stored with complete unset
  // still answers.
  if (!state_) throw RunTimeError(FailureLocked(kAmplitudesGone));
  return state_->GetClassicalRegister();
}

ResultData Result::data(int32_t) {
  std::lock_guard<std::mutex> lock(*mutex_);
  // Completion is checked before shots and state, so a result with no state and no failure refuses
  // with kNotCompleted. A failed run refuses with its reason instead.
  if (!success_) throw RunTimeError(FailureLocked(kNotCompleted));
  RequireShotsLocked();
  RequireShotReadoutLocked("data()", &CountsReadoutBytes);
  ResultData data;
  data.counts = CountShotKeys(results_);
  if (state_) {
    data.has_state = true;
    // First, so that more than 16 qubits meet the state vector's own limit.
    data.statevector = state_->GetStateVector();
    // One budget check covers the three 2^n-sized readouts that are built together below.
    const uint64_t n = state_->qubit_count();
    RequireWithinBudget("The data of " + std::to_string(n) + " qubits",
                        StateVectorBytes(n) + ProbabilitiesBytes(n) + DensityMatrixBytes(n));
    data.probabilities = state_->GetProbabilities(AllQubitsLocked());
    data.amplitudes = state_->GetAmplitudes(FirstIndices<uint64_t>(state_->qubit_count()));
    data.densitymatrix = DensityRowsLocked();
    data.creg = state_->GetClassicalRegister();
  }
  return data;
}

void Result::from_dict() const { throw NotImplemented("Result::from_dict"); }

// The run thread calls this once per shot. The lock means readers never see a half-appended list.
void Result::AppendShot(std::string bits) {
  std::lock_guard<std::mutex> lock(*mutex_);
  results_.push_back(std::move(bits));
}

// A state stored with complete unset is kept, but the state readouts then refuse with
// kNotCompleted. When complete is unset, success_ is left as it was.
void Result::SetFinalState(std::unique_ptr<StateReadout> state, bool complete) {
  std::lock_guard<std::mutex> lock(*mutex_);
  state_ = std::move(state);
  if (complete) success_ = true;
}

// The shots are kept, so get_counts and get_memory still answer after a failure. The memory flag
// is cleared so that the given reason wins.
void Result::Fail(std::string reason) {
  std::lock_guard<std::mutex> lock(*mutex_);
  state_.reset();
  success_ = false;
  failure_ = std::move(reason);
  failed_for_lack_of_memory_ = false;
}

// Clearing a string and setting a flag need no new memory. The message comes later from a
// constant.
void Result::FailForLackOfMemory() noexcept {
  std::lock_guard<std::mutex> lock(*mutex_);
  state_.reset();
  success_ = false;
  failure_.clear();
  failed_for_lack_of_memory_ = true;
}

// The order of precedence is an explicit reason first, then the out-of-memory text, then the
// caller's default.
std::string Result::FailureLocked(const char* otherwise) const {
  if (!failure_.empty()) return failure_;
  return failed_for_lack_of_memory_ ? kRanOutOfMemory : otherwise;
}

void Result::RequireShotsLocked() const {
  // Only a complete run is checked here. An incomplete run without shots falls through to the
  // state and completion checks.
  if (success_ && results_.empty()) throw RunTimeError(kNoShotRun);
}

// For example, a default result passes the shot check, because it is not complete, and then
// refuses with the missing-state message. A stored but incomplete state refuses with
// kNotCompleted.
void Result::RequireStateLocked(const char* missing_state_message) const {
  RequireShotsLocked();
  if (!state_) throw RunTimeError(FailureLocked(missing_state_message));
  if (!success_) throw RunTimeError(kNotCompleted);
}

ComplexRows Result::DensityRowsLocked() const {
  // Copies the Eigen matrix into nested vectors. One qubit in |0> gives {{1, 0}, {0, 0}}.
  const Eigen::MatrixXcd matrix = state_->GetDensityMatrix(AllQubitsLocked());
  ComplexRows rows(static_cast<std::size_t>(matrix.rows()));
  for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
    rows[r].resize(static_cast<std::size_t>(matrix.cols()));
    for (Eigen::Index c = 0; c < matrix.cols(); ++c) rows[r][c] = matrix(r, c);
  }
  return rows;
}

std::vector<int64_t> Result::AllQubitsLocked() const {
  return FirstIndices<int64_t>(state_->qubit_count());
}

}  // namespace taviron
