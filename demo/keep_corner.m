function W = keep_corner (W, L1, L2, c)
% W = keep_corner (W, L1, L2, c)
% Every column of W is an L1-by-L2 2-D spectrum stored column by column (as
% blockWalshSpectrum returns it); keeps its top-left c-by-c corner, the
% lowest row and column sequencies, and sets all other entries to 0.
keep = false (L1, L2);
keep(1:min (c, L1), 1:min (c, L2)) = true;
W(! keep(:), :) = 0;
end

%!assert (keep_corner ((1:4)', 2, 2, 1), [1; 0; 0; 0])
%!assert (keep_corner ([(1:6)', (7:12)'], 2, 3, 2), [1 7; 2 8; 3 9; 4 10; 0 0; 0 0])
%!assert (keep_corner (magic (4), 2, 2, 2), magic (4))
%!assert (keep_corner (zeros (64, 0), 8, 8, 3), zeros (64, 0))
