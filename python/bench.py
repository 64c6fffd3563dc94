"""Speed of bwtoolbox's Python functions against the NumPy idioms users would
write instead, and against the bare extension call (the core plus pybind11's
call and the output allocation, without the Python layer's conversions).

Run with `make bench` or `scripts/python.sh bench`. Prints the tables; each
time is the best of interleaved runs, each ratio is taken within this run.
Then workers=-1 against workers=1 on large calls, and a stack of images
through img_to_blocks -> seq_spectrum on a local Dask cluster of two worker
processes against a plain loop (where dask.distributed is installed).
BENCH_QUICK=1: small arrays and few repeats, to check that it runs.
"""
import os
import platform
import sys
import threading
import time
import timeit

import numpy as np

import bwtoolbox as bw
from bwtoolbox import _core

QUICK = os.environ.get("BENCH_QUICK", "") not in ("", "0")


def best_times(fns, min_seconds=0.3):
    """The best time per call of each function, their runs interleaved so
    that load from other processes weighs on all of them alike."""
    numbers = []
    for fn in fns:
        number = 1
        while timeit.timeit(fn, number=number) < (0.001 if QUICK else 0.01):
            number *= 4
        numbers.append(number)
    best = [float("inf")] * len(fns)
    spent, rounds = 0.0, 0
    least, most = (2, 2) if QUICK else (5, 40)
    while rounds < least or (spent < min_seconds * len(fns) and rounds < most):
        for i, fn in enumerate(fns):
            t = timeit.timeit(fn, number=numbers[i])
            spent += t
            best[i] = min(best[i], t / numbers[i])
        rounds += 1
    return best


# Block copies: view_as_blocks-style reshape/transpose, for grids that divide.
def numpy_img_to_blocks(Y, n1, n2):
    N1, N2 = Y.shape
    R, C = N1 // n1, N2 // n2
    Z = Y.T.reshape(C, n2, R, n1).transpose(0, 2, 1, 3)
    return np.ascontiguousarray(Z).reshape(C * R, n2 * n1).T


def numpy_blocks_to_img(X, n1, n2, N1, N2):
    R, C = N1 // n1, N2 // n2
    Z = X.T.reshape(C, R, n2, n1).transpose(0, 2, 1, 3)
    return np.ascontiguousarray(Z).reshape(N2, N1).T


# Radix-2 fast Walsh-Hadamard transform, vectorised over columns; natural
# order, then permuted to sequency order.
def numpy_seq_spectrum(A):
    M, N = A.shape
    L = 1 << (M - 1).bit_length() if M > 1 else 1
    x = np.zeros((L, N))
    x[:M] = A
    h = 1
    while h < L:
        x = x.reshape(L // (2 * h), 2, h, N)
        a, b = x[:, 0], x[:, 1]
        x = np.stack((a + b, a - b), axis=1).reshape(L, N)
        h *= 2
    k = L.bit_length() - 1
    r = np.arange(L)
    g = r ^ (r >> 1)
    rev = np.zeros(L, dtype=np.int64)
    for bit in range(k):
        rev |= ((g >> bit) & 1) << (k - 1 - bit)
    return x[rev] / L


# The energy map by FFT: cyclic convolution of the pattern's counts with |f|^2.
def two_call_block_spectrum(X):
    """block_walsh_spectrum(X, (8, 8)) as two walsh_spectrum calls."""
    n = X.shape[1]
    S = bw.walsh_spectrum(X.reshape(8, 8 * n, order="F")).reshape(8, 8, n, order="F")
    T = bw.walsh_spectrum(S.transpose(1, 0, 2), axis=0)
    return T.transpose(1, 0, 2).reshape(64, n, order="F")


def numpy_cyclic_energy(f, pos):
    m, n = f.shape
    P = np.zeros((m, n))
    np.add.at(P, (pos[:, 0], pos[:, 1]), 1.0)
    E = f.real ** 2 + f.imag ** 2
    return np.real(np.fft.ifft2(np.fft.fft2(P) * np.fft.fft2(E)))


def processor():
    info = {}
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                info.setdefault(key.strip(), value.strip())
    except OSError:
        pass
    name = info.get("model name") or platform.processor() or "unknown processor"
    family = f", family {info['cpu family']}" if "cpu family" in info else ""
    avx512 = ", AVX-512" if "avx512f" in info.get("flags", "").split() else ""
    return name + family + avx512


def main():
    rng = np.random.default_rng(1)
    rows = []

    def row(name, size, ours, idiom, core):
        times = best_times([ours, core] + ([idiom] if idiom else []))
        t_ours, t_core, t_idiom = times[0], times[1], times[2] if idiom else None
        rows.append((name, size, t_ours, t_idiom, t_core))

    for N in (16, 256) if QUICK else (16, 2048):
        Y = np.asfortranarray(rng.standard_normal((N, N)))
        X = bw.img_to_blocks(Y, (8, 8))
        assert np.array_equal(numpy_img_to_blocks(Y, 8, 8), X)
        assert np.array_equal(numpy_blocks_to_img(X, 8, 8, N, N), Y)
        row("img_to_blocks 8x8", f"{N}x{N}", lambda: bw.img_to_blocks(Y, (8, 8)),
            lambda: numpy_img_to_blocks(Y, 8, 8),
            lambda: _core.img_to_blocks(Y, 8, 8, N, N, 1, 1))
        row("blocks_to_img 8x8", f"{N}x{N}", lambda: bw.blocks_to_img(X, (8, 8), (N, N)),
            lambda: numpy_blocks_to_img(X, 8, 8, N, N),
            lambda: _core.blocks_to_img(X, 8, 8, N, N, 1, 1))
    for M, N in ((8, 1), (64, 256), (1024, 16)) if QUICK else ((8, 1), (64, 4096), (4096, 256)):
        A = np.asfortranarray(rng.standard_normal((M, N)))
        assert np.allclose(numpy_seq_spectrum(A), bw.seq_spectrum(A), atol=1e-12)
        row("seq_spectrum", f"{M}x{N}", lambda: bw.seq_spectrum(A),
            lambda: numpy_seq_spectrum(A), lambda: _core.seq_spectrum(A, M, N, 0))
    # The per-block 2-D spectrum against two 1-D calls with the transposes
    # a user writes (columns of every block, then their rows).
    N = 256 if QUICK else 2048
    X = bw.img_to_blocks(np.asfortranarray(rng.standard_normal((N, N))), (8, 8))
    assert np.array_equal(two_call_block_spectrum(X), bw.block_walsh_spectrum(X, (8, 8)))
    row("block_walsh_spectrum 8x8", f"{N}x{N} image", lambda: bw.block_walsh_spectrum(X, (8, 8)),
        lambda: two_call_block_spectrum(X), lambda: _core.block_walsh_spectrum(X, 8, 8, 0))
    energies = (((4, 4), 2), ((64, 64), 64)) if QUICK else (((4, 4), 2), ((256, 256), 64),
                                                             ((256, 256), 4096))
    for (m, n), k in energies:
        f = rng.standard_normal((m, n)) + 1j * rng.standard_normal((m, n))
        pos = np.stack([rng.integers(0, m, k), rng.integers(0, n, k)], axis=1)
        assert np.allclose(numpy_cyclic_energy(f, pos), bw.cyclic_energy(f, pos))
        re, im = np.asfortranarray(f.real), np.asfortranarray(f.imag)
        lin = (pos[:, 0] + m * pos[:, 1] + 1).astype(np.int64)
        row("cyclic_energy", f"{m}x{n}, {k} pos", lambda: bw.cyclic_energy(f, pos),
            lambda: numpy_cyclic_energy(f, pos),
            lambda: _core.cyclic_energy(lin, re.ravel(order="F"), im.ravel(order="F"), m, n))
        row("cyclic_energy (re, imag=)", f"{m}x{n}, {k} pos",
            lambda: bw.cyclic_energy(re, pos, imag=im), None,
            lambda: _core.cyclic_energy(lin, re.ravel(order="F"), im.ravel(order="F"), m, n))

    print(f"Processor: {processor()}; Python {sys.version.split()[0]}, NumPy {np.__version__}; "
          f"OPENBLAS_CORETYPE={os.environ.get('OPENBLAS_CORETYPE', '(unset)')}")
    print()
    print("| call | size | bwtoolbox | NumPy idiom | NumPy / bwtoolbox | bare extension call "
          "| Python layer |")
    print("|---|---|---|---|---|---|---|")
    for name, size, t_ours, t_idiom, t_core in rows:
        idiom = f"{t_idiom * 1e6:.1f} µs" if t_idiom else "–"
        ratio = f"{t_idiom / t_ours:.2g}×" if t_idiom else "–"
        layer = f"+{(t_ours - t_core) * 1e6:.1f} µs ({t_ours / t_core:.2f}×)"
        print(f"| {name} | {size} | {t_ours * 1e6:.1f} µs | {idiom} | {ratio} "
              f"| {t_core * 1e6:.1f} µs | {layer} |")
    layout_table(rng)
    thread_scaling(rng)
    workers_table(rng)
    spectrum_layouts(rng)
    cluster_stack(rng)


def layout_table(rng):
    """The block copies and the energies on C- and Fortran-ordered input of the
    same data, beside np.copy and A * 2 of that data: NumPy's own cost of one
    pass over it. Best of interleaved runs, one thread."""
    size = 256 if QUICK else 2048
    Yf = np.asfortranarray(rng.standard_normal((size, size)))
    Yc = np.ascontiguousarray(Yf)
    Uf = np.asfortranarray(rng.integers(0, 256, (size, size), dtype=np.uint8))
    Uc = np.ascontiguousarray(Uf)
    X = bw.img_to_blocks(Yf, (8, 8))
    m, k = (64, 64) if QUICK else (256, 64)
    ff = np.asfortranarray(rng.standard_normal((m, m)) + 1j * rng.standard_normal((m, m)))
    fc = np.ascontiguousarray(ff)
    pos = np.stack([rng.integers(0, m, k), rng.integers(0, m, k)], axis=1)
    re_c, im_c = np.ascontiguousarray(fc.real), np.ascontiguousarray(fc.imag)
    re_f, im_f = np.asfortranarray(ff.real), np.asfortranarray(ff.imag)
    calls = [
        ("img_to_blocks 8x8", f"{size}x{size} float64",
         lambda: bw.img_to_blocks(Yc, (8, 8)), lambda: bw.img_to_blocks(Yf, (8, 8)), Yf),
        ("img_to_blocks 8x8", f"{size}x{size} uint8",
         lambda: bw.img_to_blocks(Uc, (8, 8)), lambda: bw.img_to_blocks(Uf, (8, 8)), Uf),
        ("blocks_to_img 8x8 (C: order=\"C\")", f"{size}x{size} float64",
         lambda: bw.blocks_to_img(X, (8, 8), (size, size), order="C"),
         lambda: bw.blocks_to_img(X, (8, 8), (size, size)), X),
        ("cyclic_energy", f"{m}x{m} complex, {k} pos",
         lambda: bw.cyclic_energy(fc, pos), lambda: bw.cyclic_energy(ff, pos), ff),
        ("cyclic_energy (re, imag=)", f"{m}x{m}, {k} pos",
         lambda: bw.cyclic_energy(re_c, pos, imag=im_c),
         lambda: bw.cyclic_energy(re_f, pos, imag=im_f), re_f),
    ]
    print("\nC- against Fortran-ordered input of the same data (one thread), beside "
          "np.copy and A * 2 of it")
    print()
    print("| call | size | C order | Fortran order | C / Fortran | np.copy | A * 2 |")
    print("|---|---|---|---|---|---|---|")
    for name, size_text, c_call, f_call, data in calls:
        c, f = c_call(), f_call()
        assert c.dtype == f.dtype and np.array_equal(c, f)
        t_c, t_f, t_copy, t_twice = best_times(
            [c_call, f_call, lambda: np.copy(data), lambda: data * 2], 0.1 if QUICK else 0.5)
        print(f"| {name} | {size_text} | {t_c * 1e3:.2f} ms | {t_f * 1e3:.2f} ms "
              f"| {t_c / t_f:.2f}× | {t_copy * 1e3:.2f} ms | {t_twice * 1e3:.2f} ms |")


def workers_table(rng):
    """workers=-1 against workers=1, large calls (bit-identical results)."""
    size = 256 if QUICK else 4096
    Y = np.asfortranarray(rng.standard_normal((size, size)))
    X = bw.img_to_blocks(Y, (8, 8))
    A = np.asfortranarray(rng.standard_normal((256, 64) if QUICK else (1024, 2048)))
    m, k = (64, 64) if QUICK else (256, 4096)
    f = rng.standard_normal((m, m)) + 1j * rng.standard_normal((m, m))
    pos = np.stack([rng.integers(0, m, k), rng.integers(0, m, k)], axis=1)
    calls = [
        ("seq_spectrum", "x".join(map(str, A.shape)), lambda w: bw.seq_spectrum(A, workers=w)),
        ("walsh_spectrum hadamard", "x".join(map(str, A.shape)),
         lambda w: bw.walsh_spectrum(A, ordering="hadamard", workers=w)),
        ("img_to_blocks 8x8", f"{size}x{size}", lambda w: bw.img_to_blocks(Y, (8, 8), workers=w)),
        ("blocks_to_img 8x8", f"{size}x{size}",
         lambda w: bw.blocks_to_img(X, (8, 8), (size, size), workers=w)),
        ("cyclic_energy", f"{m}x{m}, {k} pos", lambda w: bw.cyclic_energy(f, pos, workers=w)),
    ]
    print(f"\nworkers=-1 ({os.cpu_count()} processors visible) against workers=1, best of "
          "interleaved runs; the results are the same bits")
    print()
    print("| call | size | workers=1 | workers=-1 | speed-up |")
    print("|---|---|---|---|---|")
    for name, size_text, call in calls:
        assert call(1).tobytes() == call(-1).tobytes()
        one, every = best_times([lambda: call(1), lambda: call(-1)], 0.1 if QUICK else 1.0)
        print(f"| {name} | {size_text} | {one * 1e3:.2f} ms | {every * 1e3:.2f} ms "
              f"| {one / every:.2f}× |")


def spectrum_layouts(rng):
    """The spectra on C- and Fortran-ordered copies of the same data, with
    A * 2 of that data for scale: along an axis whose entries are not
    adjacent the core reads the array in place (the same bits)."""
    M, N = (256, 64) if QUICK else (1024, 2048)
    C = rng.standard_normal((M, N))
    F = np.asfortranarray(C)
    C3 = rng.standard_normal((8, M, N // 8))
    F3 = np.asfortranarray(C3)
    calls = [
        ("seq_spectrum(A)", f"{M}x{N}", C, F, lambda a: bw.seq_spectrum(a)),
        ("seq_spectrum(A), workers=-1", f"{M}x{N}", C, F, lambda a: bw.seq_spectrum(a, workers=-1)),
        ('walsh_spectrum(A, ordering="hadamard")', f"{M}x{N}", C, F,
         lambda a: bw.walsh_spectrum(a, ordering="hadamard")),
        ("seq_spectrum(A, axis=1)", f"8x{M}x{N // 8}", C3, F3, lambda a: bw.seq_spectrum(a, axis=1)),
    ]
    print("\nThe spectra on C- and Fortran-ordered input of the same data, best of "
          "interleaved runs")
    print()
    print("| call | A | C order | Fortran order | C / Fortran | A * 2 |")
    print("|---|---|---|---|---|---|")
    for name, size, c, f, call in calls:
        assert np.array_equal(call(c).view(np.uint64), call(f).view(np.uint64))
        t_c, t_f, t_2 = best_times([lambda: call(c), lambda: call(f), lambda: c * 2])
        print(f"| {name} | {size} | {t_c * 1e3:.2f} ms | {t_f * 1e3:.2f} ms | {t_c / t_f:.2f} "
              f"| {t_2 * 1e3:.2f} ms |")


def cluster_stack(rng):
    """A stack of images through img_to_blocks -> seq_spectrum of every block,
    on a local cluster of two single-threaded worker processes against a plain
    loop over the same in-memory stack. The stack is sent to the workers
    first and the spectra stay there: what is timed is the computation and
    the scheduling."""
    try:
        import dask.array as da
        import distributed
        import bwtoolbox.dask as bwd
    except ImportError as e:
        print(f"\nSKIPPED the local cluster benchmark because {e}")
        return
    k, size = (4, 256) if QUICK else (16, 1024)
    stack = rng.standard_normal((k, size, size))

    def loop():
        return [bw.seq_spectrum(bw.img_to_blocks(y, (8, 8))) for y in stack]

    here = os.path.dirname(os.path.dirname(os.path.abspath(bw.__file__)))
    os.environ["PYTHONPATH"] = os.pathsep.join(
        p for p in (here, os.environ.get("PYTHONPATH")) if p)
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                                  host="127.0.0.1", dashboard_address=None,
                                  worker_dashboard_address=None, timeout=120) as cluster, \
            distributed.Client(cluster, timeout=120) as client:
        images = client.persist(da.from_array(stack, chunks=(1, size, size)))
        distributed.wait(images)
        spectra = bwd.seq_spectrum(bwd.img_to_blocks(images, (8, 8)), axis=1)

        def on_cluster():
            done = client.persist(spectra)
            distributed.wait(done)
            return done

        got = on_cluster().compute()
        assert all(g.tobytes() == e.tobytes() for g, e in zip(got, loop()))
        t_loop, t_cluster = [], []
        for _ in range(2 if QUICK else 5):
            t0 = time.perf_counter()
            loop()
            t_loop.append(time.perf_counter() - t0)
            t0 = time.perf_counter()
            on_cluster()
            t_cluster.append(time.perf_counter() - t0)
    one, two = min(t_loop), min(t_cluster)
    print(f"\n{k} images of {size}x{size} through img_to_blocks -> seq_spectrum: a plain loop "
          f"{one * 1e3:.0f} ms, a LocalCluster of 2 worker processes {two * 1e3:.0f} ms "
          f"({one / two:.2f}× faster; {os.cpu_count()} processors visible; same bits)")


def thread_scaling(rng, calls=40):
    """Throughput of two threads against one on large seq_spectrum calls: the
    cores run without the GIL, so up to 2x on two free cores."""
    A = np.asfortranarray(rng.standard_normal((256, 64) if QUICK else (4096, 256)))

    def work(n):
        for _ in range(n):
            bw.seq_spectrum(A)

    def run(threads):
        ts = [threading.Thread(target=work, args=(calls // threads,)) for _ in range(threads)]
        t0 = time.perf_counter()
        for t in ts:
            t.start()
        for t in ts:
            t.join()
        return time.perf_counter() - t0

    one = min(run(1) for _ in range(3))
    two = min(run(2) for _ in range(3))
    print(f"\nseq_spectrum {A.shape[0]}x{A.shape[1]}, {calls} calls: two threads give {one / two:.2f}x the "
          f"throughput of one ({os.cpu_count()} processors visible)")


if __name__ == "__main__":
    main()
