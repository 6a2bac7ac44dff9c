#include "simulator/uniform_draw.h"

#include <chrono>
#include <random>

#include "foundation/fork_lock_registry.h"

namespace taviron {

namespace {

// The random device's words for this thread's seeds. Making a random device
// opens a file or makes a system call (about 1 % of a short run when each
// run made one), so each thread reads the device once, and again in a
// process made by fork, whose copy of the words would repeat its parent's;
// the words in between come from SplitMix64 (G. L. Steele, D. Lea and
// C. H. Flood, "Fast splittable pseudorandom number generators", OOPSLA
// 2014) started from that read. Plain data, in the thread's own block.
struct DeviceWords {
  uint64_t state;
  uint64_t fork_generation;
  bool started;
};
thread_local DeviceWords device_words{0, 0, false};

uint32_t NextDeviceWord() {
  DeviceWords& words = device_words;
  const uint64_t generation = ForkGeneration();
  if (!words.started || words.fork_generation != generation) {
    std::random_device device;
    words.state = (uint64_t{device()} << 32) ^ device();
    words.fork_generation = generation;
    words.started = true;
  }
  uint64_t z = (words.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

uint32_t MakeMeasurementSeed() {
  namespace chrono = std::chrono;
  const uint64_t wall_seconds = static_cast<uint64_t>(
      chrono::duration_cast<chrono::seconds>(chrono::system_clock::now().time_since_epoch()).count());
  const uint64_t steady_micros = static_cast<uint64_t>(
      chrono::duration_cast<chrono::microseconds>(chrono::steady_clock::now().time_since_epoch())
          .count());
  const uint32_t clock_part = static_cast<uint32_t>((wall_seconds + steady_micros) & 0xFFFFFFFFu);
  return NextDeviceWord() ^ clock_part;
}

UniformDrawSource MakeSeededUniformDraw() {
  // The generator lives inside the source, so a copied source (a copied
  // state) carries its own generator and shares nothing with the original.
  return [generator = std::mt19937(MakeMeasurementSeed())]() mutable {
    std::uniform_real_distribution<double> distribution(0.0, 1.0);
    return distribution(generator);
  };
}

}  // namespace taviron
