// kelp._kelp: the compiled part of the Python package kelp.
#include <pybind11/pybind11.h>

#include "bindings.h"

namespace py = pybind11;

PYBIND11_MODULE(_kelp, m) {
  m.doc() = "The compiled codecs behind the kelp package (import kelp, not this module).";
  m.attr("__version__") = KELP_VERSION;

  // Static because the translator below captures nothing and still needs this object after the
  // init function has returned. With ValueError as its base, `except ValueError` catches it too.
  static py::exception<kelp::python::CorruptStreamError> corrupt(m, "CorruptStream",
                                                                 PyExc_ValueError);
  corrupt.attr("__module__") = "kelp";
  corrupt.doc() =
      "An LZ77 stream that does not describe the data asked for: a match token breaks "
      "the stream's limits, or the stream ends before the data does.";
  // Only CorruptStreamError is caught: any other exception leaves the lambda again, and pybind11
  // offers it to the translators registered earlier, down to its built-in ones.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const kelp::python::CorruptStreamError& e) {
      PyErr_SetString(corrupt.ptr(), e.what());
    }
  });

  py::module_ lz77 = m.def_submodule("lz77");
  kelp::python::BindLz77(lz77);
  py::module_ base64 = m.def_submodule("base64");
  kelp::python::BindBase64(base64);
  py::module_ des = m.def_submodule("des");
  kelp::python::BindDes(des);
}
