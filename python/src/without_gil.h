// Codec calls on large inputs run without the GIL, so that other Python
// threads (and other codec calls) go on meanwhile. Small inputs keep it:
// releasing and taking it back costs more than they take.
#ifndef KELP_PYTHON_WITHOUT_GIL_H
#define KELP_PYTHON_WITHOUT_GIL_H

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>

namespace kelp::python {

inline constexpr size_t kReleaseGilBytes = 4096;

class WithoutGil {
 public:
  explicit WithoutGil(size_t bytes) {
    if (bytes >= kReleaseGilBytes) release_.emplace();
  }

 private:
  std::optional<pybind11::gil_scoped_release> release_;
};

}  // namespace kelp::python

#endif  // KELP_PYTHON_WITHOUT_GIL_H
