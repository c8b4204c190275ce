#!/usr/bin/env python3
"""The `kelp base64` commands as a user meets them: files and standard
streams, the error report and status of faulty text, and refusals.

Usage: cli_test.py PATH_TO_KELP
"""
import os
import stat
import subprocess
import sys
import tempfile

KELP = sys.argv[1]
failures = []


def kelp(*args, data=b""):
    return subprocess.run([KELP, *args], input=data, capture_output=True, check=False)


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.bin")
        b64 = os.path.join(tmp, "in.b64")
        back = os.path.join(tmp, "back.bin")
        payload = bytes(range(256)) * 300
        with open(src, "wb") as f:
            f.write(payload)

        r = kelp("base64", "encode", src, "-o", b64)
        check(r.returncode == 0 and r.stdout == b"", "encode FILE -o OUT succeeds quietly")
        r = kelp("base64", "decode", b64, "-o", back)
        check(r.returncode == 0 and r.stderr == b"", "decode FILE -o OUT succeeds quietly")
        with open(back, "rb") as f:
            check(f.read() == payload, "file round trip gives the input back")

        r = kelp("base64", "encode", "-", data=b"Man")
        check(r.returncode == 0 and r.stdout == b"TWFu", "encode - reads standard input")

        # Faulty text: what decodes is written, the count goes to stderr, status 1.
        r = kelp("base64", "decode", data=b"TW!Fu\xffTQ")
        check(r.returncode == 1, "decode of faulty text exits with status 1")
        check(r.stdout == b"ManM", "decode of faulty text still writes what it decoded")
        check(r.stderr == b"kelp: standard input: 4 errors in the Base64 text\n", "error count reported in one line")
        r = kelp("base64", "decode", data=b"TWFu=")
        check(r.stderr == b"kelp: standard input: 1 error in the Base64 text\n" and r.returncode == 1,
              "a single error is reported as such")

        # An existing output is refused without --force and left untouched.
        with open(back, "wb") as f:
            f.write(b"keep me")
        r = kelp("base64", "encode", src, "-o", back)
        check(r.returncode != 0 and b"exists" in r.stderr and b"--force" in r.stderr,
              "existing -o target is refused with a message naming --force")
        with open(back, "rb") as f:
            check(f.read() == b"keep me", "refused target keeps its content")
        os.chmod(back, 0o600)
        r = kelp("base64", "decode", b64, "-o", back, "--force")
        with open(back, "rb") as f:
            check(r.returncode == 0 and f.read() == payload, "--force overwrites the target")
        check(os.stat(back).st_mode & 0o777 == 0o600, "--force keeps the target's permissions")
        check(sorted(os.listdir(tmp)) == ["back.bin", "in.b64", "in.bin"], "no temporary files left")

        missing = os.path.join(tmp, "missing.b64")
        r = kelp("base64", "decode", missing)
        check(r.returncode != 0 and b"missing.b64" in r.stderr, "missing input named in the message")

        # Standard output on a full device: the failed write is reported.
        if os.path.exists("/dev/full") and stat.S_ISCHR(os.stat("/dev/full").st_mode):
            with open("/dev/full", "wb") as full:
                r = subprocess.run([KELP, "base64", "encode", src], stdout=full,
                                   stderr=subprocess.PIPE)
            check(r.returncode == 2 and b"cannot write" in r.stderr, "a failed write is reported")

        r = kelp("base64", "--help")
        check(r.returncode == 0 and b"encode" in r.stdout and b"decode" in r.stdout,
              "base64 --help lists encode and decode")
        r = kelp("base64", "transcode")
        check(r.returncode != 0, "unknown base64 command is refused")

    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
