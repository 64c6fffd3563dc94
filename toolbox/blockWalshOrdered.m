function varargout = blockWalshOrdered (varargin)
%BLOCKWALSHORDERED  2-D Walsh-Hadamard spectrum of every block, ordering by number.
%   W = blockWalshOrdered(X, n1, n2, ordering) reads every column of X as an
%   n1-by-n2 block stored column by column (the layout of imgToBlocks) and
%   returns its 2-D spectrum as the same column of W: the 1-D spectrum of
%   each of the block's columns (as walshOrdered(B, ordering), padded to L1
%   rows), followed by the 1-D spectrum of each row of that result (padded
%   to L2 entries), L1 and L2 the smallest powers of two not less than n1
%   and n2. Column b of W, reshaped to L1-by-L2, is
%
%       S = walshOrdered (walshOrdered (reshape (X(:, b), n1, n2), ordering).', ordering).'
%
%   entry for entry and bit for bit, so that S(1, 1) is the block's mean and
%   the lowest row and column sequencies lie in the top-left corner. The
%   number ordering is 0 (sequency), 1 (Hadamard) or 2 (dyadic), as for
%   walshOrdered; the plug-in runs in one pass over X, a few blocks at a
%   time in cache, without the transposed copies of the formula.
%
%   This is the plug-in behind blockWalshSpectrum, which offers the same with
%   the ordering by name and complex data.
%
%   Input
%     X             (n1*n2)-by-N block matrix, any numeric or logical class
%                   (converted as seqSpectrum converts). With N = 0 any
%                   number of rows will do.
%     n1, n2        the block size, positive integer scalars.
%     ordering      0, 1 or 2 (a numeric or logical scalar).
%
%   Errors
%     'blockWalshOrdered:usage'        not exactly four inputs
%     'blockWalshOrdered:badParameter' n1, n2 or ordering is empty, not
%                                      numeric, sparse, NaN, infinite or
%                                      beyond the 32-bit range
%     'blockWalshOrdered:badOrdering'  ordering is not 0, 1 or 2
%     'blockWalshOrdered:badBlockSize' n1 or n2 is below 1
%     'blockWalshOrdered:badRowCount'  X has N > 0 columns and not n1*n2 rows
%     'blockWalshOrdered:tooLarge'     n1 or n2 above 2^30, or L1*L2, or
%                                      the L1*L2-by-N result, of 2^31
%                                      elements or more
%     'blockWalshOrdered:sparseInput', 'blockWalshOrdered:badInput'
%                                      X is sparse, or not numeric or logical
%     'Too many output arguments.'
%
%   Example
%     X = imgToBlocks (magic (8), 4, 4, 8, 8, 1, 1);   % four 4-by-4 blocks
%     W = blockWalshOrdered (X, 4, 4, 0);
%     reshape (W(:, 1), 4, 4)                          % first block's spectrum
%
%   See also blockWalshSpectrum, walshSpectrum2, walshOrdered, imgToBlocks.

error ('blockWalshOrdered:notCompiled', ...
       'blockWalshOrdered: the MEX plug-in is not compiled, run build_mex');
end

% Every ordering against the formula above, bit for bit: n2 a power of two
% and not, more blocks than the plug-in takes at a time, one-row and
% one-column blocks, blocks larger than a group, integer input.
%!test
%! for sz = [8 8 200; 3 5 9; 1 4 3; 16 1 2; 5 12 40; 64 80 2]'
%!   [n1, n2, N] = deal (sz(1), sz(2), sz(3));
%!   X = randn (n1 * n2, N) .* 10 .^ randi ([-4 4], n1 * n2, N);
%!   for ordering = 0:2
%!     W = blockWalshOrdered (X, n1, n2, ordering);
%!     for b = [1 N]
%!       S = walshOrdered (walshOrdered (reshape (X(:, b), n1, n2), ordering).', ordering).';
%!       assert (isequal (W(:, b), S(:)), "%d by %d, ordering %d", n1, n2, ordering);
%!     endfor
%!   endfor
%! endfor
%! X = uint8 (randi (255, 12, 5));
%! assert (isequal (blockWalshOrdered (X, 3, 4, 1), blockWalshOrdered (double (X), 3, 4, 1)));
%! assert (size (blockWalshOrdered (zeros (0, 0), 3, 5, 0)), [32 0]);
%! assert (blockWalshOrdered ([1; 2; 3; 4], 2, 2, 0), [2.5; -0.5; -1; 0]);

%!error <Usage: W = blockWalshOrdered> blockWalshOrdered (ones (4, 1), 2, 2)
%!error <Too many output arguments\.> [a, b] = blockWalshOrdered (ones (4, 1), 2, 2, 0)
%!error <ordering must be 0> blockWalshOrdered (ones (4, 1), 2, 2, 3)
%!error <must be positive> blockWalshOrdered (ones (4, 1), 0, 2, 0)
%!error <X has 4 rows; blocks of n1\*n2 = 6> blockWalshOrdered (ones (4, 1), 2, 3, 0)
%!error <2\^31 entries> blockWalshOrdered (ones (4, 1), 2^16, 2^15 + 1, 0)
%!error <Parameter n1 is not finite> blockWalshOrdered (ones (4, 1), NaN, 2, 0)
%!error <must be a full matrix> blockWalshOrdered (sparse (ones (4, 1)), 2, 2, 0)
