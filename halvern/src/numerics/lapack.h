// Our own declarations of the few Fortran LAPACK routines the library calls.
// gfortran passes the length of every character argument as a trailing
// size_t; the routines read only the first character, so 1 is passed.
#pragma once

#include <cstddef>

extern "C"
{
    void dhseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, double* h,
                 const int* ldh, double* wr, double* wi, double* z, const int* ldz, double* work,
                 const int* lwork, int* info, std::size_t job_len, std::size_t compz_len);
    void dgebal_(const char* job, const int* n, double* a, const int* lda, int* ilo, int* ihi, double* scale,
                 int* info, std::size_t job_len);
    void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
    void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork,
                 int* info);
}
