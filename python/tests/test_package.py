"""The package kelp as a whole: its version, its error type, stubs that say
what the compiled module has, and an install into a prefix."""
import ast
import inspect
import os
import pathlib
import re
import subprocess
import sys

import pytest

import kelp

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PACKAGE = pathlib.Path(kelp.__file__).parent


def test_version_is_the_project_version():
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    assert kelp.__version__ == re.search(r"project\(kelp VERSION ([0-9.]+)", cmake).group(1)


def test_corrupt_stream_is_the_value_error_raised():
    assert issubclass(kelp.CorruptStream, ValueError)
    assert kelp.CorruptStream.__module__ == "kelp"
    with pytest.raises(kelp.CorruptStream):
        kelp.lz77.decompress(b"\xff", 2)


def stub_signatures(path):
    """{name: parameter names} of the functions and methods in a stub, and
    the names of its constants."""
    tree = ast.parse(path.read_text())
    out = {}

    def params(fn):
        names = [a.arg for a in fn.args.args]
        if fn.args.kwonlyargs:
            names += ["*"] + [a.arg for a in fn.args.kwonlyargs]
        return names
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            out[node.name] = params(node)
        elif isinstance(node, ast.ClassDef):
            out[node.name] = None
            for item in node.body:
                if isinstance(item, ast.FunctionDef) and item.name != "__init__":
                    out[f"{node.name}.{item.name}"] = params(item)
        elif isinstance(node, ast.AnnAssign):
            out[node.target.id] = None
    return out


def runtime_signatures(module):
    """The same from the compiled module, reading pybind11's signature line."""
    out = {}

    def params(fn):
        first = fn.__doc__.splitlines()[0]
        inner = first[first.index("(") + 1:first.rindex(")")]
        return [p.split(":")[0].split("=")[0].strip() for p in inner.split(",") if p.strip()]

    for name in module.__all__:
        obj = getattr(module, name)
        if inspect.isclass(obj):
            out[name] = None
            for attr, member in vars(obj).items():
                if attr.startswith("_"):
                    continue
                if isinstance(member, property):
                    out[f"{name}.{attr}"] = ["self"]
                else:
                    out[f"{name}.{attr}"] = params(member)
        elif callable(obj):
            out[name] = params(obj)
        else:
            out[name] = None
    return out


@pytest.mark.parametrize("name", ["lz77", "base64", "des"])
def test_stubs_match_the_module(name):
    module = getattr(kelp, name)
    assert stub_signatures(PACKAGE / f"{name}.pyi") == runtime_signatures(module)
    for public in module.__all__:
        assert getattr(module, public).__doc__, public
    assert module.__doc__


def test_installs_into_a_prefix(tmp_path):
    build, cmake = os.environ.get("KELP_BUILD_DIR"), os.environ.get("KELP_CMAKE")
    if not build or not cmake:
        pytest.skip("KELP_BUILD_DIR and KELP_CMAKE name the build (ctest sets them)")
    subprocess.run([cmake, "--install", build, "--component", "python", "--prefix", str(tmp_path)],
                   check=True, capture_output=True)
    site = tmp_path / "lib" / "python3" / "dist-packages"
    assert (site / "kelp" / "py.typed").exists()
    env = dict(os.environ, PYTHONPATH=str(site))
    run = subprocess.run([sys.executable, "-c", "import kelp; print(kelp.__version__, kelp.__file__)"],
                         env=env, cwd=tmp_path, capture_output=True, text=True, check=True)
    version, where = run.stdout.split()
    assert version == kelp.__version__
    assert pathlib.Path(where).is_relative_to(site)
