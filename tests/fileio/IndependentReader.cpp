// The independent 3DM reader's runner, shared with the 3DM library's tests, compiled into this program too.
#include "tests/platform/opennurbs/IndependentReader.cpp"
