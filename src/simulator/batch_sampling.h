#ifndef TAVIRON_SIMULATOR_BATCH_SAMPLING_H
#define TAVIRON_SIMULATOR_BATCH_SAMPLING_H

#include <cstdint>
#include <vector>

#include "simulator/mps_state.h"

namespace taviron {

// The outcome that a uniform draw u in [0, 1) gives against the
// unnormalised probabilities p0 and p1 of 0 and 1: 0 when p0 / (p0 + p1) >
// u, 1 otherwise, except that an outcome of negligible probability is never
// drawn.
int DrawSampledOutcome(double p0, double p1, double u);

// Draws shots of the `count` consecutive sites first, first + 1, ... of a
// state, left to right by their conditional probabilities, without changing
// the state; the bond before `first` must be trivial (or first be 0).
// draws[shot * count + j] is the draw of a shot at site first + j, and
// outcomes[shot * count + j] receives its outcome. All shots go through
// the chain together, one site at a time, so that each site's tensors are
// read once for all of them; shots whose outcomes agree so far share one
// row of the sweep. Each shot's outcomes are those that it would draw on
// its own from the same draws.
void SampleConsecutiveSites(const MpsState& state, int64_t first, int64_t count,
                            const std::vector<double>& draws, std::vector<int>& outcomes);

}  // namespace taviron

#endif
