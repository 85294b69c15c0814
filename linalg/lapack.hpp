// The LAPACK and BLAS routines the project calls, in the Fortran calling
// convention: every argument by reference, and the length of each character
// argument passed by value at the end. The one place they are declared; only
// linalg/ includes it (its wrappers, and its tests to compare with them).
//
// Every routine reached from these (with the reference archives the build
// links) keeps nothing between calls: no COMMON blocks, and no SAVE variables
// but the constant table of DLARUV, which is only read. So each may run in
// several threads at once, each with its own arrays and workspace.
#pragma once

#include <cstddef>

extern "C" {

// All eigenvalues (and optionally eigenvectors) of a general matrix.
void dgeev_(const char* JOBVL, const char* JOBVR, const int* N, double* A, const int* LDA,
            double* WR, double* WI, double* VL, const int* LDVL, double* VR, const int* LDVR,
            double* WORK, const int* LWORK, int* INFO, std::size_t JOBVL_len,
            std::size_t JOBVR_len);

// Selected or all eigenvalues and eigenvectors of a symmetric matrix (MRRR).
void dsyevr_(const char* JOBZ, const char* RANGE, const char* UPLO, const int* N, double* A,
             const int* LDA, const double* VL, const double* VU, const int* IL, const int* IU,
             const double* ABSTOL, int* M, double* W, double* Z, const int* LDZ, int* ISUPPZ,
             double* WORK, const int* LWORK, int* IWORK, const int* LIWORK, int* INFO,
             std::size_t JOBZ_len, std::size_t RANGE_len, std::size_t UPLO_len);

// The reduction of a symmetric matrix to tridiagonal form (Q T Q^T), the
// eigenpairs of a symmetric tridiagonal matrix (MRRR, all or those of an
// interval), and the product with Q.
void dsytrd_(const char* UPLO, const int* N, double* A, const int* LDA, double* D, double* E,
             double* TAU, double* WORK, const int* LWORK, int* INFO, std::size_t UPLO_len);
void dsytd2_(const char* UPLO, const int* N, double* A, const int* LDA, double* D, double* E,
             double* TAU, int* INFO, std::size_t UPLO_len);
// The pieces of DSYTRD's blocked reduction that linalg/tridiagonal.cpp
// calls in DSYTRD's order: its block sizes, the elementary reflection, the
// products of a panel and the level-1 steps.
int ilaenv_(const int* ISPEC, const char* NAME, const char* OPTS, const int* N1, const int* N2,
            const int* N3, const int* N4, std::size_t NAME_len, std::size_t OPTS_len);
void dlarfg_(const int* N, double* ALPHA, double* X, const int* INCX, double* TAU);
void dgemv_(const char* TRANS, const int* M, const int* N, const double* ALPHA, const double* A,
            const int* LDA, const double* X, const int* INCX, const double* BETA, double* Y,
            const int* INCY, std::size_t TRANS_len);
void dscal_(const int* N, const double* DA, double* DX, const int* INCX);
double ddot_(const int* N, const double* DX, const int* INCX, const double* DY, const int* INCY);
void daxpy_(const int* N, const double* DA, const double* DX, const int* INCX, double* DY,
            const int* INCY);
// All eigenvalues of a symmetric tridiagonal matrix (the root-free QL/QR
// iteration DSYEVR uses when no vector is asked for).
void dsterf_(const int* N, double* D, double* E, int* INFO);
void dstemr_(const char* JOBZ, const char* RANGE, const int* N, double* D, double* E,
             const double* VL, const double* VU, const int* IL, const int* IU, int* M, double* W,
             double* Z, const int* LDZ, const int* NZC, int* ISUPPZ, int* TRYRAC, double* WORK,
             const int* LWORK, int* IWORK, const int* LIWORK, int* INFO, std::size_t JOBZ_len,
             std::size_t RANGE_len);
void dormtr_(const char* SIDE, const char* UPLO, const char* TRANS, const int* M, const int* N,
             double* A, const int* LDA, const double* TAU, double* C, const int* LDC, double* WORK,
             const int* LWORK, int* INFO, std::size_t SIDE_len, std::size_t UPLO_len,
             std::size_t TRANS_len);
// The product with the Q of a QR factorisation (or of DSYTRD's reflectors
// below the diagonal): in blocks of reflections, as DORMTR applies them.
void dormqr_(const char* SIDE, const char* TRANS, const int* M, const int* N, const int* K,
             const double* A, const int* LDA, const double* TAU, double* C, const int* LDC,
             double* WORK, const int* LWORK, int* INFO, std::size_t SIDE_len,
             std::size_t TRANS_len);
// The same product, the reflections applied one at a time. A is changed
// during the call and restored at its end.
void dorm2r_(const char* SIDE, const char* TRANS, const int* M, const int* N, const int* K,
             double* A, const int* LDA, const double* TAU, double* C, const int* LDC, double* WORK,
             int* INFO, std::size_t SIDE_len, std::size_t TRANS_len);

// The Cholesky factor of a symmetric positive definite matrix.
void dpotrf_(const char* UPLO, const int* N, double* A, const int* LDA, int* INFO,
             std::size_t UPLO_len);

// The QR factorisation of a general matrix (Householder reflections): R in
// the upper triangle of A, the reflections below it and in TAU.
void dgeqrf_(const int* M, const int* N, double* A, const int* LDA, double* TAU, double* WORK,
             const int* LWORK, int* INFO);

// C = alpha op(A) op(B) + beta C.
void dgemm_(const char* TRANSA, const char* TRANSB, const int* M, const int* N, const int* K,
            const double* ALPHA, const double* A, const int* LDA, const double* B, const int* LDB,
            const double* BETA, double* C, const int* LDC, std::size_t TRANSA_len,
            std::size_t TRANSB_len);

// C = alpha A A^T + beta C, one triangle of C.
void dsyrk_(const char* UPLO, const char* TRANS, const int* N, const int* K, const double* ALPHA,
            const double* A, const int* LDA, const double* BETA, double* C, const int* LDC,
            std::size_t UPLO_len, std::size_t TRANS_len);
}
