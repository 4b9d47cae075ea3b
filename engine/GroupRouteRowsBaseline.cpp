// Compiles the shared row loops into a namespace called baseline.
#define ZEN_ROUTE_ROWS_ISA baseline
#include "engine/GroupRouteRowsBody.h"
