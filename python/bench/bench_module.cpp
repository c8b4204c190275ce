// kelp_bench._kelp_bench: the C++ side of the Python decompress benchmark.
// It times the same decoder that the extension links, called straight from
// C++ into a buffer made once, as a C++ program would call it.
#include <kelp/lz77.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../src/byte_view.h"

namespace py = pybind11;

PYBIND11_MODULE(_kelp_bench, m) {
  m.def(
      "cxx_decompress_seconds",
      [](kelp::python::ByteView stream, int32_t length, int calls) {
        auto codec = std::make_unique<CCompressLZ77>();
        std::vector<uint8_t> padded(stream.data, stream.data + stream.size);
        padded.resize(std::max(padded.size(), static_cast<size_t>(Lz77MaxStreamRead(length))));
        std::vector<uint8_t> out(static_cast<size_t>(length));
        py::gil_scoped_release unlocked;
        const auto start = std::chrono::steady_clock::now();
        int32_t ok = 1;
        for (int i = 0; i < calls; ++i) ok &= codec->Decompress(out.data(), length, padded.data());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (ok != 1) throw std::runtime_error("the benchmark stream is corrupt");
        return took.count();
      },
      py::arg("stream"), py::arg("length"), py::arg("calls"),
      "Seconds taken by `calls` Decompress calls of `stream` into one buffer.");
}
