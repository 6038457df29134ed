#pragma once

#include "platform/kernel/IwBase.h"

// Reports a kernel error to the host's log. The host (the main library) exports
// the plain functions LogCharBuffer(const char*) and IwAssert(), which the
// kernel finds at run time; without a host the report goes to standard error.
// Code 1005 marks a failed assertion and calls the host's IwAssert as well.
void iwos_ErrorMessage(IwStatus code, const char* file, int line, const char* text);
