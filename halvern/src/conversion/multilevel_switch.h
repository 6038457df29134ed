// The host's choice between the multilevel road and the bigpatch road for
// crease sectors without creases (set_do_multilevel_subdivision, exported).
#pragma once

#include <cstdint>

// The value last set, 1 before any call.
int32_t do_multilevel_subdivision();
