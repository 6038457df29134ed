#pragma once

// How many threads the calling thread's kernel work may spread over inside one
// operation (the calling thread included). Work on one large B-rep (making
// its edges run with their trims on the way to OCCT) is split between threads
// of a pool the kernel keeps; 1, the default, keeps every operation on its
// caller.
void IwSetThreadParallelism(int threads);
int IwThreadParallelism();
