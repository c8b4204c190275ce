// The submodules of kelp._kelp, one function per codec, and the error they
// share.
#ifndef KELP_PYTHON_BINDINGS_H
#define KELP_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

#include <stdexcept>

namespace kelp::python {

// Raised as kelp.CorruptStream (a ValueError).
class CorruptStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void BindLz77(pybind11::module_& m);
void BindBase64(pybind11::module_& m);
void BindDes(pybind11::module_& m);

}  // namespace kelp::python

#endif  // KELP_PYTHON_BINDINGS_H
