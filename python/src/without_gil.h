// Codec calls on large inputs run without the GIL, so that other Python
// threads (and other codec calls) go on meanwhile. Small inputs keep it:
// releasing and taking it back (about a microsecond) would cost more than
// they take. Each codec names the size at which a call takes a few
// microseconds.
#ifndef KELP_PYTHON_WITHOUT_GIL_H
#define KELP_PYTHON_WITHOUT_GIL_H

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>

namespace kelp::python {

class WithoutGil {
 public:
  WithoutGil(size_t bytes, size_t threshold) {
    if (bytes >= threshold) release_.emplace();
  }

 private:
  std::optional<pybind11::gil_scoped_release> release_;
};

}  // namespace kelp::python

#endif  // KELP_PYTHON_WITHOUT_GIL_H
