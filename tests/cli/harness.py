"""What every group of the tool's checks shares: the tool run as a user
runs it, checks that print "ok: ..." or "FAILED: ...", and file helpers.
cli_test.py sets the tool, its version and the source folder."""
import os
import subprocess

KELP = VERSION = SOURCE = None
passed = 0
failures = []

ABC_LZ = bytes.fromhex("30988c787200")  # "abcabcabcabc", 12 bytes
WORKED_KEY = "133457799BBCDFF1"


def setup(kelp_path, version, source):
    global KELP, VERSION, SOURCE
    KELP, VERSION, SOURCE = kelp_path, version, source


def kelp(*args, data=b"", stdin_file=None, env=None, **kw):
    """The tool with `args`, reading `data` from a pipe or, given
    `stdin_file`, that file as its standard input; in an environment without
    the variables it reads unless `env` sets them."""
    environment = dict(os.environ)
    environment.pop("KELP_DES_KEY", None)
    environment.pop("KELP_NAMED_TEMP", None)
    environment.update(env or {})
    if stdin_file is not None:
        with open(stdin_file, "rb") as f:
            return subprocess.run([KELP, *args], stdin=f, capture_output=True, check=False,
                                  env=environment, timeout=30, **kw)
    return subprocess.run([KELP, *args], input=data, capture_output=True, check=False,
                          env=environment, timeout=30, **kw)


def check(ok, what, detail=b""):
    global passed
    if ok:
        passed += 1
        print("ok:", what)
    else:
        failures.append(what)
        print("FAILED:", what, detail.decode(errors="replace") if isinstance(detail, bytes) else detail)


def expect(status, what, result):
    """Checks the status of a finished run, showing its standard error."""
    check(result.returncode == status, what,
          result.stderr + b" (status %d, want %d)" % (result.returncode, status))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def discard(path):
    if os.path.lexists(path):
        os.remove(path)


def content(path):
    """The bytes of a file, or None when there is none."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def no_temporary_left(folder):
    """True when the tool left none of its temporary files in `folder`."""
    return not any("kelp-" in name for name in os.listdir(folder))
