#!/usr/bin/env python3
"""The math benchmark's formula in numpy: RPM * 2 + SPEED / 3.6 over N single-precision values, with
results that are not finite made NaN, as the formula evaluator does. Prints "numpy_ms <milliseconds>", the
median CPU time of one evaluation (measured over batches of ten, as the clock is coarse for one)."""
import sys
import time

import numpy as np


def main() -> int:
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 360000
    i = np.arange(n, dtype=np.float64)
    rpm = (6000 + 3000 * np.sin(i / 700)).astype(np.float32)
    speed = (150 + 100 * np.sin(i / 1300)).astype(np.float32)
    two, kmh = np.float32(2), np.float32(3.6)

    def formula():
        v = rpm * two + speed / kmh
        v[~np.isfinite(v)] = np.nan
        return v

    for _ in range(20):
        formula()
    times = []
    deadline = time.process_time() + 1.0
    while time.process_time() < deadline or len(times) < 20:
        start = time.process_time_ns()
        for _ in range(10):
            formula()
        times.append((time.process_time_ns() - start) / 10 / 1e9)
    times.sort()
    print("numpy_ms %.6f" % (times[len(times) // 2] * 1000.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
