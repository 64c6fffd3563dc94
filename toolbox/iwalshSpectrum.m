function X = iwalshSpectrum (W, n, ordering)
%IWALSHSPECTRUM  Inverse Walsh-Hadamard spectrum, with ifwht's calling convention.
%   X = iwalshSpectrum(W) inverts walshSpectrum(A): every column of W
%   extended with zeros to L entries, L the smallest power of two not less
%   than the number of rows, transformed in sequency order and not divided
%   by L (the factor walshSpectrum applied). A row vector is transformed as
%   one column and X is a row.
%   X = iwalshSpectrum(W, n) pads every column with zeros to n entries, or
%   truncates it to its first n, before the transform; n is a power of two
%   (n = [] is the default length).
%   X = iwalshSpectrum(W, n, ordering) reads W in 'sequency' (the default),
%   'hadamard' or 'dyadic' order, as walshSpectrum writes it.
%
%   This is ifwht(y, n, ordering) of the Octave signal package and of
%   MATLAB's Signal Processing Toolbox. The transform matrix of every
%   ordering is symmetric with H*H = L*eye(L), so the inverse is the same
%   transform times L:
%
%       iwalshSpectrum (W, n, ordering) == L * walshSpectrum (W, n, ordering)
%
%   bit for bit (the scaling by a power of two is exact), and
%   iwalshSpectrum(walshSpectrum(A)) is A extended with zeros to L rows;
%   crop it with X(1:size(A, 1), :) to get A back.
%
%   Exactness. The scalings by L are exact, the sums are not: the round trip
%   returns A bit for bit when every sum in both transforms is exact, that
%   is when the entries of A are integers with L^2 * max(abs(A(:))) <= 2^53
%   (8-bit data up to L = 2^22, 16-bit data up to L = 2^18), or such
%   integers times one power of two 2^e, with the spectrum's values
%   (multiples of 2^e / L) above the subnormal range. Otherwise every sum
%   rounds to nearest and the result differs from A by rounding errors of a
%   few units in the last place of max(abs(A)) per stage.
%
%   Errors
%     'iwalshSpectrum:usage'  no input, or more than three
%   and the errors of walshSpectrum (badLength, badOrdering) and of the
%   plug-in walshOrdered.
%
%   Example
%     x = [1; 2; 3];
%     W = walshSpectrum (x);      % [1.5; 0; -1; 0.5]
%     iwalshSpectrum (W)          % [1; 2; 3; 0]
%
%   See also walshSpectrum, walshMatrix, walshSpectrum2, seqSpectrum.

if nargin < 1 || nargin > 3
  error ('iwalshSpectrum:usage', 'Usage: X = iwalshSpectrum (W, n, ordering)');
end
if nargin < 2
  n = [];
end
if nargin < 3
  ordering = [];
end
X = walshSpectrum (W, n, ordering);
if size (W, 1) == 1 && ndims (W) == 2
  L = size (X, 2);
else
  L = size (X, 1);
end
X = L * X;
end

% The definition, and the round trip bit for bit for integers of the size
% the help names, in the three orderings; rows, padding, complex data.
%!test
%! assert (iwalshSpectrum ([1.5; 0; -1; 0.5]), [1; 2; 3; 0]);
%! for k = [2 3 6]
%!   L = 2^k;
%!   A = randi ([-1 1] * floor (2^53 / L^2), L - 1, 3);
%!   for ordering = {"sequency", "hadamard", "dyadic"}
%!     W = walshSpectrum (A, [], ordering{1});
%!     assert (isequal (iwalshSpectrum (W, [], ordering{1}), L * walshSpectrum (W, [], ordering{1})));
%!     assert (isequal (iwalshSpectrum (W, [], ordering{1}), [A; zeros(1, 3)]), ...
%!             "L = %d, %s", L, ordering{1});
%!   endfor
%! endfor
%! x = randi (255, 1, 5);
%! assert (isequal (iwalshSpectrum (walshSpectrum (x, 16, "dyadic"), [], "dyadic"), [x zeros(1, 11)]));
%! assert (isequal (iwalshSpectrum (x, 2), 2 * walshSpectrum (x, 2)));
%! z = complex (x, -x);
%! assert (isequal (iwalshSpectrum (walshSpectrum (z)), [z zeros(1, 3)]));

%!error <Usage: X = iwalshSpectrum> iwalshSpectrum ()
%!error <n must be a positive power of two> iwalshSpectrum (1:4, 6)
%!error <ordering must be> iwalshSpectrum (1:4, [], "paley")
