#!/usr/bin/env python3
"""Reads the JUnit reports of the test runners for scripts/test.sh.

  junit-summary.py details REPORT
      each failed test with the end of its output, then the skipped tests
      under "skipped:", grouped by the reason they give
  junit-summary.py totals LABEL REPORT [LABEL REPORT ...]
      one line per runner: "LABEL: N passed, N failed, N skipped"
"""

import re
import sys
import xml.etree.ElementTree as ElementTree
from collections import defaultdict

OUTPUT_LINES = 40  # of a failed test's output
NAMES_SHOWN = 3  # per reason for skipping

# GoogleTest's GTEST_SKIP: "file:line: Skipped", the message, "[  SKIPPED ]".
GTEST_SKIP = re.compile(r":\d+: Skipped\n(.*?)\n\[  SKIPPED \]", re.S)


def outcome(case):
    """'failed', 'skipped' or 'passed'."""
    if case.find("failure") is not None or case.find("error") is not None or case.get("status") == "fail":
        return "failed"
    if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
        return "skipped"
    return "passed"


def output(case):
    return "\n".join((part.text or "") for part in case.findall("system-out") + case.findall("system-err"))


def name(case):
    # ctest adds "  # GetParam() = ..." to parameterised GoogleTest names.
    return case.get("name", "?").split("  # ")[0]


def failure_lines(text):
    """What a failed test said: a GoogleTest's lines from its start to its
    verdict, without the runner's frame; otherwise the end of the output."""
    lines = text.rstrip().splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith("[ RUN      ]")), None)
    end = next((i for i, line in enumerate(lines) if line.startswith("[  FAILED  ]")), None)
    if start is not None and end is not None and start < end:
        lines = lines[start + 1 : end + 1]
    return lines[-OUTPUT_LINES:]


def skip_reason(case):
    found = GTEST_SKIP.search(output(case))
    if found:
        return " ".join(found.group(1).split())
    skipped = case.find("skipped")
    message = skipped.get("message", "") if skipped is not None else ""
    return message if message and message != "SKIP_REGULAR_EXPRESSION_MATCHED" else "(no reason given)"


def cases(report):
    try:
        return list(ElementTree.parse(report).getroot().iter("testcase"))
    except (OSError, ElementTree.ParseError) as error:
        print(f"{report}: no report ({error})")
        return None


def details(report):
    found = cases(report) or []
    for case in (c for c in found if outcome(c) == "failed"):
        print(f"FAILED {name(case)}:")
        print("\n".join("    " + line for line in failure_lines(output(case))))
    by_reason = defaultdict(list)
    for case in (c for c in found if outcome(c) == "skipped"):
        by_reason[skip_reason(case)].append(name(case))
    if by_reason:
        print("skipped:")
    for reason, names in sorted(by_reason.items(), key=lambda item: item[1][0]):
        shown = ", ".join(names[:NAMES_SHOWN]) + (f" and {len(names) - NAMES_SHOWN} more" if len(names) > NAMES_SHOWN else "")
        print(f"  {shown}: {reason}")


def totals(pairs):
    for label, report in zip(pairs[::2], pairs[1::2]):
        found = cases(report)
        if found is None:
            continue
        counts = {kind: sum(outcome(c) == kind for c in found) for kind in ("passed", "failed", "skipped")}
        print(f"{label}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "details":
        details(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "totals" and len(sys.argv) % 2 == 0:
        totals(sys.argv[2:])
    else:
        sys.exit(__doc__)
