/* A C program that uses kelp as an installed library: one known answer per
 * codec, through the C API only. Prints "kelp C consumer: ok" and exits 0
 * when every answer is right. */
#include <kelp/kelp.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  /* Base64: "Man" is "TWFu". */
  Base64EncodeState es;
  Base64DecodeState ds;
  char text[16];
  uint8_t bytes[16];
  int32_t errors = -1, n;
  memset(&es, 0, sizeof es);
  memset(&ds, 0, sizeof ds);
  n = Base64Encode((const uint8_t*)"Man", 3, text, &es);
  n += Base64Encode(NULL, 0, text + n, &es);
  check(n == 4 && memcmp(text, "TWFu", 4) == 0, "Base64Encode(\"Man\") gives TWFu");
  n = Base64Decode("TWFu", 4, bytes, &ds, &errors);
  check(n == 3 && memcmp(bytes, "Man", 3) == 0 && errors == 0, "Base64Decode(\"TWFu\") gives Man");

  /* LZ77: "abcabcabcabc" is the 6-byte stream 30 98 8C 78 72 00. */
  {
    static const uint8_t want[6] = {0x30, 0x98, 0x8C, 0x78, 0x72, 0x00};
    const char* in = "abcabcabcabc";
    uint8_t stream[12 + 6], back[12];
    kelp_lz77* codec = kelp_lz77_create();
    check(codec != NULL, "kelp_lz77_create");
    if (codec != NULL) {
      memset(stream, 0, sizeof stream);
      check(kelp_lz77_compress_bound(12) == (int32_t)sizeof stream, "kelp_lz77_compress_bound(12)");
      n = kelp_lz77_compress(codec, (const uint8_t*)in, 12, stream);
      check(n == 6 && memcmp(stream, want, 6) == 0, "kelp_lz77_compress(\"abcabcabcabc\")");
      check(kelp_lz77_decompress(codec, back, 12, stream) == 1 && memcmp(back, in, 12) == 0,
            "kelp_lz77_decompress gives the input back");
      kelp_lz77_destroy(codec);
    }
  }

  /* DES: the worked example of FIPS 46-3 (key 13 34 57 79 9B BC DF F1). */
  {
    static const DesBlock key = {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1}};
    static const DesBlock plain = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    static const uint8_t cipher[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    DesKeySchedule schedule;
    DesBlock out, back;
    DesSetKey(&key, &schedule);
    check(DesEncryptBlock(&plain, &out, &schedule) == &out && memcmp(out.chBytes, cipher, 8) == 0,
          "DesEncryptBlock gives 85 E8 13 54 0F 0A B4 05");
    DesDecryptBlock(&out, &back, &schedule);
    check(memcmp(back.chBytes, plain.chBytes, 8) == 0, "DesDecryptBlock gives the plaintext back");
  }

  if (failures == 0) printf("kelp C consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
