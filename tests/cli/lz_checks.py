"""kelp lz from the outside: streams written and read, the reported length,
--length against the stream, statuses, and no output left behind when
nothing is written."""
import os

from harness import ABC_LZ, check, content, discard, expect, kelp, no_temporary_left, write


def decompress(tmp):
    abc = os.path.join(tmp, "abc.lz")
    write(abc, ABC_LZ)
    a65536 = os.path.join(tmp, "a65536.lz")
    write(a65536, bytes.fromhex("30ffffbfff00"))
    bad = os.path.join(tmp, "bad.lz")
    write(bad, bytes.fromhex("30988c76"))  # "abc", then a match at position 3
    out = os.path.join(tmp, "a.out")

    r = kelp("lz", "decompress", "--length", "12", abc)
    expect(0, "lz decompress: decompresses a file to standard output", r)
    check(r.stdout == b"abcabcabcabc", "lz decompress: writes abcabcabcabc", r.stdout)

    r = kelp("lz", "decompress", "--length", "65536", "-o", out, stdin_file=a65536)
    expect(0, "lz decompress: decompresses standard input to a file", r)
    check(content(out) == b"a" * 65536, "lz decompress: writes 65536 a")

    r = kelp("lz", "decompress", "--length", "12", abc, "-o", out)
    expect(2, "lz decompress: refuses to overwrite without --force", r)
    check(content(out) == b"a" * 65536, "lz decompress: leaves the existing file alone")
    r = kelp("lz", "decompress", "--length", "12", abc, "-o", out, "--force")
    expect(0, "lz decompress: overwrites with --force", r)
    check(content(out) == b"abcabcabcabc", "lz decompress: replaces the file")

    bad_out = os.path.join(tmp, "bad.out")
    r = kelp("lz", "decompress", "--length", "6", bad, "-o", bad_out)
    expect(3, "lz decompress: reports a corrupt match", r)
    check(b"corrupt" in r.stderr, "lz decompress: says the stream is corrupt", r.stderr)
    check(not os.path.exists(bad_out) and no_temporary_left(tmp),
          "lz decompress: leaves no output and no temporary file", str(os.listdir(tmp)))
    r = kelp("lz", "decompress", "--length", "13", abc)
    expect(3, "lz decompress: reports a stream cut short", r)
    check(r.stdout == b"", "lz decompress: writes nothing for it", r.stdout)

    for length, what in (("65537", "rejects --length above 65536"), ("-1", "rejects a negative --length")):
        expect(2, f"lz decompress: {what}", kelp("lz", "decompress", "--length", length, abc))
    expect(2, "lz decompress: requires --length", kelp("lz", "decompress", abc))
    r = kelp("lz", "decompress", "--length", "12", os.path.join(tmp, "none.lz"))
    expect(2, "lz decompress: names a missing input", r)
    check(b"none.lz" in r.stderr, "lz decompress: with its name", r.stderr)

    longer = os.path.join(tmp, "long.lz")
    write(longer, bytes(80000))
    expect(5, "lz decompress: rejects an input longer than any stream",
           kelp("lz", "decompress", "--length", "10", longer))
    empty = os.path.join(tmp, "empty.lz")
    write(empty, b"")
    r = kelp("lz", "decompress", "--length", "0", empty)
    expect(0, "lz decompress: length 0 of an empty stream gives nothing", r)
    check(r.stdout == b"", "lz decompress: and writes no byte", r.stdout)
    expect(3, "lz decompress: length 0 of a stream with tokens disagrees",
           kelp("lz", "decompress", "--length", "0", abc))


def compress(tmp):
    abc = os.path.join(tmp, "abc")
    write(abc, b"abcabcabcabc")
    r = kelp("lz", "compress", abc)
    expect(0, "lz compress: compresses a file to standard output", r)
    check(r.stdout == ABC_LZ, "lz compress: writes the 6-byte stream 30 98 8C 78 72 00", r.stdout.hex())
    check(b"12 bytes" in r.stderr and b"6-byte stream" in r.stderr,
          "lz compress: reports the input length and the stream size", r.stderr)

    ab = b"ab" * 1024
    ab_file = os.path.join(tmp, "ab")
    write(ab_file, ab)
    ab_lz = os.path.join(tmp, "ab.lz")
    r = kelp("lz", "compress", "-o", ab_lz, stdin_file=ab_file)
    expect(0, "lz compress: compresses standard input to a file", r)
    stream = content(ab_lz) or b""
    check(len(stream) == 23 and stream[:6] == bytes.fromhex("3098a69d8f70"),
          "lz compress: writes the 23-byte stream of ab x 1024", stream.hex())
    r = kelp("lz", "decompress", "--length", "2048", ab_lz)
    expect(0, "lz compress: decompresses back with the reported length", r)
    check(r.stdout == ab, "lz compress: gives the input again")

    r = kelp("lz", "compress", abc, "-o", ab_lz)
    expect(2, "lz compress: refuses to overwrite without --force", r)
    check(len(content(ab_lz) or b"") == 23, "lz compress: leaves the existing file alone")
    r = kelp("lz", "compress", abc, "-o", ab_lz, "--force")
    expect(0, "lz compress: overwrites with --force", r)
    check(content(ab_lz) == ABC_LZ, "lz compress: replaces the file")

    fox = os.path.join(tmp, "fox")
    write(fox, b"The quick brown fox")
    fox_lz = os.path.join(tmp, "fox.lz")
    r = kelp("lz", "compress", fox, "-o", fox_lz)
    expect(4, "lz compress: reports input that does not compress", r)
    check(b"does not compress" in r.stderr, "lz compress: says so", r.stderr)
    check(not os.path.exists(fox_lz) and no_temporary_left(tmp),
          "lz compress: leaves no output and no temporary file", str(os.listdir(tmp)))
    empty = os.path.join(tmp, "empty")
    write(empty, b"")
    expect(4, "lz compress: reports empty input as not compressing", kelp("lz", "compress", empty))

    full = os.path.join(tmp, "full")
    write(full, bytes(65536))
    expect(0, "lz compress: takes 65536 bytes", kelp("lz", "compress", full, "-o", full + ".lz"))
    longer = os.path.join(tmp, "long")
    write(longer, bytes(65537))
    r = kelp("lz", "compress", longer, "-o", longer + ".lz")
    expect(5, "lz compress: refuses 65537 bytes", r)
    check(b"65536" in r.stderr and not os.path.exists(longer + ".lz"),
          "lz compress: names the limit and writes nothing", r.stderr)
    r = kelp("lz", "compress", os.path.join(tmp, "none"))
    expect(2, "lz compress: names a missing input", r)
    check(b"none" in r.stderr, "lz compress: with its name", r.stderr)


def lengths(tmp):
    """--length against the stream: each way they disagree is explained."""
    abc = os.path.join(tmp, "abc.lz")
    with open(abc, "wb") as f:
        f.write(ABC_LZ)
    one = os.path.join(tmp, "one.lz")
    with open(one, "wb") as f:
        f.write(b"\x30")
    junk = os.path.join(tmp, "junk.lz")
    with open(junk, "wb") as f:
        f.write(ABC_LZ + bytes(range(1, 251)) * 4)
    padded = os.path.join(tmp, "padded.lz")
    with open(padded, "wb") as f:
        f.write(ABC_LZ + bytes(10))
    out = os.path.join(tmp, "len.out")
    cases = [  # stream, --length, extra flags, status, text in the message
        (abc, "12", [], 0, ""),
        (abc, "0012", [], 0, ""),  # decimal, not octal
        (abc, "100", [], 3, "and --length 100 disagree: the stream ends after 6 bytes, before 100 bytes"
         " are described; the length is likely too long, or the stream is cut short"),
        (abc, "13", [], 3, "the stream ends after 6 bytes"),
        (one, "65536", [], 3, "and --length 65536 disagree: the stream ends after 1 byte, before"),
        (abc, "11", [], 3, "a match token that starts at byte 6 of the data runs past the length;"
         " the length is likely too short"),
        (abc, "6", [], 3, "the stream holds 1 byte after the tokens of 6 bytes; the length is likely"
         " too short, or the stream is padded with zeros (--allow-trailing accepts that)"),
        (abc, "0", [], 3, "the stream holds 6 bytes after the tokens of 0 bytes"),
        (junk, "12", [], 3, "the stream holds 1000 bytes after the tokens of 12 bytes; the length is"
         " likely too short (--allow-trailing"),
        (junk, "12", ["--allow-trailing"], 0, ""),
        (padded, "12", ["--allow-trailing"], 0, ""),
        (padded, "12", [], 3, "padded with zeros"),
        (one, "65536", ["--allow-trailing"], 3, "the stream ends after 1 byte"),
    ]
    for stream, length, flags, status, text in cases:
        r = kelp("lz", "decompress", "--length", length, *flags, stream, "-o", out)
        ok = r.returncode == status and text.encode() in r.stderr
        if status == 0:
            ok = ok and content(out) == b"abcabcabcabc"[:int(length)]
            discard(out)
        else:
            ok = ok and not os.path.exists(out) and r.stderr.count(b"\n") == 1
        check(ok, f"--length {length} {' '.join(flags)} on {os.path.basename(stream)} -> {status}",
              r.stderr)
    check(sorted(os.listdir(tmp)) == sorted(["abc.lz", "one.lz", "junk.lz", "padded.lz"]),
          "no output and no temporary file left", str(os.listdir(tmp)))
    # A stream longer than any 65536 bytes need: the number is explained.
    r = kelp("lz", "decompress", "--length", "10", data=bytes(73734))
    check(r.returncode == 5 and b"longer than 73733 bytes, the longest stream that 65536 bytes of data"
          in r.stderr, "a stream past 73733 bytes is refused with the number explained", r.stderr)
    r = kelp("lz", "decompress", "--length", "12", "--allow-trailing", data=ABC_LZ + bytes(100_000))
    check(r.returncode == 0 and r.stdout == b"abcabcabcabc", "--allow-trailing takes any padding")


