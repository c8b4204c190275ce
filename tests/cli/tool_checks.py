"""The tool as a whole: usage errors, help and version, short forms, outputs
that are devices, FIFOs or long names, signals that stop a command, and the
man page and completion against the help."""
import os
import signal
import stat
import subprocess
import time

import harness
from harness import WORKED_KEY, check, content, discard, kelp


def usage_errors(tmp):
    long_key = "A" * 100_000
    cases = [
        ([], "kelp: a command is needed: base64, lz, des; see kelp --help"),
        (["b64", "encode"], "kelp: unknown command 'b64'; commands: base64, lz, des; see kelp --help"),
        (["base64", "enc"],
         "kelp base64: unknown command 'enc'; commands: encode, decode; see kelp base64 --help"),
        (["lz"], "kelp lz: a command is needed: compress, decompress; see kelp lz --help"),
        (["des", "-x"], "kelp des: '-x' comes before a command; commands: encrypt, decrypt, schedule;"
         " see kelp des --help"),
        (["base64", "encode", "--bogus"],
         "kelp base64 encode: unexpected argument '--bogus'; see kelp base64 encode --help"),
        (["base64", "encode", "a", "b"],
         "kelp base64 encode: unexpected argument 'b'; see kelp base64 encode --help"),
        (["lz", "decompress", "x.lz"],
         "kelp lz decompress: --length N is needed: a raw stream does not carry its data's length"
         " (lz compress reports it); see kelp lz decompress --help"),
        (["des", "encrypt", "0123456789ABCDEF"],
         "kelp des encrypt: a key is needed: --key-file FILE (- for standard input), the environment"
         " variable KELP_DES_KEY, or --key HEX; see kelp des encrypt --help"),
        (["des", "schedule", "--key", WORKED_KEY, "--key-file", "k"],
         "kelp des schedule: give the key once: --key-file or --key, not both;"
         " see kelp des schedule --help"),
        (["des", "encrypt", "--key", WORKED_KEY, "--key-file", "k"],
         "kelp des encrypt: give the key once: --key-file or --key, not both;"
         " see kelp des encrypt --help"),
        (["lz", "decompress", "--length"],
         "kelp lz decompress: --length needs a value (N); see kelp lz decompress --help"),
        (["base64", "encode", "-o"],
         "kelp base64 encode: --output needs a value (OUT); see kelp base64 encode --help"),
        (["lz", "compress", "-c", "-o", "x"],
         "kelp lz compress: --output excludes --stdout; see kelp lz compress --help"),
    ]
    for bad in ["abc", "0x10", "65537", "-1", "", " 12", "1e3", "12abc"]:
        cases.append((["lz", "decompress", "--length", bad, "x.lz"],
                      "kelp lz decompress: --length takes a whole number of bytes from 0 to 65536,"
                      f" not '{bad}'; see kelp lz decompress --help"))
    for args, want in cases:
        r = kelp(*args, cwd=tmp)
        lines = r.stderr.decode(errors="replace").splitlines()
        check(r.returncode == 2 and lines[:1] == [want] and len(lines) <= 2 and r.stdout == b"",
              f"usage error {args[:4]} -> {want[:60]}...", r.stderr + b" status %d" % r.returncode)

    # Arguments are quoted short and escaped.
    r = kelp("des", "encrypt", "--key", WORKED_KEY, "0123" + long_key)
    check(r.returncode == 2 and len(r.stderr) < 300, "a 100,000-character block is quoted short",
          b"%d bytes" % len(r.stderr))
    r = kelp("des", "encrypt", "--key", long_key, "0123456789ABCDEF")
    check(r.returncode == 2 and len(r.stderr) < 300 and b"AAAA" not in r.stderr,
          "a bad key is described, never shown", r.stderr[:200])
    r = kelp("b64\x1b[31m\x07")
    check(r.returncode == 2 and b"\x1b" not in r.stderr and b"\x07" not in r.stderr
          and b"\\x1b" in r.stderr, "control bytes in an argument are escaped", r.stderr)
    r = kelp("base64", "decode", os.path.join(tmp, "no\x1bsuch"))
    check(r.returncode == 2 and b"\x1b" not in r.stderr and b"no\\x1bsuch" in r.stderr,
          "control bytes in a file name are escaped", r.stderr)


def help_and_version(_tmp):
    r = kelp("--version")
    check(r.returncode == 0 and r.stdout == f"kelp {harness.VERSION}\n".encode(),
          "--version prints the version", r.stdout)
    if stat.S_ISCHR(os.stat("/dev/full").st_mode):
        for args in (["--help"], ["--version"], ["lz", "decompress", "--help"]):
            with open("/dev/full", "wb") as full:
                r = subprocess.run([harness.KELP, *args], stdout=full, stderr=subprocess.PIPE, check=False)
            check(r.returncode == 2 and b"cannot write standard output" in r.stderr,
                  f"kelp {' '.join(args)} > /dev/full fails", r.stderr)
    r = kelp("lz", "decompress", "--help")
    check(r.returncode == 0 and b"carries no length" in r.stdout and b"does not carry" in r.stdout,
          "lz decompress --help says a raw stream carries no length")
    r = kelp("des", "encrypt", "--help")
    check(b"--key-file" in r.stdout and b"KELP_DES_KEY" in r.stdout
          and b"recommended" in r.stdout, "des encrypt --help recommends a key file or KELP_DES_KEY",
          r.stdout)


def short_forms(tmp):
    data = bytes(range(256)) * 40
    src = os.path.join(tmp, "s.bin")
    with open(src, "wb") as f:
        f.write(data)
    enc = kelp("base64", "encode", src).stdout
    r = kelp("base64", "-d", "-", data=enc)
    check(r.returncode == 0 and r.stdout == data, "base64 -d decodes standard input")
    r = kelp("base64", "-d", "-c", data=enc)
    check(r.returncode == 0 and r.stdout == data, "-c writes standard output")
    stream = kelp("lz", "compress", "-q", src).stdout
    r = kelp("lz", "-d", "--length", str(len(data)), "-o", "-", data=stream)
    check(r.returncode == 0 and r.stdout == data, "lz -d and -o - decompress to standard output")
    out = os.path.join(tmp, "s.out")
    with open(out, "wb") as f:
        f.write(b"old")
    r = kelp("lz", "-d", "--length", str(len(data)), "-o", out, "-f", data=stream)
    check(r.returncode == 0 and content(out) == data, "-f overwrites like --force")
    r = kelp("lz", "compress", src)
    check(r.stderr == f"kelp: {len(data)} bytes -> {len(stream)}-byte stream; decompress with --length"
          f" {len(data)}\n".encode() and kelp("lz", "compress", "-q", src).stderr == b"",
          "lz compress reports the length, -q drops the report")
    discard(out)

    bad = os.path.join(tmp, "photo.b64")
    with open(bad, "wb") as f:
        f.write(b"TW!Fu\xffTQ")
    r = kelp("base64", "decode", bad)
    check(r.returncode == 1 and r.stderr == f"kelp: {bad}: 4 errors in the Base64 text\n".encode(),
          "Base64 errors name the input", r.stderr)
    r = kelp("base64", "decode", "--quiet", bad)
    check(r.returncode == 1 and r.stderr == b"" and r.stdout == b"ManM", "--quiet keeps the status only")


def outputs(tmp):
    src = os.path.join(tmp, "o.txt")
    with open(src, "wb") as f:
        f.write(b"Man")
    for device in ("/dev/null", "/dev/stdout"):
        r = kelp("base64", "encode", src, "-o", device)
        check(r.returncode == 0 and r.stdout == (b"TWFu" if device == "/dev/stdout" else b""),
              f"-o {device} is written without --force", r.stderr)
    fifo = os.path.join(tmp, "fifo")
    os.mkfifo(fifo)
    reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE)
    r = kelp("base64", "encode", src, "-o", fifo)
    if r.returncode != 0:
        reader.kill()
    got = reader.communicate(timeout=10)[0]
    check(r.returncode == 0 and got == b"TWFu" and stat.S_ISFIFO(os.lstat(fifo).st_mode),
          "an existing FIFO is written in place without --force", r.stderr)
    discard(fifo)

    longname = os.path.join(tmp, "n" * 250)
    r = kelp("base64", "encode", src, "-o", longname)
    check(r.returncode == 0 and os.path.exists(longname), "a 250-character output name works", r.stderr)
    r = kelp("base64", "encode", src, "-o", longname, "--force")
    check(r.returncode == 0, "and is replaced with --force", r.stderr)
    discard(longname)

    dangling = os.path.join(tmp, "dangling")
    os.symlink(os.path.join(tmp, "nowhere"), dangling)
    r = kelp("base64", "encode", src, "-o", dangling)
    check(r.returncode == 2 and b"exists" in r.stderr and not os.path.exists(os.path.join(tmp, "nowhere")),
          "a link to nothing is not followed without --force", r.stderr)
    discard(dangling)

    os.umask(0o027)
    made = os.path.join(tmp, "made")
    kelp("base64", "encode", src, "-o", made)
    mode = stat.S_IMODE(os.stat(made).st_mode) if os.path.exists(made) else None
    check(mode == 0o640, "a new output has the umask's permissions", str(mode))
    os.umask(0o022)
    discard(made)

    # A refused output is reported before the input is read.
    existing = os.path.join(tmp, "existing")
    with open(existing, "wb") as f:
        f.write(b"keep")
    r = kelp("lz", "compress", src, "-o", existing)
    check(r.returncode == 2 and b"exists" in r.stderr, "compress of incompressible input to an"
          " existing file is refused with status 2, not 4", r.stderr + b" %d" % r.returncode)
    for args in (["lz", "compress"], ["lz", "decompress", "--length", "12"], ["base64", "encode"]):
        # A writer that never writes: a tool that reads first would wait.
        writer = subprocess.Popen(["sleep", "20"], stdout=subprocess.PIPE)
        try:
            r = subprocess.run([harness.KELP, *args, "-o", existing], stdin=writer.stdout,
                               capture_output=True, timeout=10, check=False)
            check(r.returncode == 2, f"{' '.join(args)} refuses the output before reading input",
                  r.stderr)
        except subprocess.TimeoutExpired:
            check(False, f"{' '.join(args)} refuses the output before reading input (it waited)")
        finally:
            writer.kill()
            writer.wait()
    check(content(existing) == b"keep", "the existing file is untouched")


def signals(tmp):
    """A signal during a long encode leaves the folder as it was."""
    cases = [(signal.SIGTERM, False), (signal.SIGINT, False), (signal.SIGKILL, False)]
    cases += [(sig, True) for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGPIPE)]
    folder = os.path.join(tmp, "sig")
    os.mkdir(folder)
    for sig, named in cases:
        env = dict(os.environ)
        env.pop("KELP_NAMED_TEMP", None)
        if named:
            env["KELP_NAMED_TEMP"] = "1"
        proc = subprocess.Popen([harness.KELP, "base64", "encode", "-o", os.path.join(folder, "out.b64")],
                                stdin=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        proc.stdin.write(os.urandom(1 << 20))  # more than the tool buffers: it has written some
        proc.stdin.flush()
        seen = []
        for _ in range(100):  # the named temporary shows that the output has begun
            seen = os.listdir(folder)
            if seen or not named:
                break
            time.sleep(0.05)
        time.sleep(0.1)
        what = f"{signal.Signals(sig).name} {'(named temporary)' if named else '(unnamed file)'}"
        check(bool(seen) == named, f"{what}: while running the folder shows {seen}")
        proc.send_signal(sig)
        proc.wait(timeout=10)
        proc.stdin.close()
        check(proc.returncode == -sig and os.listdir(folder) == [],
              f"{what}: the tool dies of the signal and leaves nothing",
              f"status {proc.returncode}, left {os.listdir(folder)}")
        proc.stderr.close()


def documentation(_tmp):
    """Every option of every command's help is in the man page and the completion."""
    with open(os.path.join(harness.SOURCE, "cli", "kelp.1"), encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    with open(os.path.join(harness.SOURCE, "cli", "kelp.bash-completion"), encoding="utf-8") as f:
        completion = f.read()
    commands = [["base64", "encode"], ["base64", "decode"], ["lz", "compress"], ["lz", "decompress"],
                ["des", "encrypt"], ["des", "decrypt"], ["des", "schedule"], []]
    for command in commands:
        text = kelp(*command, "--help").stdout.decode()
        options = set()
        for line in text.splitlines():
            first = line.strip().split(" ")[0]
            if first.startswith("-"):
                options.update(first.split(","))
        check(bool(options), f"kelp {' '.join(command)} --help lists options")
        for option in sorted(options):
            check(option in page, f"man page has {option} of kelp {' '.join(command)}")
            check(option in completion, f"completion has {option} of kelp {' '.join(command)}")
