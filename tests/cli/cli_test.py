#!/usr/bin/env python3
"""The kelp tool as its users run it, in groups that ctest runs one by one
(and so in parallel, and under the sanitizers in those builds).

Usage: cli_test.py PATH_TO_KELP VERSION SOURCE_DIR GROUP...
"""
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# pylint: disable=wrong-import-position
import base64_checks
import des_checks
import harness
import lz_checks
import tool_checks

GROUPS = {
    "usage": [tool_checks.usage_errors, tool_checks.help_and_version, tool_checks.short_forms],
    "outputs": [tool_checks.outputs, tool_checks.signals],
    "documentation": [tool_checks.documentation],
    "base64": [base64_checks.files_and_streams],
    "base64_python": [base64_checks.against_python],
    "lz": [lz_checks.decompress, lz_checks.compress, lz_checks.lengths],
    "des": [des_checks.known_answers, des_checks.malformed, des_checks.keys_and_blocks],
}


def main():
    if len(sys.argv) < 5 or any(g not in GROUPS for g in sys.argv[4:]):
        print(__doc__.strip() + "\nGroups: " + ", ".join(GROUPS), file=sys.stderr)
        return 2
    harness.setup(*sys.argv[1:4])
    for group in sys.argv[4:]:
        for checks in GROUPS[group]:
            # Each in a folder of its own; one that breaks off fails, the others still run.
            with tempfile.TemporaryDirectory() as tmp:
                try:
                    checks(tmp)
                except Exception:  # pylint: disable=broad-except
                    harness.check(False, f"{checks.__name__} runs to its end", traceback.format_exc())
    print(f"{harness.passed} passed, {len(harness.failures)} failed")
    return 1 if harness.failures else 0


if __name__ == "__main__":
    sys.exit(main())
