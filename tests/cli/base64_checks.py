"""kelp base64 from the outside: files and standard streams, the error
report and status of faulty text, refusals, and the tool's text against
Python's base64 module."""
import base64
import os
import random
import stat
import subprocess

import harness
from harness import check, content, kelp, write


def files_and_streams(tmp):
    src = os.path.join(tmp, "in.bin")
    b64 = os.path.join(tmp, "in.b64")
    back = os.path.join(tmp, "back.bin")
    payload = bytes(range(256)) * 300
    write(src, payload)

    r = kelp("base64", "encode", src, "-o", b64)
    check(r.returncode == 0 and r.stdout == b"", "base64: encode FILE -o OUT succeeds quietly", r.stderr)
    r = kelp("base64", "decode", b64, "-o", back)
    check(r.returncode == 0 and r.stderr == b"", "base64: decode FILE -o OUT succeeds quietly", r.stderr)
    check(content(back) == payload, "base64: file round trip gives the input back")

    r = kelp("base64", "encode", "-", data=b"Man")
    check(r.returncode == 0 and r.stdout == b"TWFu", "base64: encode - reads standard input", r.stdout)

    # Faulty text: what decodes is written, the count goes to stderr, status 1.
    r = kelp("base64", "decode", data=b"TW!Fu\xffTQ")
    check(r.returncode == 1, "base64: decode of faulty text exits with status 1", r.stderr)
    check(r.stdout == b"ManM", "base64: decode of faulty text still writes what it decoded", r.stdout)
    check(r.stderr == b"kelp: standard input: 4 errors in the Base64 text\n",
          "base64: error count reported in one line", r.stderr)
    r = kelp("base64", "decode", data=b"TWFu=")
    check(r.stderr == b"kelp: standard input: 1 error in the Base64 text\n" and r.returncode == 1,
          "base64: a single error is reported as such", r.stderr)

    # An existing output is refused without --force and left untouched.
    write(back, b"keep me")
    r = kelp("base64", "encode", src, "-o", back)
    check(r.returncode != 0 and b"exists" in r.stderr and b"--force" in r.stderr,
          "base64: existing -o target is refused with a message naming --force", r.stderr)
    check(content(back) == b"keep me", "base64: refused target keeps its content")
    os.chmod(back, 0o600)
    r = kelp("base64", "decode", b64, "-o", back, "--force")
    check(r.returncode == 0 and content(back) == payload, "base64: --force overwrites the target", r.stderr)
    check(os.stat(back).st_mode & 0o777 == 0o600, "base64: --force keeps the target's permissions")
    check(sorted(os.listdir(tmp)) == ["back.bin", "in.b64", "in.bin"], "base64: no temporary files left",
          str(os.listdir(tmp)))

    r = kelp("base64", "decode", os.path.join(tmp, "missing.b64"))
    check(r.returncode != 0 and b"missing.b64" in r.stderr, "base64: missing input named in the message",
          r.stderr)

    # Standard output on a full device: the failed write is reported.
    if os.path.exists("/dev/full") and stat.S_ISCHR(os.stat("/dev/full").st_mode):
        with open("/dev/full", "wb") as full:
            r = subprocess.run([harness.KELP, "base64", "encode", src], stdout=full,
                               stderr=subprocess.PIPE, check=False)
        check(r.returncode == 2 and b"cannot write" in r.stderr, "base64: a failed write is reported",
              r.stderr)

    r = kelp("base64", "--help")
    check(r.returncode == 0 and b"encode" in r.stdout and b"decode" in r.stdout,
          "base64: --help lists encode and decode")
    check(kelp("base64", "transcode").returncode != 0, "base64: unknown base64 command is refused")


def lined(data):
    """Python's text of `data` with CR LF after every 68 characters, never at the end."""
    plain = base64.b64encode(data)
    return b"\r\n".join(plain[i:i + 68] for i in range(0, len(plain), 68))


def against_python(_tmp):
    """For a few hundred random inputs (fixed seed), the tool writes the RFC
    4648 text with CR LF after every 68 characters, and decodes that text,
    Python's unbroken text and Python's 76-character MIME lines back to the
    input with no errors. Some inputs are longer than the tool's read piece,
    so the stream crosses several calls."""
    rng = random.Random(4648)
    sizes = list(range(0, 160)) + [rng.randrange(160, 5000) for _ in range(140)]
    sizes += [65536 * 3 + 1, 200003]
    bad = {"kelp": [], "plain": [], "MIME": [], "encode": []}
    for n in sizes:
        data = rng.randbytes(n)
        expected = lined(data)
        enc = kelp("base64", "encode", data=data)
        if enc.returncode != 0 or enc.stdout != expected:
            bad["encode"].append(n)
            continue
        for name, text in (("kelp", expected), ("plain", base64.b64encode(data)),
                           ("MIME", base64.encodebytes(data))):
            dec = kelp("base64", "decode", data=text)
            if dec.returncode != 0 or dec.stdout != data or dec.stderr:
                bad[name].append(n)
    check(not bad["encode"],
          f"base64: encoding {len(sizes)} random inputs gives Python's text in 68-character lines",
          f"differs for sizes {bad['encode']}")
    for name in ("kelp", "plain", "MIME"):
        check(not bad[name], f"base64: decoding Python's {name} text of those inputs gives them back with"
              " no errors", f"fails for sizes {bad[name]}")
