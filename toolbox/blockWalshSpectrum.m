function W = blockWalshSpectrum (X, n1, n2, ordering)
%BLOCKWALSHSPECTRUM  2-D Walsh-Hadamard spectrum of every block of a block matrix.
%   W = blockWalshSpectrum(X, n1, n2) reads every column of the block matrix
%   X (as imgToBlocks returns it) as an n1-by-n2 block and returns the
%   block's 2-D sequency spectrum in the same column of W: along the block's
%   columns, padded to L1 rows, then along its rows, padded to L2 entries
%   (L1, L2 the smallest powers of two not less than n1, n2), each 1-D
%   transform divided by its length as in walshSpectrum. W has L1*L2 rows;
%   a column reshaped to L1-by-L2 holds the coefficient of row sequency r
%   and column sequency s at (r+1, s+1), the block's mean at (1, 1), so the
%   low sequencies of every block are its top-left corner:
%
%       S = reshape (W(:, b), L1, L2);  S(1:4, 1:4)
%
%   W = blockWalshSpectrum(X, n1, n2, ordering) gives the rows and columns
%   of every block's spectrum in 'sequency' (the default), 'hadamard' or
%   'dyadic' order, as walshSpectrum names them.
%
%   Every entry is bit for bit that of the two 1-D transforms one after the
%   other, walshSpectrum2 of the block:
%
%       reshape (W(:, b), L1, L2) == walshSpectrum2 (reshape (X(:, b), n1, n2), ordering)
%
%   The plug-in blockWalshOrdered computes it in one pass over X, without
%   the transposed copies of that formula. Since each 1-D spectrum is
%   divided by its length, L1*L2 * W is the unscaled 2-D transform, exactly
%   (a scaling by a power of two). Complex data are transformed in their
%   real and imaginary parts; other numeric and logical classes are
%   converted to double.
%
%   Errors
%     'blockWalshSpectrum:usage'        fewer than three inputs, or more
%                                       than four
%     'blockWalshSpectrum:badOrdering'  ordering is not one of the names
%   and the errors of the plug-in (blockWalshOrdered:badBlockSize,
%   :badRowCount, :tooLarge, ...).
%
%   Example
%     Y = magic (16);
%     X = imgToBlocks (Y, 8, 8, 16, 16, 1, 1);
%     W = blockWalshSpectrum (X, 8, 8);
%     keep = false (8);  keep(1:3, 1:3) = true;        % low-sequency corner
%     W(~keep(:), :) = 0;
%     Z = blocksToImg (64 * blockWalshSpectrum (W, 8, 8), 8, 8, 16, 16, 1, 1);
%
%   See also walshSpectrum2, blockWalshOrdered, imgToBlocks, walshSpectrum.

if nargin < 3 || nargin > 4
  error ('blockWalshSpectrum:usage', 'Usage: W = blockWalshSpectrum (X, n1, n2, ordering)');
end
if nargin < 4 || isempty (ordering)
  ordering = 'sequency';
end
code = [];
if ischar (ordering)
  code = find (strcmpi (ordering, {'sequency', 'hadamard', 'dyadic'})) - 1;
end
if isempty (code)
  error ('blockWalshSpectrum:badOrdering', ...
         'blockWalshSpectrum: ordering must be ''sequency'', ''hadamard'' or ''dyadic''');
end
if issparse (X)
  X = full (X);
end
if isreal (X)
  W = blockWalshOrdered (X, n1, n2, code);
else
  W = complex (blockWalshOrdered (real (X), n1, n2, code), ...
               blockWalshOrdered (imag (X), n1, n2, code));
end
end

% Every block against walshSpectrum2 of it, bit for bit, in the three
% orderings; complex data by parts.
%!test
%! for sz = [8 8 70; 3 5 4; 1 6 2; 7 1 3]'
%!   [n1, n2, N] = deal (sz(1), sz(2), sz(3));
%!   X = randn (n1 * n2, N);
%!   for ordering = {"sequency", "hadamard", "dyadic"}
%!     W = blockWalshSpectrum (X, n1, n2, ordering{1});
%!     for b = [1 N]
%!       S = walshSpectrum2 (reshape (X(:, b), n1, n2), ordering{1});
%!       assert (isequal (W(:, b), S(:)), "%d by %d, %s", n1, n2, ordering{1});
%!     endfor
%!   endfor
%! endfor
%! Z = complex (X, -2 * X);
%! assert (isequal (blockWalshSpectrum (Z, 7, 1, "dyadic"), ...
%!                  complex (1, -2) * blockWalshSpectrum (X, 7, 1, "dyadic")));

% The example: inverse of each block by the same transform times L1*L2.
%!test
%! Y = magic (16);
%! X = imgToBlocks (Y, 8, 8, 16, 16, 1, 1);
%! W = blockWalshSpectrum (X, 8, 8);
%! assert (isequal (blocksToImg (64 * blockWalshSpectrum (W, 8, 8), 8, 8, 16, 16, 1, 1), Y));

%!error <Usage: W = blockWalshSpectrum> blockWalshSpectrum (ones (4, 1), 2)
%!error <ordering must be> blockWalshSpectrum (ones (4, 1), 2, 2, "gray")
%!error <must be positive> blockWalshSpectrum (ones (4, 1), -2, 2)
