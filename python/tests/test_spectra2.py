"""The inverse, the Walsh matrix and the 2-D spectra against the compositions
they are defined as, bit for bit, in the three orderings, and their errors."""
import numpy as np
import pytest

import bwtoolbox as bw
from bwtoolbox import _core

rng = np.random.default_rng(31)
ORDERINGS = ["sequency", "hadamard", "dyadic"]


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and np.array_equal(
        a.view(np.uint64), b.view(np.uint64))


@pytest.mark.parametrize("ordering", ORDERINGS)
def test_inverse_and_norms(ordering):
    for k in (2, 3, 5):
        L = 2**k
        x = rng.integers(-(2**53) // L**2, 2**53 // L**2, (L - 1, 3)).astype(float)
        want = np.vstack([x, np.zeros((1, 3))])
        W = bw.walsh_spectrum(x, None, ordering)
        assert same_bits(bw.iwalsh_spectrum(W, None, ordering), want)
        assert same_bits(bw.iwalsh_spectrum(W, None, ordering), L * bw.walsh_spectrum(W, None, ordering))
        assert same_bits(bw.walsh_spectrum(x, None, ordering, norm="forward"), W)
        back = bw.walsh_spectrum(x, None, ordering, norm="backward")
        assert same_bits(back, L * W)
        assert same_bits(bw.iwalsh_spectrum(back, None, ordering, norm="backward"), want)
        ortho = bw.walsh_spectrum(x, None, ordering, norm="ortho")
        assert same_bits(ortho, W * np.sqrt(L))
        again = bw.iwalsh_spectrum(ortho, None, ordering, norm="ortho")
        if k % 2 == 0:
            assert same_bits(again, want)
        np.testing.assert_allclose(again, want, rtol=1e-15, atol=1e-15 * np.abs(x).max())
    # Along another axis, complex, padded.
    z = rng.standard_normal((3, 5)) + 1j * rng.standard_normal((3, 5))
    got = bw.iwalsh_spectrum(z, 16, ordering, axis=1, norm="backward")
    assert same_bits(got.real, bw.walsh_spectrum(z.real, 16, ordering, axis=1))
    assert same_bits(got.imag, bw.walsh_spectrum(z.imag, 16, ordering, axis=1))
    with pytest.raises(bw.ToolboxValueError, match="norm must be") as e:
        bw.iwalsh_spectrum(z, norm="unitary")
    assert e.value.identifier == "iwalshSpectrum:badNorm"
    with pytest.raises(bw.ToolboxValueError) as e:
        bw.walsh_spectrum(z, norm=["ortho"])
    assert e.value.identifier == "walshSpectrum:badNorm"


def test_walsh_matrix():
    assert bw.walsh_matrix(1).tolist() == [[1.0]]
    for n in (2, 8, 64):
        S = bw.walsh_matrix(n)
        assert (np.abs(np.diff(S, axis=1)).sum(axis=1) / 2 == np.arange(n)).all()
        sylvester = np.ones((1, 1))
        while len(sylvester) < n:
            sylvester = np.block([[sylvester, sylvester], [sylvester, -sylvester]])
        assert (bw.walsh_matrix(n, "hadamard") == sylvester).all()
        for ordering in ORDERINGS:
            x = rng.integers(-(2**40), 2**40, (n, 3)).astype(float)
            H = bw.walsh_matrix(n, ordering)
            assert same_bits(H @ x, n * bw.walsh_spectrum(x, n, ordering))
    assert bw.walsh_matrix(4, "dyadic", dtype=np.int8).dtype == np.int8
    for bad, identifier in [(6, "badLength"), (2**16, "badLength"), (0, "badLength"),
                            (4.0, "badLength")]:
        with pytest.raises(bw.ToolboxValueError) as e:
            bw.walsh_matrix(bad)
        assert e.value.identifier == "walshMatrix:" + identifier
    with pytest.raises(bw.ToolboxTypeError) as e:
        bw.walsh_matrix(4, dtype=np.uint8)
    assert e.value.identifier == "walshMatrix:badDtype"


@pytest.mark.parametrize("ordering", ORDERINGS)
def test_spectrum2(ordering):
    for shape, axes in [((5, 3), (0, 1)), ((8, 8), (1, 0)), ((1, 7), (0, 1)), ((3, 4, 6), (2, 0))]:
        a = rng.standard_normal(shape)
        want = bw.walsh_spectrum(bw.walsh_spectrum(a, None, ordering, axes[0]), None, ordering, axes[1])
        assert same_bits(bw.walsh_spectrum2(a, ordering, axes), want)
    for axes in [(0, 0), (0, 2), (1,), (0, -2)]:
        with pytest.raises(bw.ToolboxValueError) as e:
            bw.walsh_spectrum2(np.ones((2, 2)), axes=axes)
        assert e.value.identifier == "walshSpectrum2:badAxes"


@pytest.mark.parametrize("ordering", ORDERINGS)
def test_block_spectrum(ordering):
    for (n1, n2), count in [((8, 8), 300), ((3, 5), 7), ((1, 4), 3), ((6, 1), 2), ((5, 12), 40)]:
        X = rng.standard_normal((n1 * n2, count)) * 10.0 ** rng.integers(-4, 5, (1, count))
        W = bw.block_walsh_spectrum(X, (n1, n2), ordering)
        L1, L2 = 1 << (n1 - 1).bit_length(), 1 << (n2 - 1).bit_length()
        assert W.shape == (L1 * L2, count)
        for k in (0, count - 1):
            S = bw.walsh_spectrum2(X[:, k].reshape((n1, n2), order="F"), ordering)
            assert same_bits(W[:, k], S.reshape(-1, order="F")), (n1, n2, k)
    # Threads, integer and complex input, and a C-ordered block matrix.
    previous = _core.min_thread_work(1)
    try:
        assert same_bits(bw.block_walsh_spectrum(X, (5, 12), ordering, workers=2), W)
    finally:
        _core.min_thread_work(previous)
    U = rng.integers(0, 256, (64, 9)).astype(np.uint8)
    assert same_bits(bw.block_walsh_spectrum(U, (8, 8), ordering),
                     bw.block_walsh_spectrum(np.ascontiguousarray(U, dtype=float), (8, 8), ordering))
    Z = bw.block_walsh_spectrum(X + 2j * X, (5, 12), ordering)
    assert same_bits(Z.real, W) and same_bits(Z.imag, 2 * W)


@pytest.mark.parametrize("call, kind, identifier", [
    (lambda: bw.block_walsh_spectrum(np.ones((6, 2)), (2, 2)), ValueError, "badRowCount"),
    (lambda: bw.block_walsh_spectrum(np.ones((4, 2)), (0, 4)), ValueError, "badBlockSize"),
    (lambda: bw.block_walsh_spectrum(np.ones(4), (2, 2)), ValueError, "badShape"),
    (lambda: bw.block_walsh_spectrum(np.ones((4, 1)), (2**16, 2**15 + 1)), ValueError, "tooLarge"),
    (lambda: bw.block_walsh_spectrum(np.ones((4, 1)), (2, 2), "gray"), ValueError, "badOrdering"),
    (lambda: bw.block_walsh_spectrum(np.ones((4, 1)), (2.5, 2)), TypeError, "badParameter"),
    (lambda: bw.block_walsh_spectrum(np.array([["a"]]), (1, 1)), TypeError, "badInput"),
])
def test_block_spectrum_refused(call, kind, identifier):
    with pytest.raises(kind) as e:
        call()
    assert e.value.identifier == "blockWalshSpectrum:" + identifier


def test_block_spectrum_without_blocks():
    assert bw.block_walsh_spectrum(np.zeros((0, 0)), (3, 5)).shape == (32, 0)
