// kelp.base64: Base64 text in 68-character lines with CR LF, and the
// fault-tolerant decoder that counts errors.
#include <kelp/base64.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "bindings.h"
#include "byte_view.h"
#include "without_gil.h"

namespace py = pybind11;

namespace kelp::python {

namespace {

// The codec takes int32 lengths: longer inputs go in pieces of this size.
constexpr size_t kPiece = size_t{1} << 26;

// Both directions run at GB/s.
constexpr size_t kWithoutGil = 4096;

// Encodes `data` into `out` (room for 2 * size + 6 characters, enough for
// every piece's own bound since the text is shorter than twice the data),
// then ends the stream when `end` is set. Returns the characters written.
size_t EncodeInto(Base64EncodeState& state, ByteView data, bool end, char* out) {
  size_t written = 0;
  for (size_t done = 0; done < data.size;) {
    const size_t piece = std::min(kPiece, data.size - done);
    written += static_cast<size_t>(
        Base64Encode(data.data + done, static_cast<int32_t>(piece), out + written, &state));
    done += piece;
  }
  if (end) written += static_cast<size_t>(Base64Encode(nullptr, 0, out + written, &state));
  return written;
}

// Decodes `text` into `out` (room for ceil(3 * size / 4) bytes), then ends
// the stream when `end` is set. Adds the errors counted to `errors` and
// returns the bytes written.
size_t DecodeInto(Base64DecodeState& state, ByteView text, bool end, uint8_t* out,
                  int64_t& errors) {
  size_t written = 0;
  int32_t callErrors = 0;
  for (size_t done = 0; done < text.size;) {
    const size_t piece = std::min(kPiece, text.size - done);
    written += static_cast<size_t>(Base64Decode(reinterpret_cast<const char*>(text.data + done),
                                                static_cast<int32_t>(piece), out + written,
                                                &state, &callErrors));
    errors += callErrors;
    done += piece;
  }
  if (end) {
    Base64Decode(nullptr, 0, out + written, &state, &callErrors);
    errors += callErrors;
  }
  return written;
}

py::bytes Encode(const ByteView& data, Base64EncodeState& state, bool end) {
  NewBytes out(2 * data.size + 6);
  size_t written = 0;
  {
    WithoutGil unlocked(data.size, kWithoutGil);
    written = EncodeInto(state, data, end, out.chars());
  }
  return out.Finish(written);
}

py::bytes Decode(const ByteView& text, Base64DecodeState& state, bool end, int64_t& errors) {
  NewBytes out((3 * text.size + 3) / 4);
  size_t written = 0;
  {
    WithoutGil unlocked(text.size, kWithoutGil);
    written = DecodeInto(state, text, end, out.data(), errors);
  }
  return out.Finish(written);
}

// A stream in pieces. final() ends the stream and starts a new one, so one
// object serves stream after stream. Calls from several threads on one
// object take turns; the pieces' order is theirs to keep.
class Encoder {
 public:
  py::bytes Update(ByteView data) { return Run(data, false); }
  py::bytes Final() { return Run(ByteView{}, true); }

 private:
  py::bytes Run(ByteView data, bool end) {
    NewBytes out(2 * data.size + 6);
    size_t written = 0;
    {
      WithoutGil unlocked(data.size, kWithoutGil);
      std::lock_guard<std::mutex> lock(mutex_);
      written = EncodeInto(state_, data, end, out.chars());
      if (end) state_ = Base64EncodeState{};
    }
    return out.Finish(written);
  }

  std::mutex mutex_;
  Base64EncodeState state_{};
};

class Decoder {
 public:
  py::bytes Update(TextView text) {
    NewBytes out((3 * text.size + 3) / 4);
    size_t written = 0;
    {
      WithoutGil unlocked(text.size, kWithoutGil);
      std::lock_guard<std::mutex> lock(mutex_);
      written = DecodeInto(state_, text, false, out.data(), errors_);
    }
    return out.Finish(written);
  }

  int64_t Final() {
    std::lock_guard<std::mutex> lock(mutex_);
    DecodeInto(state_, ByteView{}, true, nullptr, errors_);
    const int64_t total = errors_;
    state_ = Base64DecodeState{};
    errors_ = 0;
    return total;
  }

  int64_t Errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

 private:
  std::mutex mutex_;
  Base64DecodeState state_{};
  int64_t errors_ = 0;
};

}  // namespace

void BindBase64(py::module_& m) {
  m.doc() =
      "Base64 (RFC 4648 alphabet, '=' padding) in lines of 68 characters with CR LF,\n"
      "never a line break at the end. The decoder skips whitespace, drops invalid\n"
      "characters and counts them and every padding fault as errors; it never fails.\n"
      "Calls on inputs of 4 KiB or more run without the GIL.";
  m.attr("LINE_WIDTH") = 68;

  m.def(
      "encode",
      [](ByteView data) {
        Base64EncodeState state{};
        return Encode(data, state, true);
      },
      py::arg("data"), "The Base64 text of `data`: ASCII bytes, CR LF after every 68 characters.");
  m.def(
      "decode",
      [](TextView text) {
        Base64DecodeState state{};
        int64_t errors = 0;
        py::bytes data = Decode(text, state, true, errors);
        return py::make_tuple(data, errors);
      },
      py::arg("text"),
      "(data, errors): the bytes that `text` holds and the number of faults in it\n"
      "(invalid characters, misplaced or missing padding). A str is read as its UTF-8\n"
      "bytes, so each byte of a non-ASCII character counts as an error.");

  py::class_<Encoder>(m, "Encoder",
                      "A Base64 stream fed in pieces of any size: the texts of all update()\n"
                      "calls and of final() joined are encode() of the pieces joined.")
      .def(py::init<>())
      .def("update", &Encoder::Update, py::arg("data"),
           "The text of every complete 3-byte group so far; up to 2 bytes wait for the next call.")
      .def("final", &Encoder::Final,
           "Ends the stream: the padded last group (with its line break, if due). The\n"
           "encoder then starts a new stream.");

  py::class_<Decoder>(m, "Decoder",
                      "Base64 text decoded in pieces of any size: the bytes of all update()\n"
                      "calls joined, and final()'s error count, are what decode() of the\n"
                      "pieces joined gives.")
      .def(py::init<>())
      .def("update", &Decoder::Update, py::arg("text"),
           "The bytes completed by this piece of text (a buffer, or a str read as UTF-8).")
      .def("final", &Decoder::Final,
           "Ends the stream and returns its error count, the unfinished last group's\n"
           "included. The decoder then starts a new stream.")
      .def_property_readonly("errors", &Decoder::Errors,
                             "Errors counted so far in this stream (final() adds the last group's).");
}

}  // namespace kelp::python
