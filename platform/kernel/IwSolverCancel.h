#pragma once

// Long-running kernel solvers poll a cancel function; a nonzero answer stops
// them. The function is kept per thread, so that a time limit on one thread
// never stops a solve on another.
using IwSolverCancelFunc = int (*)();

// Installs the calling thread's cancel function (null: none) and returns the previous one.
IwSolverCancelFunc SetIwGlobalSolverCancelFunc(IwSolverCancelFunc function);
IwSolverCancelFunc GetIwGlobalSolverCancelFunc();

// Polls the calling thread's cancel function: true when a solve must stop.
bool IwSolverCancelRequested();
