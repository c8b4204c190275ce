/* The SDK hosts' checks: all seven exports of kelp32.dll called through
 * kelp/kelp32.h as the SDK gives it (the five plain ones by name, the two
 * EAX ones through kelp_encode64 and kelp_decode64), each result checked.
 * Plain C with no library calls, so that a host without a C runtime (the
 * MSVC-mode one) can run it too. */
#ifndef KELP_TESTS_WIN_SDK_CHECKS_H
#define KELP_TESTS_WIN_SDK_CHECKS_H

#include <kelp/kelp32.h>

typedef void (*sdk_report_fn)(const char* what, int ok);

static int sdk_same(const void* a, const void* b, int n) {
  const volatile uint8_t* x = (const volatile uint8_t*)a;
  const volatile uint8_t* y = (const volatile uint8_t*)b;
  int i;
  for (i = 0; i < n; ++i) {
    if (x[i] != y[i]) return 0;
  }
  return 1;
}

static void sdk_fill(void* p, uint8_t value, int n) {
  volatile uint8_t* x = (volatile uint8_t*)p;
  int i;
  for (i = 0; i < n; ++i) x[i] = value;
}

/* Returns the number of failed checks. */
static int sdk_run_checks(sdk_report_fn report) {
  int failed = 0;
#define SDK_CHECK(ok, what)  \
  do {                       \
    int ok_ = (ok) ? 1 : 0;  \
    report(what, ok_);       \
    failed += !ok_;          \
  } while (0)

  /* ZRK_Encode64 and ZRK_Decode64, the state record in EAX. */
  {
    Base64EncodeState es;
    Base64DecodeState ds;
    char text[16];
    uint8_t bytes[16];
    int32_t errors = -1, n, end;
    sdk_fill(&es, 0, (int)sizeof es);
    sdk_fill(&ds, 0, (int)sizeof ds);
    n = kelp_encode64(&es, (const uint8_t*)"Hello", 5, text);
    end = kelp_encode64(&es, (const uint8_t*)0, 0, text + n);
    SDK_CHECK(n == 4 && end == 4 && sdk_same(text, "SGVsbG8=", 8),
              "kelp_encode64 (ZRK_Encode64): Hello is SGVsbG8=");
    n = kelp_decode64(&ds, "SGV*sbG8=", 9, bytes, &errors);
    SDK_CHECK(n == 5 && sdk_same(bytes, "Hello", 5) && errors == 1 && ds.nErrorTotal == 1,
              "kelp_decode64 (ZRK_Decode64): SGV*sbG8= is Hello with 1 error");
  }

  /* ZRK_Compress and ZRK_Decompress. */
  {
    static const uint8_t want[6] = {0x30, 0x98, 0x8C, 0x78, 0x72, 0x00};
    static const uint8_t big[1] = {0};
    uint8_t stream[12 + 6], back[12];
    int32_t size, ok;
    sdk_fill(stream, 0, (int)sizeof stream);
    size = ZRK_Compress((const uint8_t*)"abcabcabcabc", 12, stream);
    SDK_CHECK(size == 6 && sdk_same(stream, want, 6),
              "ZRK_Compress: abcabcabcabc is 30 98 8C 78 72 00");
    ok = ZRK_Decompress(back, 12, stream);
    SDK_CHECK(ok == 1 && sdk_same(back, "abcabcabcabc", 12), "ZRK_Decompress gives it back");
    SDK_CHECK(ZRK_Compress(big, 65537, stream) == -1 && ZRK_Decompress(back, 65537, big) == 0,
              "ZRK_Compress and ZRK_Decompress refuse 65537 bytes");
  }

  /* ZRK_Des_ky, ZRK_Des_ec, ZRK_Des_dc: the worked example of FIPS 46-3
   * (the ciphertext is right only if the schedule is). */
  {
    static const uint8_t cipher[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    DesBlock key = {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1}};
    DesBlock plain = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    DesBlock out, back;
    DesKeySchedule schedule;
    DesBlock* r;
    ZRK_Des_ky(key, &schedule);
    r = ZRK_Des_ec(plain, &out, &schedule);
    SDK_CHECK(r == &out && sdk_same(out.chBytes, cipher, 8),
              "ZRK_Des_ec: 01 23 45 67 89 AB CD EF is 85 E8 13 54 0F 0A B4 05, returns out");
    r = ZRK_Des_dc(out, &back, &schedule);
    SDK_CHECK(r == &back && sdk_same(back.chBytes, plain.chBytes, 8),
              "ZRK_Des_dc gives the plaintext back, returns out");
  }
#undef SDK_CHECK
  return failed;
}

#endif /* KELP_TESTS_WIN_SDK_CHECKS_H */
