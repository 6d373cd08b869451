#!/usr/bin/env python3
"""Turns one benchmark run into the results: a table printed for people, the
same figures as TSV and as a Markdown table, and a log-log plot drawn by
gnuplot.

Inputs: the JSON of korvo_bench (and, optionally, of way_search_benchmark,
the core-level path search), and the TSV rows of korvo_memory_probe. Times
are taken from every repetition: median, min and max, per element (the
elements that the operation covers, reported by each case).

  report.py --bench korvo.json [--core way.json] [--memory memory.tsv]
            --tsv latest.tsv --markdown latest.md --plot latest.png
            [--gnuplot-script plot.gp] [--command "make bench"]
"""

import argparse
import json
import math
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
    ("getway_chain", "GETWAY(S,T) on a chain of 10^6 units, per link"),
    ("bandwidth", "Memory read, per 16 bytes (one link record)"),
]

SYSTEMS = {
    "korvo": "Korvo (module)",
    "korvo_core": "Korvo findWay (core, no command)",
    "sqlite_text": "SQLite, text INSERT",
    "sqlite_prepared": "SQLite, prepared INSERT",
    "sqlite_scan": "SQLite, full scan",
    "sqlite_index": "SQLite, indexed",
    "sqlite": "SQLite",
    "sqlite_levels": "SQLite, level loop from C",
    "sqlite_cte": "SQLite, recursive CTE",
    "bgl_csr": "BGL CSR (build + BFS)",
    "bgl_adjlist": "BGL adjacency_list (build + BFS)",
    "literal": "literal GETWAY algorithm",
    "scan16": "contiguous 16-byte scan",
    "memory_read": "memory read bandwidth",
}

# The build-only cases name the same graphs; in their own rows they are
# the build alone.
BUILD_NAMES = {"bgl_csr": "BGL CSR build", "bgl_adjlist": "BGL adjacency_list build"}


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
        out.write("\nmemory at %d links (bytes)\n" % memory[0][1])
        for system, links, figure, value in memory:
            out.write("  %-14s %-36s %8.1f\n" % (system, figure, value))


def find(results, op, system, links):
    r = results.get((op, system, links))
    return r if r is not None and r.valid() else None


def aims(results, memory, sizes):
    """(aim, figure, met) for each aim, at the largest size measured."""
    n = max(sizes)
    out = []

    def ratio(op, peer, korvo="korvo", links=n):
        a, b = find(results, op, peer, links), find(results, op, korvo, links)
        return a.median() / b.median() if a and b else None

    def add(text, value, met, fmt):
        out.append((text, fmt % value if value is not None else "not measured",
                    None if value is None else met(value)))

    add("load at %d: >= 10x faster than SQLite text INSERTs" % n,
        ratio("load", "sqlite_text"), lambda v: v >= 10, "%.1fx")
    add("load at %d: faster than SQLite prepared INSERT" % n,
        ratio("load", "sqlite_prepared"), lambda v: v > 1, "%.2fx")
    add("GETNET one unit at %d: >= 15x faster than SQLite full scan" % n,
        ratio("getnet_unit", "sqlite_scan"), lambda v: v >= 15, "%.1fx")
    scan = ratio("getnet_unit", "korvo", "scan16")
    add("GETNET one unit at %d: within 2x of the 16-byte scan (Korvo / scan)" % n,
        scan, lambda v: v <= 2, "%.2fx")
    add("GETWAY far at %d: no slower than BGL CSR build + BFS" % n,
        ratio("getway_far", "bgl_csr"), lambda v: v >= 1, "%.2fx")
    for op in ("getway_far", "getway_near"):
        for links, want in ((10000, 100), (100000, 1000)):
            if links in sizes:
                add("GETWAY %s at %d: >= %dx faster than the literal algorithm"
                    % (op.split("_")[1], links, want),
                    ratio(op, "literal", links=links), lambda v, w=want: v >= w, "%.0fx")
    for system, links, figure, value in memory:
        if system == "korvo" and figure.startswith("heap_bytes_per_link"):
            add("memory at %d: <= 64 bytes per link (%s)" % (links, figure), value,
                lambda v: v <= 64, "%.1f B")
    return out


def write_tsv(rows, memory, path):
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


def write_markdown(rows, memory, aim_rows, path, command):
    with open(path, "w") as f:
        f.write("Produced by `%s`; per element = the operation's time divided by the\n"
                "elements it covers (see the operation); peer/Korvo above 1 means Korvo\n"
                "is faster.\n\n" % command)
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
        f.write("\n| aim | measured | met |\n|---|---:|---|\n")
        for text, figure, met in aim_rows:
            f.write("| %s | %s | %s |\n" % (text, figure,
                                             "-" if met is None else ("yes" if met else "NO")))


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
     [("getway_near", s) for s in ("korvo", "korvo_core", "bgl_csr", "bgl_adjlist",
                                   "sqlite_levels", "sqlite_cte", "literal")]),
    ("getway_far", "GETWAY far (per link of the graph)",
     [("getway_far", s) for s in ("korvo", "korvo_core", "bgl_csr", "bgl_adjlist",
                                  "sqlite_levels", "sqlite_cte", "literal")]),
    ("getnet_all", "GETNET(,,,,) whole answer (per line)",
     [("getnet_all_query", "korvo"), ("getnet_all_drain", "korvo")]),
]

STYLE = {
    "korvo": 'lc rgb "#d62728" lw 3 pt 7',
    "korvo_core": 'lc rgb "#ff9896" lw 2 pt 6 dt 2',
    "sqlite_text": 'lc rgb "#1f77b4" lw 2 pt 5',
    "sqlite_prepared": 'lc rgb "#17becf" lw 2 pt 4',
    "sqlite_scan": 'lc rgb "#1f77b4" lw 2 pt 5',
    "sqlite_index": 'lc rgb "#17becf" lw 2 pt 4',
    "sqlite_levels": 'lc rgb "#1f77b4" lw 2 pt 5',
    "sqlite_cte": 'lc rgb "#17becf" lw 2 pt 4',
    "bgl_csr": 'lc rgb "#2ca02c" lw 2 pt 9',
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
    g.append("set key below left vertical maxrows 4 Left reverse samplen 2 width -4 font \",9\"")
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
    aim_rows = aims(results, memory, sizes) if sizes else []
    out.write("\naims\n")
    for text, figure, met in aim_rows:
        out.write("  %-4s %-72s %s\n" % ("-" if met is None else ("met" if met else "MISS"),
                                        text, figure))
    write_tsv(rows, memory, args.tsv)
    if args.markdown:
        write_markdown(rows, memory, aim_rows, args.markdown, args.command)
    if args.plot:
        write_plot(results, args.gnuplot_script or args.plot + ".gp", args.plot, args.command)
    failed = [r for r, _ in rows if r.error]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
