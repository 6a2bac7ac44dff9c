/*
 * Tests Result through its public readouts, using real MpsState engine states. The tests cover the
 * default and given texts, the order in which state readouts refuse, jobs with no shots, the
 * ordering and keys of shot readouts, dictionary order, the full data of a complete result, copies
 * sharing the state, failure reasons and memory budget refusals. MessageOf turns each call into
 * its exception text, so refusals are compared as strings. MpsStateProbe sets a state's classical
 * values directly.
 */
#include "execution/result.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exceptions.h"
#include "simulator/mps_state.h"
#include "simulator/testing/mps_state_probe.h"

namespace taviron {

namespace {

// Returns the keys in the map's own order.
std::vector<std::string> Keys(const ShotCounts& counts) {
  std::vector<std::string> keys;
  for (const auto& entry : counts) keys.push_back(entry.first);
  return keys;
}

// Catches only std::exception. A call that returns normally gives "(no exception)", which the
// tables use as the expected answer.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no exception)";
}

// These texts must match the ones result.cc throws exactly, or every refusal comparison fails.
const char* const kNotCompleted = "Job not completed yet. Try again later.";
const char* const kStatevectorGone = "Statevector is is no longer accessible for the given job.";
const char* const kAmplitudesGone = "Amplitude vector is no longer accessible for the given job.";
const char* const kDensityGone = "Density Matrix is no longer accessible for the given job.";

TEST(ResultTest, DefaultResultHasADateAndTheFunctionalStatus) {
  const Result result;
  EXPECT_EQ(result.backend_name(), "");
  EXPECT_EQ(result.backend_version(), "");
  EXPECT_EQ(result.qobj_id(), "");
  EXPECT_EQ(result.job_id(), "");
  EXPECT_EQ(result.header(), "");
  EXPECT_EQ(result.status(), "Functional");
  EXPECT_FALSE(result.success());
  EXPECT_TRUE(result.results().empty());
  EXPECT_TRUE(result.get_memory().empty());
  EXPECT_TRUE(result.get_counts().empty());
  const std::string date = result.date();
  ASSERT_EQ(date.size(), 25u);
  EXPECT_EQ(date.back(), '\n');
}

TEST(ResultTest, RunTextsAreKeptAndStatusIsAlwaysFunctional) {
  // "Other" is passed to show that the constructor replaces it with "Functional".
  const Result result("velmora_taviron", "0.2.1", "", "3", "Mon Jan  1 00:00:00 2024\n", "Other",
                      "");
  EXPECT_EQ(result.backend_name(), "velmora_taviron");
  EXPECT_EQ(result.backend_version(), "0.2.1");
  EXPECT_EQ(result.job_id(), "3");
  EXPECT_EQ(result.date(), "Mon Jan  1 00:00:00 2024\n");
  EXPECT_EQ(result.status(), "Functional");
}

struct MessageCase {
  const char* readout;
  std::function<void(Result&)> call;
  const char* without_state;
  // A nullptr marks a readout expected to answer with no exception.
  const char* incomplete;  // with a state that is not complete; nullptr: answers
};

// Each readout checks for an engine state first, then for completion.
TEST(ResultTest, ReadoutsRefuseInTheirOrder) {
  // data expects kNotCompleted even without a state, because it checks completion first.
  // get_classicalregister answers for an incomplete state, and from_dict throws the same text in
  // both cases.
  const std::vector<MessageCase> cases = {
      {"get_statevector", [](Result& r) { r.get_statevector(); }, kStatevectorGone, kNotCompleted},
      {"get_unitary", [](Result& r) { r.get_unitary(); }, kAmplitudesGone, kNotCompleted},
      {"get_probabilities", [](Result& r) { r.get_probabilities(); }, kAmplitudesGone,
       kNotCompleted},
      {"get_densitymatrix", [](Result& r) { r.get_densitymatrix(); }, kDensityGone, kNotCompleted},
      {"get_classicalregister", [](Result& r) { r.get_classicalregister(); }, kAmplitudesGone,
       nullptr},
      {"data", [](Result& r) { r.data(0); }, kNotCompleted, kNotCompleted},
      {"from_dict", [](Result& r) { r.from_dict(); },
       "Function 'Result::from_dict' is not implemented.",
       "Function 'Result::from_dict' is not implemented."},
  };
  for (const MessageCase& c : cases) {
    Result empty;
    EXPECT_EQ(MessageOf([&] { c.call(empty); }), c.without_state) << c.readout;
    Result incomplete;
    // A one-qubit state stored with complete unset, so only the completion check can refuse.
    incomplete.SetFinalState(std::make_unique<MpsState>(1), false);
    EXPECT_EQ(MessageOf([&] { c.call(incomplete); }),
              c.incomplete ? c.incomplete : "(no exception)")
        << c.readout;
  }
}

// A job of 0 shots ends complete with the engine state it started from: no
// readout of the state answers, the counts and the memory stay empty.
TEST(ResultTest, AJobOfNoShotHasNoStateToRead) {
  const std::string no_shot =
      "The job ran no shot, so it has no final state to read; run the circuit with a shot "
      "count, for example backend.run(qc, shots=1024).";
  Result result;
  // The result is complete but has no shots, so the shot check refuses before the state and
  // completion checks.
  result.SetFinalState(std::make_unique<MpsState>(1), true);
  const std::vector<std::function<void()>> readouts = {
      [&] { result.get_statevector(); },  [&] { result.get_unitary(); },
      [&] { result.get_probabilities(); }, [&] { result.get_densitymatrix(); },
      [&] { result.get_classicalregister(); }, [&] { result.data(0); },
  };
  for (const auto& readout : readouts) EXPECT_EQ(MessageOf(readout), no_shot);
  EXPECT_TRUE(result.get_counts().empty());
  EXPECT_TRUE(result.get_memory().empty());
  EXPECT_TRUE(result.success());
  // One shot, even one that measures nothing, gives the state.
  result.AppendShot("");
  // A one-qubit state vector has 2 entries.
  EXPECT_EQ(result.get_statevector().size(), 2u);
}

TEST(ResultTest, CountsAreOrderedByBytes) {
  Result result;
  // The expected counts sort by byte comparison: "0" < "00" < "01" < "1" < "11". "11" is appended
  // three times and "00" twice.
  for (const char* bits : {"11", "00", "1", "01", "0", "11", "00", "11"}) result.AppendShot(bits);
  EXPECT_EQ(result.get_counts(), (ShotCounts{{"0", 1}, {"00", 2}, {"01", 1}, {"1", 1}, {"11", 3}}));
  // The memory keeps the shots in the order they were appended.
  EXPECT_EQ(result.get_memory(),
            (std::vector<std::string>{"11", "00", "1", "01", "0", "11", "00", "11"}));
}

// Shots of a conditioned measurement, as the run hands them on: every
// readout of the shots gives the same keys of one width, while the run
// goes on and once it is complete.
TEST(ResultTest, EveryReadoutOfTheShotsGivesTheirKeys) {
  Result result;
  // With this as the only shot, its key is expected to be "10". Once the three-wide "111" arrives,
  // the same shot reads as "100".
  result.AppendShot("1-0");
  const std::vector<std::string> first = {"10"};
  EXPECT_EQ(result.get_memory(), first);
  result.AppendShot("111");
  result.AppendShot("1-0");
  const std::vector<std::string> keys = {"100", "111", "100"};
  EXPECT_EQ(result.get_memory(), keys);
  EXPECT_EQ(result.results(), keys);
  EXPECT_EQ(result.to_dict().results, keys);
  const ShotCounts counts = {{"100", 2}, {"111", 1}};
  EXPECT_EQ(result.get_counts(), counts);
  auto state = std::make_unique<MpsState>(3);
  // The middle value is skipped, and the expected register is "1X0".
  MpsStateProbe::ClassicalValues(*state) = {0, kSkippedMeasurement, 1};
  result.SetFinalState(std::move(state), true);
  EXPECT_EQ(result.data(0).counts, counts);
  // A copy reads the same keys as the result it was made from.
  EXPECT_EQ(Result(result).get_memory(), keys);
  EXPECT_EQ(result.get_classicalregister(), "1X0");
}

TEST(ResultTest, DictionaryKeysStandInTheirOrder) {
  Result result("velmora_taviron", "0.2.1", "", "0", "date\n", "Functional", "");
  result.AppendShot("1");
  const std::vector<std::string> expected_keys = {"backend_name", "backend_version", "date",
                                                  "header",       "qobj_id",         "job_id",
                                                  "status",       "success"};
  ResultDictionary dictionary = result.to_dict();
  std::vector<std::string> keys;
  for (const auto& entry : dictionary.texts) keys.push_back(entry.first);
  EXPECT_EQ(keys, expected_keys);
  // Before completion, the last text entry, "success", reads "False".
  EXPECT_EQ(dictionary.texts.back().second, "False");
  EXPECT_EQ(dictionary.texts.front().second, "velmora_taviron");
  EXPECT_EQ(dictionary.results, std::vector<std::string>{"1"});

  result.SetFinalState(std::make_unique<MpsState>(1), true);
  // SetFinalState with complete set turns the entry into "Success".
  EXPECT_EQ(result.to_dict().texts.back().second, "Success");
}

TEST(ResultTest, DataOfACompleteResultHoldsEveryReadout) {
  Result result;
  auto state = std::make_unique<MpsState>(1);
  // Qubit 0's classical value is set to 0, which makes the expected creg "0".
  MpsStateProbe::ClassicalValues(*state)[0] = 0;
  result.AppendShot("0");
  result.AppendShot("0");
  result.SetFinalState(std::move(state), true);

  const ResultData data = result.data(0);
  EXPECT_EQ(Keys(data.counts), std::vector<std::string>{"0"});
  ASSERT_TRUE(data.has_state);
  EXPECT_EQ(data.statevector, (ComplexVector{1.0, 0.0}));
  EXPECT_EQ(data.probabilities, (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(data.amplitudes, ComplexVector{1.0});  // one amplitude per qubit: index 0
  const ComplexRows expected_density = {{1.0, 0.0}, {0.0, 0.0}};
  EXPECT_EQ(data.densitymatrix, expected_density);
  EXPECT_EQ(result.get_densitymatrix(), expected_density);
  EXPECT_EQ(data.creg, "0");
  EXPECT_EQ(result.get_classicalregister(), "0");
  EXPECT_EQ(result.get_unitary(), ComplexVector{1.0});
}

TEST(ResultTest, DataRefusesMoreQubitsThanTheStateVectorAllows) {
  Result result;
  result.AppendShot("");
  // 17 qubits exceed the state vector's limit, so data refuses. get_unitary still answers, with 17
  // amplitudes, because it has no such limit.
  result.SetFinalState(std::make_unique<MpsState>(17), true);
  EXPECT_EQ(MessageOf([&] { result.data(0); }),
            "State Vector is supported only for 16 qubits or less.");
  EXPECT_EQ(result.get_unitary().size(), 17u);
}

TEST(ResultTest, CopySharesTheEngineState) {
  auto original = std::make_unique<Result>();
  original->AppendShot("1");
  original->SetFinalState(std::make_unique<MpsState>(1), true);
  // The copy shares the mutex and the state, so it keeps working after the original is destroyed.
  const Result copy(*original);
  original.reset();
  EXPECT_TRUE(copy.success());
  EXPECT_EQ(copy.get_memory(), std::vector<std::string>{"1"});
  // The classical value was never set, and the register reads "X".
  EXPECT_EQ(copy.get_classicalregister(), "X");
}

TEST(ResultTest, AFailedRunGivesItsReasonToEveryReadoutOfTheState) {
  // A reason of the run's own, or the fixed one of a run that ran out of
  // memory for its reason's text too, whatever state the run had left.
  const struct {
    std::function<void(Result&)> fail;
    std::string reason;
  } cases[] = {
      {[](Result& r) { r.Fail("The gate rx has a parameter that is not a finite number (nan)."); },
       "The gate rx has a parameter that is not a finite number (nan)."},
      {[](Result& r) { r.FailForLackOfMemory(); }, "The job failed: memory ran out."},
  };
  for (const auto& failed : cases) {
    Result result;
    result.AppendShot("1");
    // A state is stored before the failure to show that failing drops it.
    result.SetFinalState(std::make_unique<MpsState>(1), false);
    failed.fail(result);
    EXPECT_FALSE(result.success());
    // The shots survive the failure, so the counts still answer.
    EXPECT_EQ(result.get_counts().size(), 1u);
    const std::vector<std::function<void()>> readouts = {
        [&] { result.get_statevector(); },  [&] { result.get_unitary(); },
        [&] { result.get_probabilities(); }, [&] { result.get_densitymatrix(); },
        [&] { result.get_classicalregister(); }, [&] { result.data(0); },
    };
    for (const auto& readout : readouts) EXPECT_EQ(MessageOf(readout), failed.reason);
    // A copy made after the failure carries the same reason.
    EXPECT_EQ(MessageOf([&] { Result(result).get_statevector(); }), failed.reason);
  }
}

TEST(ResultTest, ReadoutsTooLargeForTheMachineAreRefusedBeforeTheyAllocate) {
  Result result;
  result.AppendShot("");
  // 40 qubits make the probabilities and density matrix far larger than the budget, so they are
  // refused before anything is allocated.
  result.SetFinalState(std::make_unique<MpsState>(40), true);
  const std::string probabilities = MessageOf([&] { result.get_probabilities(); });
  // rfind with position 0 tests that the message starts with the readout name followed by " needs
  // ".
  EXPECT_EQ(probabilities.rfind("The probabilities of 40 qubits needs ", 0), 0u) << probabilities;
  const std::string density = MessageOf([&] { result.get_densitymatrix(); });
  EXPECT_EQ(density.rfind("The density matrix of 40 qubits needs ", 0), 0u) << density;
}

}  // namespace

}  // namespace taviron
