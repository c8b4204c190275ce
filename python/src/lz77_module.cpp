// kelp.lz77: one-buffer LZ77 streams of at most 65536 bytes of data.
#include <kelp/lz77.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bindings.h"
#include "byte_view.h"
#include "without_gil.h"

namespace py = pybind11;

namespace kelp::python {

namespace {

// The codec object, with a look at how far a Decompress call got.
class StreamDecoder : public CCompressLZ77 {
 public:
  int32_t BytesRead() const { return nBytePos + (nBitPos != 0 ? 1 : 0); }
  int32_t BytesProduced() const { return nWndSize; }
};

// Compressing runs at tens of MB/s, decoding at hundreds.
constexpr size_t kCompressWithoutGil = 256;
constexpr size_t kDecompressWithoutGil = 4096;

std::string Bytes(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

int32_t CheckedLength(const py::int_& value) {
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || v < 0 || v > _MAX_WINDOW_SIZE) {
    throw py::value_error("length must be 0..65536, not " + py::str(static_cast<const py::handle&>(value)).cast<std::string>());
  }
  return static_cast<int32_t>(v);
}

// One codec object and the buffer that pads short streams, serving one call
// at a time: a Codec instance, or the module functions' object of the
// calling thread.
class Lz77Session {
 public:
  Lz77Session() : codec_(std::make_unique<StreamDecoder>()) {}

  std::optional<py::bytes> Compress(ByteView data) {
    if (data.size > static_cast<size_t>(_MAX_WINDOW_SIZE)) {
      throw py::value_error("data is " + std::to_string(data.size) +
                            " bytes; one LZ77 stream holds at most 65536");
    }
    const auto len = static_cast<int32_t>(data.size);
    // The last byte's unused low bits come from the buffer: zeros, as the
    // kelp tool writes them.
    NewBytes out(data.size + 6);
    std::memset(out.data(), 0, data.size + 6);
    int32_t size = 0;
    {
      WithoutGil unlocked(data.size, kCompressWithoutGil);
      std::lock_guard<std::mutex> lock(mutex_);
      size = codec_->Compress(data.data, len, out.data());
    }
    if (size <= 0) return std::nullopt;
    return out.Finish(static_cast<size_t>(size));
  }

  py::bytes Decompress(ByteView stream, const py::int_& length, bool allowTrailing) {
    const int32_t len = CheckedLength(length);
    NewBytes out(static_cast<size_t>(len));
    const auto need = static_cast<size_t>(Lz77MaxStreamRead(len));
    int32_t ok = 0;
    int32_t produced = 0;
    int32_t read = 0;
    {
      WithoutGil unlocked(static_cast<size_t>(len), kDecompressWithoutGil);
      std::lock_guard<std::mutex> lock(mutex_);
      const uint8_t* src = stream.data;
      const bool pad = stream.size < need;
      if (pad) {
        // The decoder may read up to `need` bytes whatever the stream
        // holds: zeros beyond its end keep every read in bounds, and a
        // read past the end shows that the stream was cut short. The
        // buffer is all zeros between calls, so only the stream's own
        // bytes are copied in and cleared again.
        if (padded_.empty()) {
          padded_.assign(static_cast<size_t>(Lz77MaxStreamRead(_MAX_WINDOW_SIZE)), 0);
        }
        if (stream.size != 0) std::memcpy(padded_.data(), stream.data, stream.size);
        src = padded_.data();
      }
      ok = codec_->Decompress(out.data(), len, src);
      if (pad && stream.size != 0) std::memset(padded_.data(), 0, stream.size);
      produced = codec_->BytesProduced();
      read = codec_->BytesRead();
    }
    // The order of the kelp tool's checks, so both name the same fault.
    const auto used = static_cast<size_t>(read);
    if (used > stream.size) {
      throw CorruptStreamError("the stream ends after " + Bytes(stream.size) +
                               ", before it describes the " + Bytes(static_cast<size_t>(len)) +
                               " of data: the length is too long or the stream is cut short");
    }
    if (ok == 0) {
      throw CorruptStreamError("corrupt stream: a match token breaks the stream's limits after " +
                               std::to_string(produced) + " of " +
                               Bytes(static_cast<size_t>(len)));
    }
    if (used < stream.size && !allowTrailing) {
      throw CorruptStreamError("the stream holds " + Bytes(stream.size - used) +
                               " after the tokens of " + Bytes(static_cast<size_t>(len)) +
                               " of data: the length is too short, or the stream is "
                               "padded (allow_trailing=True accepts that)");
    }
    return out.Finish(static_cast<size_t>(len));
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<StreamDecoder> codec_;
  std::vector<uint8_t> padded_;  // zeros, Lz77MaxStreamRead(65536) of them once used
};

// Each thread that calls the module functions gets its own codec object
// (about 4.8 MB), made on its first call and freed when the thread ends:
// threads compress in parallel, never waiting on one another.
Lz77Session& ThreadSession() {
  thread_local Lz77Session session;
  return session;
}

constexpr const char* kCompressDoc =
    "The LZ77 stream of `data` (at most 65536 bytes), or None when the stream would\n"
    "not be shorter than the data (empty data included). The stream holds no length:\n"
    "keep len(data) to decompress it. ValueError for data over 65536 bytes.";

constexpr const char* kDecompressDoc =
    "The `length` bytes (0..65536) that `stream` describes. kelp.CorruptStream when a\n"
    "match token breaks the stream's limits, or when the stream and the length disagree:\n"
    "the stream ends before the data does, or whole bytes follow the tokens that the\n"
    "data needs (allow_trailing=True accepts those, for stores that pad their streams).\n"
    "ValueError for a length outside 0..65536.";

}  // namespace

void BindLz77(py::module_& m) {
  m.doc() =
      "One-buffer LZ77 streams of at most 65536 bytes of data.\n\n"
      "The module functions are safe from any thread: each thread uses a codec object\n"
      "of its own, so threads compress and decompress in parallel. Compressing 256 bytes\n"
      "or more, and decompressing to 4 KiB or more, runs without the GIL.";
  m.attr("MAX_LENGTH") = _MAX_WINDOW_SIZE;

  m.def(
      "compress", [](ByteView data) { return ThreadSession().Compress(data); }, py::arg("data"),
      kCompressDoc);
  m.def(
      "decompress",
      [](ByteView stream, const py::int_& length, bool allowTrailing) {
        return ThreadSession().Decompress(stream, length, allowTrailing);
      },
      py::arg("stream"), py::arg("length"), py::kw_only(), py::arg("allow_trailing") = false,
      kDecompressDoc);

  py::class_<Lz77Session>(m, "Codec",
                          "A codec object for repeated calls: its tables (about 4.7 MB) are\n"
                          "allocated once, when it is made. One call at a time runs inside it;\n"
                          "calls from other threads on the same object wait their turn.")
      .def(py::init<>())
      .def("compress", &Lz77Session::Compress, py::arg("data"), kCompressDoc)
      .def("decompress", &Lz77Session::Decompress, py::arg("stream"), py::arg("length"),
           py::kw_only(), py::arg("allow_trailing") = false, kDecompressDoc);
}

}  // namespace kelp::python
