// The display SDK's test doubles and fixture, compiled once on their own so the
// header stands without its users' includes; every family's tests link them.
#include "Vistrel/display/tests/DisplayTestSupport.h"
