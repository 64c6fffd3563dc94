function W = walshSpectrum2 (A, ordering)
%WALSHSPECTRUM2  2-D Walsh-Hadamard spectrum of a matrix, as fft2 is to fft.
%   W = walshSpectrum2(A) is the 2-D sequency spectrum of the M-by-N matrix
%   A: the spectrum of every column, padded to L1 rows, then the spectrum of
%   every row of that, padded to L2 entries, L1 and L2 the smallest powers
%   of two not less than M and N (1 for 0 or 1). W is L1-by-L2; W(r+1, s+1)
%   belongs to row sequency r and column sequency s, W(1, 1) is the mean of
%   the padded A, and each 1-D transform is divided by its length, as in
%   walshSpectrum:
%
%       W == walshOrdered (walshOrdered (A, c).', c).'
%
%   entry for entry and bit for bit (that is the definition), c = 0, 1, 2
%   the code of the ordering; for M, N > 1 this is also
%   walshSpectrum (walshSpectrum (A, [], ordering).', [], ordering).'. A row
%   vector is a 1-by-N matrix here: its column transforms change nothing and
%   W is its 1-D spectrum as a row.
%   W = walshSpectrum2(A, ordering) orders the rows and the columns of W by
%   'sequency' (the default), 'hadamard' or 'dyadic', as walshSpectrum.
%
%   The inverse is the same transform times L1*L2, cropped to the size of A:
%   L1*L2 * walshSpectrum2(W, ordering), exact for integer data of moderate
%   size (see iwalshSpectrum). Complex data are transformed in their real
%   and imaginary parts; other numeric and logical classes are converted to
%   double. For the spectra of the blocks of an image use blockWalshSpectrum,
%   which takes the blocks of imgToBlocks in one pass.
%
%   Errors
%     'walshSpectrum2:usage'        no input, or more than two
%     'walshSpectrum2:badOrdering'  ordering is not one of the names
%     'walshSpectrum2:badInput'     A has more than two dimensions
%   and the errors of walshOrdered.
%
%   Example
%     A = [1 2; 3 4];
%     walshSpectrum2 (A)          % [2.5 -0.5; -1 0]
%     walshSpectrum2 (ones (3, 5), 'hadamard')
%
%   See also walshSpectrum, blockWalshSpectrum, iwalshSpectrum, walshMatrix.

if nargin < 1 || nargin > 2
  error ('walshSpectrum2:usage', 'Usage: W = walshSpectrum2 (A, ordering)');
end
if nargin < 2 || isempty (ordering)
  ordering = 'sequency';
end
code = [];
if ischar (ordering)
  code = find (strcmpi (ordering, {'sequency', 'hadamard', 'dyadic'})) - 1;
end
if isempty (code)
  error ('walshSpectrum2:badOrdering', ...
         'walshSpectrum2: ordering must be ''sequency'', ''hadamard'' or ''dyadic''');
end
if ndims (A) > 2
  error ('walshSpectrum2:badInput', 'walshSpectrum2: A must be a matrix, not %d-D', ndims (A));
end
if issparse (A)
  A = full (A);
end
if isreal (A)
  W = walshOrdered (walshOrdered (A, code).', code).';
else
  W = complex (walshOrdered (walshOrdered (real (A), code).', code).', ...
               walshOrdered (walshOrdered (imag (A), code).', code).');
end
end

% The definition, bit for bit, on a few shapes in the three orderings; a
% row, a column, empty and complex input.
%!test
%! assert (walshSpectrum2 ([1 2; 3 4]), [2.5 -0.5; -1 0]);
%! for sz = [8 8; 5 3; 2 7; 33 20]'
%!   A = randn (sz');
%!   for ordering = {"sequency", "hadamard", "dyadic"}
%!     want = walshSpectrum (walshSpectrum (A, [], ordering{1}).', [], ordering{1}).';
%!     assert (isequal (walshSpectrum2 (A, ordering{1}), want), "%d by %d, %s", sz, ordering{1});
%!   endfor
%! endfor
%! assert (isequal (walshSpectrum2 (1:3, "dyadic"), walshSpectrum (1:3, [], "dyadic")));
%! assert (isequal (walshSpectrum2 ((1:3)', "dyadic"), walshSpectrum ((1:3)', [], "dyadic")));
%! assert (walshSpectrum2 (zeros (0, 3)), zeros (1, 4));
%! Z = complex (A, 2 * A);
%! assert (isequal (walshSpectrum2 (Z, "hadamard"), complex (1, 2) * walshSpectrum2 (A, "hadamard")));

%!error <Usage: W = walshSpectrum2> walshSpectrum2 ()
%!error <ordering must be> walshSpectrum2 (1, "natural")
%!error <must be a matrix> walshSpectrum2 (ones (2, 2, 2))
