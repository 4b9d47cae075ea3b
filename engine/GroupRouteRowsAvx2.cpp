// Compiles the shared row loops into a namespace called avx2.
#define ZEN_ROUTE_ROWS_ISA avx2
#include "engine/GroupRouteRowsBody.h"
