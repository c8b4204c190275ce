// kelp.des: single DES (FIPS 46-3) over a 128-byte key schedule.
#include <kelp/des.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <string>

#include "bindings.h"
#include "byte_view.h"
#include "without_gil.h"

namespace py = pybind11;

namespace kelp::python {

namespace {

// About a tenth of a microsecond a block.
constexpr size_t kWithoutGil = 256;

// Throws, as a Python ValueError, before a fixed-size memcpy could read past the end of a shorter
// view. `what` names the argument: a 7-byte key gives "key must be 8 bytes, not 7".
void CheckSize(const ByteView& v, size_t size, const char* what) {
  if (v.size != size) {
    throw py::value_error(std::string(what) + " must be " + std::to_string(size) + " bytes, not " +
                          std::to_string(v.size));
  }
}

// DesBlock and DesKeySchedule are byte arrays with alignment 1, so they are
// read from the caller's bytes through a copy, never by casting the pointer.
DesKeySchedule ReadSchedule(const ByteView& schedule) {
  CheckSize(schedule, sizeof(DesKeySchedule), "schedule");
  DesKeySchedule s;
  std::memcpy(&s, schedule.data, sizeof s);
  return s;
}

using BlockFn = DesBlock* (*)(const DesBlock*, DesBlock*, const DesKeySchedule*);

// The loop behind both the one-block and the ECB calls; `fn` alone decides the direction.
// data.size must be a multiple of 8, which OneBlock and Ecb check first: with 12 bytes, the second
// pass would read and write 4 bytes past the end.
py::bytes RunBlocks(const ByteView& schedule, const ByteView& data, BlockFn fn) {
  // The schedule's size check and the allocation of `out` come before the GIL may be released,
  // since creating a Python object needs it.
  const DesKeySchedule s = ReadSchedule(schedule);
  NewBytes out(data.size);
  {
    // The inner braces end this scope before Finish, which works on the Python object. One block
    // is 8 bytes, far below kWithoutGil, so only longer ECB data is worth a release.
    WithoutGil unlocked(data.size, kWithoutGil);
    for (size_t i = 0; i < data.size; i += 8) {
      DesBlock in;
      DesBlock result;
      std::memcpy(&in, data.data + i, 8);
      fn(&in, &result, &s);
      std::memcpy(out.data() + i, &result, 8);
    }
  }
  // The output is as long as the input, so Finish hands the object over without a resize.
  return out.Finish(data.size);
}

// Takes exactly 8 bytes, so empty or 16-byte input, which Ecb accepts, is refused here. The block
// is checked before the schedule: when both are wrong, the error names the block.
py::bytes OneBlock(const ByteView& schedule, const ByteView& block, BlockFn fn) {
  CheckSize(block, sizeof(DesBlock), "block");
  return RunBlocks(schedule, block, fn);
}

// Empty data passes (0 % 8 is 0) and gives empty bytes; 20 bytes leave 4 over and raise
// ValueError.
py::bytes Ecb(const ByteView& schedule, const ByteView& data, BlockFn fn) {
  if (data.size % 8 != 0) {
    throw py::value_error("data must be a multiple of 8 bytes, not " + std::to_string(data.size));
  }
  return RunBlocks(schedule, data, fn);
}

}  // namespace

void BindDes(py::module_& m) {
  m.doc() =
      "Single DES (FIPS 46-3) for blocks of 8 bytes, over a 128-byte key schedule that\n"
      "schedule() makes once per key. The parity bits of the key are ignored and no key\n"
      "is refused. ECB calls on 256 bytes or more run without the GIL. Single DES is\n"
      "broken as a cipher (56-bit keys): for compatibility only.";
  m.attr("BLOCK_SIZE") = 8;
  m.attr("SCHEDULE_SIZE") = 128;

  m.def(
      "schedule",
      [](ByteView key) {
        CheckSize(key, sizeof(DesBlock), "key");
        DesBlock k;
        std::memcpy(&k, key.data, sizeof k);
        DesKeySchedule s;
        DesSetKey(&k, &s);
        NewBytes out(sizeof s);
        std::memcpy(out.data(), &s, sizeof s);
        return out.Finish(sizeof s);
      },
      py::arg("key"),
      "The 128-byte key schedule of an 8-byte key: round keys 1 to 16, 8 bytes each.");
  m.def(
      "encrypt_block",
      [](ByteView schedule, ByteView block) { return OneBlock(schedule, block, DesEncryptBlock); },
      py::arg("schedule"), py::arg("block"), "One 8-byte block encrypted with `schedule`.");
  m.def(
      "decrypt_block",
      [](ByteView schedule, ByteView block) { return OneBlock(schedule, block, DesDecryptBlock); },
      py::arg("schedule"), py::arg("block"), "One 8-byte block decrypted with `schedule`.");
  m.def(
      "encrypt_ecb",
      [](ByteView schedule, ByteView data) { return Ecb(schedule, data, DesEncryptBlock); },
      py::arg("schedule"), py::arg("data"),
      "Each 8-byte block of `data` encrypted on its own (ECB, no padding): ValueError\n"
      "unless len(data) is a multiple of 8.");
  m.def(
      "decrypt_ecb",
      [](ByteView schedule, ByteView data) { return Ecb(schedule, data, DesDecryptBlock); },
      py::arg("schedule"), py::arg("data"),
      "Each 8-byte block of `data` decrypted on its own (ECB): ValueError unless\n"
      "len(data) is a multiple of 8.");
}

}  // namespace kelp::python
