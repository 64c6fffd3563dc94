// W = blockWalshOrdered(X, n1, n2, ordering): the L1-by-L2 2-D spectrum of
// every n1-by-n2 block (column) of X, in sequency (0), Hadamard (1) or dyadic
// (2) order, one column per block. The engine of blockWalshSpectrum.
#include "host/mex_host.h"
#include "walsh/block_gateway.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway::MexHost h{nlhs, plhs, nrhs, prhs};
  walsh::blockWalshOrderedGateway(h);
}
