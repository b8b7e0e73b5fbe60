"""The signatures help() shows and the type stubs: real types, the same parameters."""

import ast
import subprocess
import sys
from pathlib import Path

import pytest
import velumor

STUB = Path(velumor.__file__).parent / "_velumor.pyi"
ALLOWLIST = Path(__file__).parent / "stubtest-allowlist.txt"


def parameters(arguments: ast.arguments, skip_self: bool):
    """(name, keyword-only, default) of each parameter."""
    positional = [(a.arg, False) for a in arguments.posonlyargs + arguments.args]
    defaults = [None] * (len(positional) - len(arguments.defaults)) + list(arguments.defaults)
    described = [(name, kw, d and ast.unparse(d)) for (name, kw), d in zip(positional, defaults)]
    described += [(a.arg, True, d and ast.unparse(d)) for a, d in zip(arguments.kwonlyargs, arguments.kw_defaults)]
    return described[1:] if skip_self else described


def runtime_signatures():
    """name -> the signature pybind11 writes as the first line of the docstring, parsed."""
    found = {}

    def add(name, function):
        first = (function.__doc__ or "").splitlines()[0] if function.__doc__ else ""
        short = name.rsplit(".", 1)[-1]
        if first.startswith(short + "("):
            found[name] = ast.parse(f"def {first}: pass").body[0]

    for name in velumor.__all__:
        value = getattr(velumor, name)
        if isinstance(value, type):
            for attribute, member in vars(value).items():
                if attribute == "__init__" or not attribute.startswith("_"):
                    add(f"{name}.{attribute}", member)
        elif callable(value):
            add(name, value)
    return found


def stub_signatures():
    """name -> the parameters of each overload the stub declares."""
    found = {}
    for node in ast.parse(STUB.read_text(encoding="utf-8")).body:
        if isinstance(node, ast.FunctionDef):
            found.setdefault(node.name, []).append(parameters(node.args, skip_self=False))
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                is_property = isinstance(item, ast.FunctionDef) and any(
                    isinstance(d, ast.Name) and d.id == "property" for d in item.decorator_list
                )
                if isinstance(item, ast.FunctionDef) and not is_property:
                    found.setdefault(f"{node.name}.{item.name}", []).append(parameters(item.args, skip_self=True))
    return found


def test_every_signature_names_real_types_and_matches_the_stub():
    runtime = runtime_signatures()
    stubs = stub_signatures()
    # Every function and method of the package, constructors included.
    assert {"resample", "design_filter", "ulaw_encode", "Resampler.process", "Resampler.__init__",
            "DownSampler.__init__", "UpSampler.convert"} <= set(runtime)
    for name, function in runtime.items():
        method = "." in name
        arguments = function.args.posonlyargs + function.args.args + function.args.kwonlyargs
        for argument in arguments[1 if method else 0 :]:
            shown = ast.unparse(argument.annotation)
            assert shown not in ("object", "handle"), f"{name}: {argument.arg} shows as {shown}"
        assert function.returns is not None and ast.unparse(function.returns) not in ("object", "handle"), name
        assert name in stubs, f"{name} is missing from the stub"
        # Each overload takes some of the parameters; one takes them all.
        given = parameters(function.args, skip_self=method)
        for overload in stubs[name]:
            assert set(overload) <= set(given), f"{name}: the stub has {overload}, the module {given}"
        assert given in stubs[name], f"{name}: no overload of the stub takes every parameter: {given}"


def test_stubtest_finds_the_stub_and_the_module_in_step(tmp_path):
    pytest.importorskip("mypy.stubtest", reason="mypy is not installed (Debian's python3-mypy)")
    done = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", "velumor", "--allowlist", str(ALLOWLIST),
         "--mypy-config-file", "/dev/null"],
        cwd=tmp_path, capture_output=True, text=True,
    )
    assert done.returncode == 0, done.stdout + done.stderr
