// The three DES exports: stdcall forwarders. The key or input block comes by
// value, 8 bytes in two stack words (bytes 0-3 first); the core operation
// gets the address of that copy, so the caller's block is never written.
#include <type_traits>

#include <kelp/des.h>
#include <kelp/kelp32.h>

extern "C" {

__stdcall void ZRK_Des_ky(DesBlock key, DesKeySchedule* schedule) { DesSetKey(&key, schedule); }

__stdcall DesBlock* ZRK_Des_ec(DesBlock block, DesBlock* out, const DesKeySchedule* schedule) {
  return DesEncryptBlock(&block, out, schedule);
}

__stdcall DesBlock* ZRK_Des_dc(DesBlock block, DesBlock* out, const DesKeySchedule* schedule) {
  return DesDecryptBlock(&block, out, schedule);
}

}  // extern "C"

// Hosts call through the pointer types of kelp32.h.
static_assert(std::is_same_v<decltype(&ZRK_Des_ky), kelp_des_key_fn>);
static_assert(std::is_same_v<decltype(&ZRK_Des_ec), kelp_des_block_fn>);
static_assert(std::is_same_v<decltype(&ZRK_Des_dc), kelp_des_block_fn>);
