// Arguments and results of the bindings as raw bytes.
//
// ByteView: any object with the buffer protocol (bytes, bytearray,
// memoryview, array, mmap, ...) seen as one contiguous run of bytes. The
// exporter is held for the whole call, so a bytearray cannot be resized
// under a codec that runs without the GIL.
//
// NewBytes: a bytes object the codec writes into directly (no copy), cut
// to the size actually written.
#ifndef KELP_PYTHON_BYTE_VIEW_H
#define KELP_PYTHON_BYTE_VIEW_H

#include <Python.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace kelp::python {

struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Text for the Base64 decoder: a buffer as above, or a str (its UTF-8 bytes,
// so that a non-ASCII character counts as invalid input).
struct TextView : ByteView {};

class NewBytes {
 public:
  explicit NewBytes(size_t capacity)
      : obj_(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(capacity))) {
    if (obj_ == nullptr) throw pybind11::error_already_set();
  }
  ~NewBytes() { Py_XDECREF(obj_); }
  NewBytes(const NewBytes&) = delete;
  NewBytes& operator=(const NewBytes&) = delete;

  // Valid until Finish; writing needs no GIL, since no one else sees the
  // object yet.
  uint8_t* data() { return reinterpret_cast<uint8_t*>(PyBytes_AS_STRING(obj_)); }
  char* chars() { return PyBytes_AS_STRING(obj_); }

  // Cuts the object to `size` bytes (at most its capacity) and hands it over.
  pybind11::bytes Finish(size_t size) {
    if (static_cast<Py_ssize_t>(size) != PyBytes_GET_SIZE(obj_) &&
        _PyBytes_Resize(&obj_, static_cast<Py_ssize_t>(size)) != 0) {
      throw pybind11::error_already_set();  // obj_ is already released and NULL
    }
    PyObject* out = obj_;
    obj_ = nullptr;
    return pybind11::reinterpret_steal<pybind11::bytes>(out);
  }

 private:
  PyObject* obj_;
};

}  // namespace kelp::python

namespace pybind11::detail {

// Holds the exporter's Py_buffer for as long as the call runs.
class BufferHolder {
 public:
  BufferHolder() = default;
  BufferHolder(const BufferHolder&) = delete;
  BufferHolder& operator=(const BufferHolder&) = delete;
  ~BufferHolder() {
    if (held_) PyBuffer_Release(&buffer_);
  }

  // False when `src` has no buffer protocol (pybind11 then reports the
  // argument types it takes). An exporter that refuses a contiguous view
  // (a strided memoryview) raises its own error.
  bool Acquire(handle src, kelp::python::ByteView& view) {
    if (!PyObject_CheckBuffer(src.ptr())) return false;
    if (PyObject_GetBuffer(src.ptr(), &buffer_, PyBUF_SIMPLE) != 0) throw error_already_set();
    held_ = true;
    view.data = static_cast<const uint8_t*>(buffer_.buf);
    view.size = static_cast<size_t>(buffer_.len);
    return true;
  }

 private:
  Py_buffer buffer_{};
  bool held_ = false;
};

template <>
struct type_caster<kelp::python::ByteView> {
  PYBIND11_TYPE_CASTER(kelp::python::ByteView, const_name("Buffer"));
  bool load(handle src, bool) { return holder_.Acquire(src, value); }

 private:
  BufferHolder holder_;
};

template <>
struct type_caster<kelp::python::TextView> {
  PYBIND11_TYPE_CASTER(kelp::python::TextView, const_name("Buffer | str"));
  bool load(handle src, bool) {
    if (PyUnicode_Check(src.ptr())) {
      Py_ssize_t size = 0;
      // The UTF-8 form is cached in the str object, which outlives the call.
      const char* utf8 = PyUnicode_AsUTF8AndSize(src.ptr(), &size);
      if (utf8 == nullptr) throw error_already_set();
      value.data = reinterpret_cast<const uint8_t*>(utf8);
      value.size = static_cast<size_t>(size);
      return true;
    }
    return holder_.Acquire(src, value);
  }

 private:
  BufferHolder holder_;
};

}  // namespace pybind11::detail

#endif  // KELP_PYTHON_BYTE_VIEW_H
