#!/usr/bin/env python3
"""Turns one benchmark run into the results: a table printed for people, the
same figures as TSV and as a Markdown table, and a log-log plot drawn by
gnuplot.

Inputs: the JSON of korvo_bench (and, optionally, of way_search_benchmark,
the core-level path search), the TSV rows of korvo_memory_probe, and the TSV
of an earlier run (--baseline) for the aims that compare with it. Times are
taken from every repetition: median, min and max, per element (the elements
that the operation covers, reported by each case).

Besides the table it prints the growth of every Korvo figure per element
from 10^6 to the largest size measured (when that is larger), and the aims,
each met or missed with its figure, its limit and figure / limit; the TSV
ends with the aims too, as rows "aim", met/MISSED/-, 0, "aim", figure, and
the aim's text in the last column.

  report.py --bench korvo.json [--core way.json] [--memory memory.tsv]
            [--baseline earlier.tsv [--baseline-name NAME]]
            --tsv latest.tsv --markdown latest.md --plot latest.png
            [--gnuplot-script plot.gp] [--command "make bench"]
"""

import argparse
import json
import math
import re
import statistics
import subprocess
import sys
from collections import defaultdict

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

OPERATIONS = [
    ("load", "Load, per NET/MARKER command (SQLite: per INSERT)"),
    ("build", "BGL graph build, per link"),
    ("index", "SQLite CREATE INDEX on both unit columns, per link"),
    ("getnet_unit", "GETNET with one unit given, per link scanned"),
    ("getmarker_value", "GETMARKER with a value given, per marker scanned"),
    ("getnet_all_query", "GETNET(,,,,): search and result lines, per line"),
    ("getnet_all_drain", "GETNET(,,,,): draining through RecvString, per line"),
    ("getway_near", "GETWAY(A,B) near, per link of the graph"),
    ("getway_far", "GETWAY(A,F) far, per link of the graph"),
    ("getway_mid", "GETWAY(A,M) to 50 random units five levels away, per link of the graph"),
    ("getway_chain", "GETWAY(S,T) on a chain (links: its units), per link"),
    ("getway_noway", "GETWAY NOWAY, both halves of the graph visited, per link"),
    ("getway_star", "GETWAY from a star's centre (one start, all links out), per link"),
    ("getway_many", "GETWAY from 1000 start to 1000 deep goal units, per link"),
    ("getway_fanin", "GETWAY to a goal with a tenth of the links in, per link"),
    ("bandwidth", "Memory read, per 16 bytes (one link record)"),
]

SYSTEMS = {
    "korvo": "Korvo (module)",
    "korvo_spread": "Korvo, units spread over 32 bits",
    "korvo_core": "Korvo findWay (core, no command)",
    "sqlite_text": "SQLite, text INSERT",
    "sqlite_prepared": "SQLite, prepared INSERT",
    "sqlite_scan": "SQLite, full scan",
    "sqlite_index": "SQLite, indexed",
    "sqlite": "SQLite",
    "sqlite_levels": "SQLite, level loop from C",
    "sqlite_cte": "SQLite, recursive CTE",
    "bgl_csr": "BGL CSR (build + BFS)",
    "bgl_csr_bfs": "BGL CSR (BFS alone, built once)",
    "bgl_adjlist": "BGL adjacency_list (build + BFS)",
    "literal": "literal GETWAY algorithm",
    "scan16": "contiguous 16-byte scan",
    "memory_read": "memory read bandwidth",
}

# The build-only cases name the same graphs; in their own rows they are
# the build alone.
BUILD_NAMES = {"bgl_csr": "BGL CSR build", "bgl_adjlist": "BGL adjacency_list build"}

BGL_SETUP = ("BGL CSR (build + BFS) covers, per question: building the compressed-row graph "
             "(32-bit vertex and edge ids) from the directed edges already in memory as "
             "pairs of 32-bit ids, with the vertex count given, then one multi-source "
             "breadth_first_search (two-bit color map) up to the first goal discovered, and "
             "the walk back. \"BFS alone\" is the search on a graph built once; "
             "build/bgl_csr the build alone.")

# Aims are read at this size, or at the largest one below it when the run
# stops earlier (QUICK=1).
AIM_SIZE = 1000000
# The growth is read from this size to the largest one measured.
GROWTH_FROM = 1000000
GROWTH_LIMIT = 1.5
KORVO_SYSTEMS = ("korvo", "korvo_spread", "korvo_core", "korvo_win32", "korvo_win32_spread")
# The path search's cases through the module: the near, far and mid
# questions at every size, the chain at every length, the worst shapes at
# one size.
WAY_OPERATIONS = ("getway_near", "getway_far", "getway_mid", "getway_chain", "getway_noway",
                  "getway_star", "getway_many", "getway_fanin")
WORST_SHAPES = ("getway_chain", "getway_noway", "getway_star", "getway_many", "getway_fanin")
# The size at which the worst shapes (and the chain among them) are held to
# the baseline.
SHAPE_SIZE = 1000000
SPREAD_LIMIT = 1.25
BASELINE_LIMIT = 1.10
PEAK_LIMIT = 14


class Result:
    def __init__(self, operation, system, links):
        self.operation = operation
        self.system = system
        self.links = links
        self.times_ns = []
        self.elements = None
        self.counters = {}
        self.error = None
        self.label = ""

    def median(self):
        return statistics.median(self.times_ns)

    def per_element(self, value):
        return value / self.elements if self.elements else float("nan")

    def valid(self):
        return self.error is None and self.times_ns and self.elements


def split_name(run_name):
    """korvo_bench names: OPERATION/SYSTEM/LINKS/...; way_search_benchmark
    names: BM_FindWayNear/LINKS, BM_FindWayFar/LINKS, BM_FindWayChain."""
    parts = run_name.split("/")
    if parts[0].startswith("BM_"):
        core = {"BM_FindWayNear": "getway_near", "BM_FindWayFar": "getway_far",
                "BM_FindWayChain": "getway_chain"}
        operation = core.get(parts[0])
        if operation is None:
            return None
        links = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 1000000
        return operation, "korvo_core", links
    if len(parts) < 3 or not parts[2].isdigit():
        return None
    return parts[0], parts[1], int(parts[2])


def read_benchmarks(path, results):
    with open(path) as f:
        data = json.load(f)
    for entry in data.get("benchmarks", []):
        key = split_name(entry.get("run_name", entry["name"]))
        if key is None:
            continue
        result = results.get(key)
        if result is None:
            result = results[key] = Result(*key)
        if entry.get("error_occurred"):
            result.error = entry.get("error_message", "failed")
            continue
        if entry.get("run_type") == "aggregate":
            continue
        result.times_ns.append(entry["real_time"] * TO_NS[entry["time_unit"]])
        elements = entry.get("elements", entry.get("links"))
        if key[0] == "getway_chain" and key[1] == "korvo_core":
            elements = key[2] - 1
        if elements:
            result.elements = elements
        for name in ("lines", "units", "chain_units", "bytes_per_second"):
            if name in entry:
                result.counters[name] = entry[name]
        if entry.get("label"):
            result.label = entry["label"]
    return data.get("context", {})


def read_memory(path):
    rows = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 5 and fields[0] == "memory":
                rows.append((fields[1], int(fields[2]), fields[3], float(fields[4])))
    return rows


def fmt_figure(value):
    """Three significant figures at most, two decimals at least below 10."""
    if value >= 100:
        return "%.0f" % value
    if value >= 10:
        return "%.1f" % value
    return "%.2f" % value


def fmt_ns(ns):
    if ns is None or (isinstance(ns, float) and math.isnan(ns)):
        return "-"
    return fmt_figure(ns)


def fmt_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return "%.3g %s" % (ns / scale, unit)
    return "%.3g ns" % ns


def fmt_ratio(ratio):
    return "" if ratio is None else fmt_figure(ratio) + "x"


def system_name(result):
    if result.operation == "build":
        return BUILD_NAMES.get(result.system, result.system)
    if result.operation == "index":
        return "SQLite CREATE INDEX x2"
    if result.operation in ("getnet_all_query", "getnet_all_drain", "getway_chain") and \
            result.system == "korvo":
        return SYSTEMS["korvo"]
    return SYSTEMS.get(result.system, result.system)


def detail(result):
    parts = []
    if "lines" in result.counters and result.operation.startswith(("getnet_unit", "getmarker")):
        parts.append("%.1f lines/query" % result.counters["lines"])
    units = result.counters.get("units", result.counters.get("chain_units"))
    if units:
        parts.append("%d-unit chain, checked" % units)
    if "bytes_per_second" in result.counters:
        parts.append("%.2f GB/s" % (result.counters["bytes_per_second"] / 1e9))
    if result.system == "sqlite_index" and result.label:
        parts.append("plan: " + result.label.split(";")[0])
    if result.error:
        parts.append("FAILED: " + result.error)
    return "; ".join(parts)


def build_rows(results):
    """Rows in table order, each with its ratio to Korvo's median in the same
    operation and size (peer time / Korvo time: above 1, Korvo is faster)."""
    order = [op for op, _ in OPERATIONS]
    by_op = defaultdict(list)
    for r in results.values():
        by_op[(r.operation, r.links)].append(r)
    rows = []
    for op in order:
        for links in sorted({links for (o, links) in by_op if o == op}):
            group = by_op[(op, links)]
            korvo = next((r for r in group if r.system == "korvo" and r.valid()), None)
            rank = {name: i for i, name in enumerate(SYSTEMS)}
            group.sort(key=lambda r: rank.get(r.system, 99))
            for r in group:
                ratio = None
                if korvo is not None and r is not korvo and r.valid():
                    ratio = r.median() / korvo.median()
                rows.append((r, ratio))
    return rows


def print_table(rows, memory, out):
    header = ("operation", "links", "system", "ns/element", "[min - max]", "time/op",
              "peer/Korvo", "detail")
    lines = []
    for r, ratio in rows:
        if r.valid():
            lines.append((r.operation, str(r.links) if r.links else "-", system_name(r),
                          fmt_ns(r.per_element(r.median())),
                          "[%s - %s]" % (fmt_ns(r.per_element(min(r.times_ns))),
                                         fmt_ns(r.per_element(max(r.times_ns)))),
                          fmt_time(r.median()), fmt_ratio(ratio), detail(r)))
        else:
            lines.append((r.operation, str(r.links), system_name(r), "-", "", "", "",
                          detail(r)))
    widths = [max(len(h), *(len(l[i]) for l in lines)) if lines else len(h)
              for i, h in enumerate(header)]
    fmt = "  ".join("%%-%ds" % w for w in widths[:-1]) + "  %s"
    out.write(fmt % header + "\n")
    previous = None
    for line in lines:
        if previous is not None and line[0] != previous:
            out.write("\n")
        previous = line[0]
        out.write(fmt % line + "\n")
    if memory:
        out.write("\nmemory (bytes)\n")
        for system, links, figure, value in memory:
            out.write("  %-14s %9d  %-36s %8.1f\n" % (system, links, figure, value))


def find(results, op, system, links):
    r = results.get((op, system, links))
    return r if r is not None and r.valid() else None


def read_baseline(path):
    """(operation, system, links) -> median ns per element of an earlier TSV."""
    figures = {}
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 5 and fields[3] == "ns_per_element" and fields[4]:
                try:
                    figures[(fields[0], fields[1], int(fields[2]))] = float(fields[4])
                except ValueError:
                    pass
    return figures


def growth_rows(results, memory, sizes):
    """(figure, at 10^6, at the largest size, ratio) for every Korvo figure
    per element measured at both sizes; empty when the run stops at 10^6."""
    large = max(sizes) if sizes else 0
    if large <= GROWTH_FROM:
        return []
    rows = []
    order = {op: i for i, (op, _) in enumerate(OPERATIONS)}
    chains = sorted({r.links for r in results.values() if r.operation == "getway_chain"})
    for r in sorted(results.values(), key=lambda r: (order.get(r.operation, 99), r.system)):
        if r.system not in KORVO_SYSTEMS or not r.valid():
            continue
        if r.operation == "getway_chain":
            if r.links != max(chains) or r.links <= GROWTH_FROM:
                continue
            base = find(results, r.operation, r.system, GROWTH_FROM)
        elif r.links == large:
            base = find(results, r.operation, r.system, GROWTH_FROM)
        else:
            continue
        if base is None:
            continue
        small, big = base.per_element(base.median()), r.per_element(r.median())
        rows.append(("%s / %s, ns per element" % (r.operation, r.system), r.links, small, big,
                     big / small))
    by_key = {(system, links, figure): value for system, links, figure, value in memory}
    for (system, links, figure), value in sorted(by_key.items()):
        if system in KORVO_SYSTEMS and links > GROWTH_FROM:
            base = by_key.get((system, GROWTH_FROM, figure))
            if base:
                rows.append(("memory / %s, %s" % (system, figure), links, base, value,
                             value / base))
    return rows


def aims(results, memory, sizes, baseline=None, baseline_name="", growth=()):
    """(aim, figure, met, detail) for each aim. The path search's aims and the
    baseline comparisons are read at every size measured, the earlier rounds'
    speed aims at 10^6 links (or the largest size below it), memory aims at
    every size probed."""
    n = max([s for s in sizes if s <= AIM_SIZE] or sizes)
    out = []

    def ratio(op, peer, korvo="korvo", links=n):
        a, b = find(results, op, peer, links), find(results, op, korvo, links)
        return a.median() / b.median() if a and b else None

    def add(text, value, met, fmt):
        out.append((text, fmt % value if value is not None else "not measured",
                    None if value is None else met(value), ""))

    def at_most(text, value, limit, fmt, unit=""):
        """An aim "value <= limit": figure, limit and figure / limit."""
        if value is None:
            out.append((text, "not measured", None, ""))
            return
        share = value / limit
        how = "limit %s%s; %.2fx the limit" % (fmt % limit, unit, share)
        if share > 1 and unit != "x":
            how += ", %s%s over" % (fmt % (value - limit), unit)
        out.append((text, (fmt % value) + unit, share <= 1, how))

    way_sizes = sorted({r.links for r in results.values()
                        if r.operation in ("getway_near", "getway_far")})

    # The path search's aims, at every size measured, packed and spread alike.
    for links in way_sizes:
        for system in ("korvo", "korvo_spread"):
            far, bgl = find(results, "getway_far", system, links), \
                find(results, "getway_far", "bgl_csr", links)
            if far or bgl:
                at_most("GETWAY far at %d, %s: <= 0.5x BGL CSR build + BFS (Korvo / BGL)"
                        % (links, system), far.median() / bgl.median() if far and bgl else None,
                        0.5, "%.2f", "x")
    for links in way_sizes:
        limit = 4 if links <= 10000 else 2
        getnet = find(results, "getnet_unit", "korvo", links)
        for system in ("korvo", "korvo_spread"):
            near = find(results, "getway_near", system, links)
            at_most("GETWAY near at %d, %s: <= %dx one GETNET(u,,,,) (GETWAY / GETNET)"
                    % (links, system, limit),
                    near.median() / getnet.median() if near and getnet else None,
                    limit, "%.2f", "x")
    order = {op: k for k, op in enumerate(WAY_OPERATIONS)}
    for r in sorted((r for r in results.values()
                     if r.operation in WAY_OPERATIONS and r.system == "korvo"),
                    key=lambda r: (order[r.operation], r.links)):
        at_most("%s at %d: units spread over 32 bits <= %.2fx packed (spread / packed)"
                % (r.operation, r.links, SPREAD_LIMIT),
                ratio(r.operation, "korvo_spread", links=r.links), SPREAD_LIMIT, "%.2f", "x")
    for figure, links, small, big, r in growth:
        operation = figure.split(" / ")[0]
        if operation in WAY_OPERATIONS:
            at_most("growth of %s per link, %d to %d (at %s, %s ns/link)"
                    % (figure.split(",")[0], GROWTH_FROM, links, fmt_figure(small),
                       fmt_figure(big)), r, GROWTH_LIMIT, "%.2f", "x")
    if not growth:
        out.append(("growth of every GETWAY case per link, 10^6 to 10^7: <= %.1fx"
                    % GROWTH_LIMIT, "not measured", None, "LARGE=1 make bench measures 10^7"))
    if baseline is not None:
        # Times compare only between runs on the same machine in the same
        # state; the memory read rate of both runs shows whether they are.
        now_bw = find(results, "bandwidth", "memory_read", 0)
        before_bw = baseline.get(("bandwidth", "memory_read", 0))
        if now_bw and before_bw:
            speed = before_bw / now_bw.per_element(now_bw.median())
            if abs(speed - 1) > 0.10:
                out.append(("caution: this run reads memory %.2fx as fast as the baseline's run, "
                            "so the baseline comparisons below are not like with like" % speed,
                            "", None, "rerun the baseline on this machine (BASELINE=file)"))

        def than_before(op, system, links, what):
            now = find(results, op, system, links)
            before = baseline.get((op, system, links))
            at_most("%s at %d, %s: <= %.2fx the baseline's time (now / %s)"
                    % (what, links, system, BASELINE_LIMIT, baseline_name),
                    now.per_element(now.median()) / before if now and before else None,
                    BASELINE_LIMIT, "%.2f", "x")

        for op in WORST_SHAPES:
            for system in ("korvo", "korvo_spread"):
                than_before(op, system, SHAPE_SIZE, "worst shape " + op)
        for op, what in (("load", "load"), ("getnet_unit", "GETNET one unit"),
                         ("getmarker_value", "GETMARKER one value"),
                         ("getnet_all_query", "GETNET(,,,,)")):
            for links in sizes:
                than_before(op, "korvo", links, what)
    else:
        out.append(("worst shapes, load, GETNET and GETMARKER: <= %.2fx the baseline's time"
                    % BASELINE_LIMIT, "not measured", None, "no baseline given"))
    if growth:
        worst = max(growth, key=lambda row: row[4])
        within = sum(1 for row in growth if row[4] <= GROWTH_LIMIT)
        out.append(("growth: every Korvo figure per element at %d <= %.1fx its figure at %d"
                    % (worst[1], GROWTH_LIMIT, GROWTH_FROM),
                    "worst %.2fx" % worst[4], within == len(growth),
                    "%d of %d within; worst: %s" % (within, len(growth), worst[0])))
    else:
        out.append(("growth: every Korvo figure per element at 10^7 <= 1.5x at 10^6",
                    "not measured", None, "LARGE=1 make bench measures 10^7"))

    memory_limits = (
        ("korvo_win32", "link", 30, "in the 32-bit DLL"),
        ("korvo_win32", "marker", 28, "in the 32-bit DLL"),
        ("korvo", "link", 40, "on 64-bit Linux"),
    )
    # A probe that did not run leaves no rows: its aims are said to be
    # unmeasured rather than dropped (the 32-bit build can fail while the
    # rest of the run goes on).
    no_win32 = "no 32-bit rows: see run-bench's messages on the 32-bit build"
    for system, element, limit, where in memory_limits:
        found = False
        for sys_, links, figure, value in memory:
            if sys_ == system and figure.endswith("_bytes_per_" + element):
                found = True
                at_most("memory at %d %s: <= %d bytes per %s (%s)"
                        % (links, where, limit, element, figure), value, limit, "%.1f", " B")
        if not found:
            out.append(("memory %s: <= %d bytes per %s" % (where, limit, element),
                        "not measured", None,
                        no_win32 if system == "korvo_win32" else "the memory probe gave no rows"))
    peaks = [row for row in memory
             if row[2].startswith("getway_") and row[2].endswith("_peak_per_link")]
    for system, links, figure, value in peaks:
        case = figure[len("getway_"):-len("_peak_per_link")] or "far"
        at_most("GETWAY %s peak at %d, %s: <= %d bytes per link"
                % (case, links, system, PEAK_LIMIT),
                value, PEAK_LIMIT, "%.1f", " B")
    if not peaks:
        out.append(("GETWAY peak: <= %d bytes per link" % PEAK_LIMIT, "not measured",
                    None, "the memory probe gives no getway_*peak_per_link"))
    elif not any(row[0] == "korvo_win32" for row in peaks):
        out.append(("GETWAY peak in the 32-bit DLL: <= %d bytes per link" % PEAK_LIMIT,
                    "not measured", None, no_win32))

    # The aims of earlier rounds, still held.
    add("load at %d: >= 10x faster than SQLite text INSERTs" % n,
        ratio("load", "sqlite_text"), lambda v: v >= 10, "%.1fx")
    add("load at %d: faster than SQLite prepared INSERT" % n,
        ratio("load", "sqlite_prepared"), lambda v: v > 1, "%.2fx")
    add("GETNET one unit at %d: >= 15x faster than SQLite full scan" % n,
        ratio("getnet_unit", "sqlite_scan"), lambda v: v >= 15, "%.1fx")
    scan = ratio("getnet_unit", "korvo", "scan16")
    add("GETNET one unit at %d: within 2x of the 16-byte scan (Korvo / scan)" % n,
        scan, lambda v: v <= 2, "%.2fx")
    for op in ("getway_far", "getway_near"):
        for links, want in ((10000, 100), (100000, 1000)):
            if links in sizes:
                add("GETWAY %s at %d: >= %dx faster than the literal algorithm"
                    % (op.split("_")[1], links, want),
                    ratio(op, "literal", links=links), lambda v, w=want: v >= w, "%.0fx")
    return out


# The path search's aims in groups, for the summary: (aim, pattern of the
# texts of its rows).
AIM_GROUPS = [
    ("far <= 0.5x BGL CSR build + BFS, every size", r"^GETWAY far at .*BGL"),
    ("near <= 2x one GETNET (4x at 10^4), every size", r"^GETWAY near at .*GETNET"),
    ("spread <= 1.25x packed, every GETWAY case", r"units spread over 32 bits"),
    ("GETWAY time per link grows <= 1.5x, 10^6 to 10^7", r"^growth of getway_"),
    ("worst shapes <= 1.1x the baseline", r"^worst shape "),
    ("load, GETNET, GETMARKER <= 1.1x the baseline", r"^(load|GETNET|GETMARKER).*baseline"),
    ("GETWAY peak working data <= 14 B per link, every case", r"^GETWAY \S+ peak at "),
]


def aim_summary(aim_rows):
    """(aim, met, measured, worst row's text, its figure, its share of the
    limit) for each group of AIM_GROUPS."""
    out = []
    for name, pattern in AIM_GROUPS:
        rows = [row for row in aim_rows if re.search(pattern, row[0]) and row[2] is not None]
        met = sum(1 for row in rows if row[2])

        def share(row):
            found = re.search(r"([\d.]+)x the limit", row[3])
            return float(found.group(1)) if found else 0.0

        worst = max(rows, key=share) if rows else None
        out.append((name, met, len(rows), worst[0] if worst else "", worst[1] if worst else "",
                    share(worst) if worst else None))
    return out


def met_text(met, markdown=False):
    if met is None:
        return "-"
    if markdown:
        return "yes" if met else "**NO**"
    return "met" if met else "MISSED"


def write_tsv(rows, memory, aim_rows, path):
    with open(path, "w") as f:
        f.write("operation\tsystem\tlinks\tmetric\tmedian\tmin\tmax\ttime_per_op_ns\t"
                "peer_over_korvo\tdetail\n")
        for r, ratio in rows:
            if r.valid():
                f.write("%s\t%s\t%d\tns_per_element\t%.3f\t%.3f\t%.3f\t%.0f\t%s\t%s\n" % (
                    r.operation, r.system, r.links, r.per_element(r.median()),
                    r.per_element(min(r.times_ns)), r.per_element(max(r.times_ns)),
                    r.median(), "%.3f" % ratio if ratio else "", detail(r)))
            else:
                f.write("%s\t%s\t%d\tns_per_element\t\t\t\t\t\t%s\n" % (
                    r.operation, r.system, r.links, detail(r)))
        for system, links, figure, value in memory:
            f.write("memory\t%s\t%d\t%s\t%.1f\t\t\t\t\t\n" % (system, links, figure, value))
        # The aims: "aim", met/MISSED/-, 0, "aim", the figure, ..., the aim and its limit.
        for text, figure, met, how in aim_rows:
            f.write("aim\t%s\t0\taim\t%s\t\t\t\t\t%s%s\n" % (
                met_text(met), figure, text, "; " + how if how else ""))


def write_markdown(rows, memory, aim_rows, growth, path, command, summary=()):
    with open(path, "w") as f:
        f.write("Produced by `%s`; per element = the operation's time divided by the\n"
                "elements it covers (see the operation); peer/Korvo above 1 means Korvo\n"
                "is faster.\n\n%s\n\n" % (command, BGL_SETUP))
        f.write("| operation | links | system | ns/element (median) | min - max | time/op | "
                "peer/Korvo | detail |\n|---|---:|---|---:|---:|---:|---:|---|\n")
        for r, ratio in rows:
            if r.valid():
                f.write("| %s | %s | %s | %s | %s - %s | %s | %s | %s |\n" % (
                    r.operation, r.links or "-", system_name(r), fmt_ns(r.per_element(r.median())),
                    fmt_ns(r.per_element(min(r.times_ns))), fmt_ns(r.per_element(max(r.times_ns))),
                    fmt_time(r.median()), fmt_ratio(ratio), detail(r)))
            else:
                f.write("| %s | %d | %s | - | | | | %s |\n" % (
                    r.operation, r.links, system_name(r), detail(r)))
        if memory:
            f.write("\n| memory | links | figure | bytes |\n|---|---:|---|---:|\n")
            for system, links, figure, value in memory:
                f.write("| %s | %d | %s | %.1f |\n" % (system, links, figure, value))
        if growth:
            f.write("\n| growth, per element | links | at %d | at the larger size | ratio | "
                    "<= %.1fx |\n|---|---:|---:|---:|---:|---|\n" % (GROWTH_FROM, GROWTH_LIMIT))
            for figure, links, small, big, r in growth:
                f.write("| %s | %d | %s | %s | %.2fx | %s |\n" % (
                    figure, links, fmt_figure(small), fmt_figure(big), r,
                    met_text(r <= GROWTH_LIMIT, True)))
        if summary:
            f.write("\n| the path search's aim | met | of | worst case | figure | / limit |\n"
                    "|---|---:|---:|---|---:|---:|\n")
            for name, met, measured, worst, figure, share in summary:
                f.write("| %s | %d | %d | %s | %s | %s |\n" % (
                    name, met, measured, worst or "not measured", figure,
                    "%.2fx" % share if share is not None else ""))
        f.write("\n| aim | measured | met | limit, by how much |\n|---|---:|---|---|\n")
        for text, figure, met, how in aim_rows:
            f.write("| %s | %s | %s | %s |\n" % (text, figure, met_text(met, True), how))


PANELS = [
    ("load", "Load (per command or INSERT; BGL: build per link)",
     [("load", "korvo"), ("load", "sqlite_text"), ("load", "sqlite_prepared"),
      ("build", "bgl_csr"), ("build", "bgl_adjlist")]),
    ("getnet_unit", "GETNET one unit given (per link scanned)",
     [("getnet_unit", "korvo"), ("getnet_unit", "scan16"), ("getnet_unit", "sqlite_scan"),
      ("getnet_unit", "sqlite_index")]),
    ("getmarker_value", "GETMARKER one value given (per marker scanned)",
     [("getmarker_value", "korvo"), ("getmarker_value", "sqlite_scan")]),
    ("getway_near", "GETWAY near (per link of the graph)",
     [("getway_near", s) for s in ("korvo", "korvo_spread", "korvo_core", "bgl_csr",
                                   "bgl_csr_bfs", "bgl_adjlist", "sqlite_levels", "sqlite_cte",
                                   "literal")]),
    ("getway_far", "GETWAY far (per link of the graph)",
     [("getway_far", s) for s in ("korvo", "korvo_spread", "korvo_core", "bgl_csr",
                                  "bgl_csr_bfs", "bgl_adjlist", "sqlite_levels", "sqlite_cte",
                                  "literal")]),
    ("getway_mid", "GETWAY to units some levels away (per link of the graph)",
     [("getway_mid", s) for s in ("korvo", "korvo_spread", "bgl_csr", "literal")]),
    ("getnet_all", "GETNET(,,,,) whole answer (per line)",
     [("getnet_all_query", "korvo"), ("getnet_all_drain", "korvo")]),
]

STYLE = {
    "korvo": 'lc rgb "#d62728" lw 3 pt 7',
    "korvo_core": 'lc rgb "#ff9896" lw 2 pt 6 dt 2',
    "korvo_spread": 'lc rgb "#8c564b" lw 2 pt 7 dt 4',
    "sqlite_text": 'lc rgb "#1f77b4" lw 2 pt 5',
    "sqlite_prepared": 'lc rgb "#17becf" lw 2 pt 4',
    "sqlite_scan": 'lc rgb "#1f77b4" lw 2 pt 5',
    "sqlite_index": 'lc rgb "#17becf" lw 2 pt 4',
    "sqlite_levels": 'lc rgb "#1f77b4" lw 2 pt 5',
    "sqlite_cte": 'lc rgb "#17becf" lw 2 pt 4',
    "bgl_csr": 'lc rgb "#2ca02c" lw 2 pt 9',
    "bgl_csr_bfs": 'lc rgb "#2ca02c" lw 1 pt 10 dt 2',
    "bgl_adjlist": 'lc rgb "#98df8a" lw 2 pt 8',
    "literal": 'lc rgb "#9467bd" lw 2 pt 11',
    "scan16": 'lc rgb "#7f7f7f" lw 2 pt 13 dt 3',
}


def plot_title(op, system):
    if op == "build":
        return BUILD_NAMES[system]
    if op == "getnet_all_query":
        return "Korvo: search and lines"
    if op == "getnet_all_drain":
        return "Korvo: drain via RecvString"
    return SYSTEMS.get(system, system)


def write_plot(results, script_path, png_path, command):
    bandwidth = next((r for r in results.values() if r.operation == "bandwidth" and r.valid()),
                     None)
    sizes = sorted({r.links for r in results.values() if r.operation == "load"})
    lo, hi = (min(sizes) / 2, max(sizes) * 2) if sizes else (5e3, 2e6)
    g = []
    g.append('set terminal pngcairo size 1400,1700 font "DejaVu Sans,10"')
    g.append('set output "%s"' % png_path)
    g.append('set multiplot layout 3,2 title "Korvo and its peers: ns per element against the '
             'number of links (log-log; median, bars from min to max; %s)" font ",13"' % command)
    g.append("set logscale xy")
    g.append('set format x "10^{%L}"')
    g.append('set format y "10^{%L}"')
    g.append("set xrange [%g:%g]" % (lo, hi))
    g.append("unset xlabel")
    g.append('set ylabel "ns per element"')
    g.append("set grid xtics ytics mytics")
    g.append("set key below left vertical maxrows 5 Left reverse samplen 2 width -4 font \",9\"")
    g.append("set bars small")
    g.append("set lmargin 10")
    for _, title, series in PANELS:
        blocks = []
        for i, (op, system) in enumerate(series):
            points = sorted((r.links, r) for r in results.values()
                            if r.operation == op and r.system == system and r.valid()
                            and r.links)
            if not points:
                continue
            name = "$%s_%s_%d" % (op, system, i)
            data = "\n".join("%d %g %g %g" % (links, r.per_element(r.median()),
                                             r.per_element(min(r.times_ns)),
                                             r.per_element(max(r.times_ns)))
                             for links, r in points)
            g.append("%s << EOD\n%s\nEOD" % (name, data))
            style = STYLE.get(system, "lw 2")
            if op == "getnet_all_drain":
                style = 'lc rgb "#ff7f0e" lw 2 pt 5'
            blocks.append('%s using 1:2:3:4 with yerrorlines %s title "%s" noenhanced' % (
                name, style, plot_title(op, system)))
        if title.startswith("GETNET one unit") and bandwidth is not None:
            bound = bandwidth.per_element(bandwidth.median())
            blocks.append('%g with lines lc rgb "#000000" dt 2 lw 1 title '
                          '"memory read bound, 16 B/link" noenhanced' % bound)
        g.append('set title "%s" font ",11"' % title)
        if blocks:
            g.append("plot " + ", \\\n     ".join(blocks))
        else:
            g.append("set multiplot next")
    g.append("unset multiplot")
    with open(script_path, "w") as f:
        f.write("\n".join(g) + "\n")
    subprocess.run(["gnuplot", script_path], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", required=True)
    parser.add_argument("--core")
    parser.add_argument("--memory")
    parser.add_argument("--baseline")
    parser.add_argument("--baseline-name")
    parser.add_argument("--tsv", required=True)
    parser.add_argument("--markdown")
    parser.add_argument("--plot")
    parser.add_argument("--gnuplot-script")
    parser.add_argument("--command", default="make bench")
    args = parser.parse_args()

    results = {}
    context = read_benchmarks(args.bench, results)
    if args.core:
        read_benchmarks(args.core, results)
    memory = read_memory(args.memory) if args.memory else []
    rows = build_rows(results)
    sizes = sorted({r.links for r in results.values() if r.operation == "load"})

    out = sys.stdout
    out.write("Machine: %s, %s CPUs at %s MHz, load average %s\n" % (
        context.get("host_name", "?"), context.get("num_cpus", "?"),
        context.get("mhz_per_cpu", "?"),
        " ".join("%.2f" % x for x in context.get("load_avg", []))))
    out.write("peer/Korvo = peer's median time / Korvo's median time (above 1: Korvo faster)\n\n")
    print_table(rows, memory, out)
    out.write("\n" + BGL_SETUP + "\n")
    baseline = read_baseline(args.baseline) if args.baseline else None
    growth = growth_rows(results, memory, sizes)
    if growth:
        out.write("\ngrowth of Korvo's figures per element, %d to the larger size\n" % GROWTH_FROM)
        for figure, links, small, big, r in growth:
            out.write("  %-6s %-58s %9d %9s -> %-9s %.2fx\n" % (
                met_text(r <= GROWTH_LIMIT), figure, links, fmt_figure(small), fmt_figure(big), r))
    aim_rows = aims(results, memory, sizes, baseline,
                    args.baseline_name or args.baseline or "", growth) if sizes else []
    out.write("\naims (the path search's at every size; the others at %d links; "
              "the baseline: %s)\n" % (
                  max([x for x in sizes if x <= AIM_SIZE] or sizes or [0]),
                  args.baseline_name or args.baseline or "none given"))
    for text, figure, met, how in aim_rows:
        out.write("  %-6s %-88s %-12s %s\n" % (met_text(met), text, figure, how))
    out.write("\nthe path search's aims: met / measured; the worst case (figure / limit)\n")
    summary = aim_summary(aim_rows)
    for name, met, measured, worst, figure, share in summary:
        out.write("  %-6s %-55s %3d / %-3d %s\n" % (
            met_text(met == measured) if measured else "-", name, met, measured,
            "worst: %s, %s (%.2fx the limit)" % (worst, figure, share) if measured else
            "not measured"))
    counted = [row for row in aim_rows if row[1]]  # not the cautions
    out.write("  %d of %d aims met, %d missed, %d not measured\n" % (
        sum(1 for row in counted if row[2]), len(counted),
        sum(1 for row in counted if row[2] is False),
        sum(1 for row in counted if row[2] is None)))
    write_tsv(rows, memory, aim_rows, args.tsv)
    if args.markdown:
        write_markdown(rows, memory, aim_rows, growth, args.markdown, args.command, summary)
    if args.plot:
        write_plot(results, args.gnuplot_script or args.plot + ".gp", args.plot, args.command)
    failed = [r for r, _ in rows if r.error]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
