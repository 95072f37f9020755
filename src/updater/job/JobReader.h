#pragma once

#include "core/common/Status.h"
#include "updater/job/TransferJob.h"

// Reads and checks a job file: well-formed, every element present, addresses
// and numbers valid, every named file present and not empty. Nothing of a
// refused job is used; the error names the file, the element and the fault.
// Relative file names are taken from the job file's folder.
Status readTransferJob(const QString& path, TransferJob& job);

// A dotted IPv4 address of four decimal parts 0..255 (blanks around it allowed).
bool isValidIPv4(const QString& text);
// The same address without blanks and leading zeros ("010.0.0.1" gives
// "10.0.0.1"): the parts are decimal, whatever a socket library would make of
// a leading zero. Empty when the text is not valid.
QString canonicalIPv4(const QString& text);
