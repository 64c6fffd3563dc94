// W = blockWalshOrdered(X, n1, n2, ordering), in GNU Octave.
// The native Octave function: the same checks, messages and results as the
// MEX file, without the MEX interface in between.
#include "walsh/block_gateway.h"
#include "host/octave_host.h"
#include "blockWalshOrdered_help.h"  // kHelp, from the help file

DEFUN_DLD(blockWalshOrdered, args, nargout, kHelp) {
  gateway::OctaveHost h("blockWalshOrdered", args, nargout);
  walsh::blockWalshOrderedGateway(h);
  return h.result();
}
