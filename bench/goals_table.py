#!/usr/bin/env python3
"""The goals of the benchmark run, side by side: each measure with the figure of this run and the
figure it must reach, read from what scripts/run-benchmarks kept of the run.

  bench/goals_table.py RESULTS

RESULTS holds the JSON of every benchmark program (NAME.json), the reference engine's lines
(diff_reference.txt), the start-up report (startup.txt) and the memory reports (memory.txt,
memory_soak.txt). A figure that the run did not produce
(a program skipped, an input missing) is shown as "not run" and counts as not met.
"""

import json
import os
import re
import sys


def medians(results):
    """Every median row of the run's programs, by benchmark name without the aggregate suffix."""
    rows = {}
    for file in sorted(os.listdir(results)):
        if not file.endswith(".json"):
            continue
        try:
            with open(os.path.join(results, file)) as f:
                report = json.load(f)
        except (OSError, ValueError):
            continue
        for row in report.get("benchmarks", []):
            if row.get("aggregate_name") == "median" and not row.get("error_occurred"):
                rows[row["run_name"]] = row
    return rows


SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def ms(row, clock):
    return row[clock] * SECONDS_PER_UNIT[row.get("time_unit", "ns")] * 1000.0


def read(results, name):
    try:
        with open(os.path.join(results, name)) as f:
            return f.read()
    except OSError:
        return ""


def split_and_join(rows):
    sizes = (100, 10000)
    found = [rows.get(f"BM_SplitAndJoinInTheMiddle/{n}") for n in sizes]
    if not all(found):
        return None, False
    times = [ms(row, "real_time") for row in found]
    text = ", ".join(f"{t:.2f} ms at {n}" for t, n in zip(times, sizes))
    return text, max(times) <= 2.0


def compare_view_scroll(rows):
    row = rows.get("scrollTopToEndAPageAtATime")
    if not row or "perPage" not in row or not row.get("pages"):
        return None, False
    cpu = row["perPage"] * 1000.0
    wall = ms(row, "real_time") / row["pages"]
    return f"{cpu:.2f} ms CPU per page ({wall:.2f} ms wall)", cpu <= 4.0


def one_long_piece(rows):
    rates = []
    for name, row in rows.items():
        match = re.fullmatch(r"BM_SplitOneLongPiece/(\d+)", name)
        if match and "bytes_per_second" in row:
            rates.append((int(match.group(1)), row["bytes_per_second"] / 1e6))
    if not rates:
        return None, False
    rates.sort()
    return ", ".join(f"{rate:.0f} MB/s at {size} MB" for size, rate in rates), min(rate for _, rate in rates) >= 500


def file_diff(rows, results):
    ours = rows.get("computeFileDiffWhole")
    match = re.search(r"^reference_computeFileDiffWhole_median ([\d.]+) ms", read(results, "diff_reference.txt"), re.M)
    if not ours or not match:
        return None, False
    mine, reference = ms(ours, "real_time"), float(match.group(1))
    ratio = mine / reference if reference else float("inf")
    return f"{mine:.1f} ms vs {reference:.1f} ms ({ratio:.2f}x)", ratio <= 0.5


def first_paint(results):
    match = re.search(r"sign-in window / bare Qt window: wall clock ([\d.]+)x", read(results, "startup.txt"))
    if not match:
        return None, False
    ratio = float(match.group(1))
    return f"{ratio:.1f}x", ratio <= 2.0


def memory_upload(rows):
    growth = []
    for name, row in rows.items():
        match = re.fullmatch(r"memoryUploadBodyStreamedFromDisk/(\d+)", name)
        if match and "rss_growth_MB" in row:
            growth.append((int(match.group(1)), row["rss_growth_MB"]))
    if not growth:
        return None, False
    growth.sort()
    return ", ".join(f"{g:.1f} MB at {size} MB" for size, g in growth), max(g for _, g in growth) <= 16


def memory_at_rest(results):
    match = re.search(r"main window at rest / bare Qt window with text: ([\d.]+)x", read(results, "memory.txt"))
    if not match:
        return None, False
    ratio = float(match.group(1))
    return f"{ratio:.1f}x", ratio <= 3.0


def memory_growth(results, pattern, goal):
    match = re.search(pattern, read(results, "memory_soak.txt"))
    if not match:
        return None, False
    growth = float(match.group(1))
    return f"{growth:+.1f} MiB", growth <= goal


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    results = sys.argv[1]
    rows = medians(results)
    table = [
        ("Enter then Backspace in the middle, per pair (wall)", split_and_join(rows), "<= 2 ms, flat"),
        ("compare view, scrolling 10 000 lines a page at a time", compare_view_scroll(rows), "<= 4 ms CPU per page"),
        ("stream splitter, one long piece without a line end", one_long_piece(rows), ">= 500 MB/s at every size"),
        ("computeFileDiff vs diff-match-patch diff + clean-up", file_diff(rows, results), "<= 0.5x"),
        ("sign-in window first paint / bare Qt window, wall clock", first_paint(results), "<= 2x"),
        ("memory upload body, peak RSS growth (streamed from disk)", memory_upload(rows), "<= 16 MB at every size"),
        ("memory at rest (home page, with helpers) / bare window with text", memory_at_rest(results), "<= 3x"),
        ("memory, main routes walked: growth from round 5 to round 20",
         memory_growth(results, r"memory-soak growth from round 5 to round \d+: ([-\d.]+) MiB", 5), "<= 5 MiB"),
        ("memory, 10 000-block article opened 5 times: last - first",
         memory_growth(results, r"memory-soak article growth: ([-\d.]+) MiB", 10), "<= 10 MiB"),
        ("memory, 1 GB video published to Douyin 3 times: last - first",
         memory_growth(results, r"memory-soak douyin growth: ([-\d.]+) MiB", 10), "<= 10 MiB"),
    ]
    cells = [(measure, today if today is not None else "not run", goal, "yes" if met else "NO")
             for measure, (today, met), goal in table]
    header = ("measure (same run)", "today", "goal", "met")
    widths = [max(len(row[i]) for row in cells + [header]) for i in range(4)]

    def line(row):
        return "| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |"

    print(line(header))
    print("|" + "|".join("-" * (width + 2) for width in widths) + "|")
    for row in cells:
        print(line(row))


if __name__ == "__main__":
    main()
