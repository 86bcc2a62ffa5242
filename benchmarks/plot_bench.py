#!/usr/bin/env python3
"""GiB/s against N for every library of a spekt_bench CSV, one panel per precision.

    python3 benchmarks/plot_bench.py bench.csv bench.png [title]
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

STYLE = {"Spekt": "o-", "clFFT": "s--", "FFTW": "^:"}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rows = [r for r in csv.DictReader(open(sys.argv[1])) if r["ok"] == "1"]
    precisions = [p for p in ("single", "double") if any(r["precision"] == p for r in rows)]
    fig, axes = plt.subplots(1, len(precisions), figsize=(4.2 * len(precisions), 3.4), squeeze=False)
    for ax, precision in zip(axes[0], precisions):
        for library in ("Spekt", "clFFT", "FFTW"):
            points = sorted((int(r["n"]), float(r["gib_per_s"])) for r in rows
                            if r["precision"] == precision and r["library"] == library)
            if points:
                ax.plot(*zip(*points), STYLE[library], label=library, markersize=4)
        ax.set_xscale("log", base=2)
        ax.set_xlabel("N")
        ax.set_ylabel("GiB/s (4 x buffer per pair)")
        ax.set_title(precision)
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=8)
    if len(sys.argv) > 3:
        fig.suptitle(sys.argv[3], fontsize=9)
    fig.tight_layout()
    fig.savefig(sys.argv[2], dpi=90)


if __name__ == "__main__":
    main()
