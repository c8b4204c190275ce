"""kelp des from the outside: known answers, keys and blocks from files,
standard input and the environment, raw blocks against OpenSSL, and clear
failures with status 2 and no output for malformed keys and blocks."""
import os
import shutil
import stat
import subprocess

import harness
from harness import WORKED_KEY, check, content, kelp


def known_answers(_tmp):
    def expect_out(what, want, *args, data=b""):
        r = kelp(*args, data=data)
        check(r.returncode == 0 and r.stdout == want.encode() + b"\n", f"des: {what}",
              b"status %d, got: " % r.returncode + r.stdout + r.stderr)

    expect_out("encrypt the worked example", "85E813540F0AB405",
               "des", "encrypt", "--key", WORKED_KEY, "0123456789ABCDEF")
    expect_out("decrypt the worked example, lower-case hex", "0123456789ABCDEF",
               "des", "decrypt", "--key", "133457799bbcdff1", "85e813540f0ab405")
    expect_out("one line per block", "95F8A5E5DD31D900\nDD7F121CA5015619",
               "des", "encrypt", "--key", "0101010101010101", "8000000000000000", "4000000000000000")
    expect_out("decrypt several blocks", "8000000000000000\n4000000000000000",
               "des", "decrypt", "--key", "0101010101010101", "95F8A5E5DD31D900", "DD7F121CA5015619")

    lines = kelp("des", "schedule", "--key", WORKED_KEY).stdout.decode().splitlines()
    # K1 and K16 of the worked example in the round-key layout.
    check(len(lines) == 16 and lines[0] == "18343F20033D3813" and lines[-1] == "131B303E3334212B",
          "des: schedule prints 16 round keys, K1 and K16 as published", str(lines))
    expect_out("schedule of the zero key", "\n".join(["0000000000000000"] * 16),
               "des", "schedule", "--key", "0000000000000000")
    expect_out("no block argument: blocks from standard input", "85E813540F0AB405",
               "des", "encrypt", "--key", WORKED_KEY, data=b"0123456789ABCDEF\n")

    if stat.S_ISCHR(os.stat("/dev/full").st_mode):
        with open("/dev/full", "wb") as full:
            r = subprocess.run([harness.KELP, "des", "encrypt", "--key", WORKED_KEY, "0123456789ABCDEF"],
                               stdout=full, stderr=subprocess.PIPE, check=False)
        check(r.returncode != 0, "des: a failed write to standard output is reported", r.stderr)
    check(b"broken as a cipher" in kelp("des", "encrypt", "--help").stdout, "des: help says DES is broken")


def malformed(_tmp):
    """Status 2, nothing on standard output, and a message with `word`."""
    cases = [
        ("short key", "16 hex digits", ["encrypt", "--key", "13345779", "0123456789ABCDEF"]),
        ("long key", "16 hex digits", ["schedule", "--key", "133457799BBCDFF100"]),
        ("key not hex", "not hex", ["decrypt", "--key", "133457799BBCDFFG", "0123456789ABCDEF"]),
        ("block of 15 digits", "block", ["encrypt", "--key", WORKED_KEY, "0123456789ABCDE"]),
        ("block with a space", "not hex", ["encrypt", "--key", WORKED_KEY, "01234567 89ABCDEF"]),
        ("bad second block prints nothing", "block",
         ["encrypt", "--key", WORKED_KEY, "0123456789ABCDEF", "xyz"]),
        ("missing key", "key", ["encrypt", "0123456789ABCDEF"]),
    ]
    for what, word, args in cases:
        r = kelp("des", *args)
        check(r.returncode == 2 and r.stdout == b"" and word.encode() in r.stderr, f"des: {what}",
              b"status %d, stdout '" % r.returncode + r.stdout + b"', stderr: " + r.stderr)


def keys_and_blocks(tmp):
    """Keys from files, standard input and KELP_DES_KEY; raw blocks against OpenSSL."""
    key_file = os.path.join(tmp, "key")
    with open(key_file, "w") as f:
        f.write(WORKED_KEY.lower() + "\n")
    blocks = os.path.join(tmp, "blocks.txt")
    with open(blocks, "wb") as f:
        f.write(b"0123456789ABCDEF\r\n\n  8000000000000000  \n")
    want = b"85E813540F0AB405\n" + \
        kelp("des", "encrypt", "--key", WORKED_KEY, "8000000000000000").stdout
    runs = [
        ("key file, blocks from -i", ["--key-file", key_file, "-i", blocks], b"", {}),
        ("key file, blocks from standard input", ["--key-file", key_file], content(blocks), {}),
        ("key from standard input", ["--key-file", "-", "-i", blocks], WORKED_KEY.encode() + b"\n", {}),
        ("key from KELP_DES_KEY", ["-i", blocks], b"", {"KELP_DES_KEY": WORKED_KEY}),
        ("--key-file before KELP_DES_KEY", ["--key-file", key_file, "-i", blocks], b"",
         {"KELP_DES_KEY": "0000000000000000"}),
    ]
    for what, args, stdin, env in runs:
        r = kelp("des", "encrypt", *args, data=stdin, env=env)
        check(r.returncode == 0 and r.stdout == want, f"des encrypt: {what}", r.stderr + r.stdout)
    r = kelp("des", "schedule", "--key-file", key_file)
    check(r.stdout[:17] == b"18343F20033D3813\n", "des schedule takes --key-file")

    with open(blocks, "ab") as f:
        f.write(b"0123456789ABCDEG\n")
    r = kelp("des", "encrypt", "--key-file", key_file, "-i", blocks)
    check(r.returncode == 2 and r.stdout == b"" and f"{blocks} line 4: block '0123456789ABCDEG' is not"
          " hex (character 16)".encode() in r.stderr, "a bad line is named and nothing printed", r.stderr)
    r = kelp("des", "encrypt", "--key-file", "-", data=WORKED_KEY.encode())
    check(r.returncode == 2 and b"standard input cannot hold both" in r.stderr,
          "key and blocks cannot both come from standard input", r.stderr)
    with open(key_file, "w") as f:
        f.write("133457799BBCDFF")
    r = kelp("des", "encrypt", "--key-file", key_file, "0123456789ABCDEF")
    check(r.returncode == 2 and f"the key in {key_file} must be 16 hex digits (8 bytes), not 15".encode()
          in r.stderr and b"133457" not in r.stderr, "a short key file is refused without showing it",
          r.stderr)

    # Raw blocks against OpenSSL on the same file.
    data = os.path.join(tmp, "data.bin")
    with open(data, "wb") as f:
        f.write(os.urandom(8 * 9000))
    if shutil.which("openssl") is None:
        check(False, "openssl is needed for the raw DES check")
        return
    for mode, flag in (("encrypt", []), ("decrypt", ["-d"])):
        ours = kelp("des", mode, "--raw", "--key", WORKED_KEY, data)
        theirs = subprocess.run(["openssl", "enc", "-des-ecb", "-nopad", *flag, "-K", WORKED_KEY,
                                 "-provider", "legacy", "-provider", "default", "-in", data],
                                capture_output=True, check=False)
        check(theirs.returncode == 0, "openssl enc -des-ecb runs", theirs.stderr)
        check(ours.returncode == 0 and ours.stdout == theirs.stdout and len(ours.stdout) == 72000,
              f"des {mode} --raw matches openssl enc -des-ecb -nopad", ours.stderr)
    enc = os.path.join(tmp, "data.enc")
    r = kelp("des", "encrypt", "--raw", "--key", WORKED_KEY, "-i", data, "-o", enc)
    r = kelp("des", "decrypt", "--raw", "--key", WORKED_KEY, "-", data=content(enc) or b"")
    check(r.returncode == 0 and r.stdout == content(data), "raw round trip through a pipe")
    with open(data, "ab") as f:
        f.write(b"x")
    out = os.path.join(tmp, "odd.out")
    r = kelp("des", "encrypt", "--raw", "--key", WORKED_KEY, data, "-o", out)
    check(r.returncode == 2 and b"holds 72001 bytes, not a whole number of 8-byte blocks" in r.stderr
          and not os.path.exists(out), "--raw refuses a file that is not whole blocks", r.stderr)
    r = kelp("des", "encrypt", "--raw", "--key", WORKED_KEY, "-o", out, data=b"12345678abc")
    check(r.returncode == 2 and b"holds 11 bytes" in r.stderr and not os.path.exists(out),
          "--raw refuses a pipe that is not whole blocks, leaving no file", r.stderr)


