// Compiles the shared row loops into a namespace called avx512.
#define ZEN_ROUTE_ROWS_ISA avx512
#include "engine/GroupRouteRowsBody.h"
