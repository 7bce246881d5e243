// The base of every failure the core reports.
#pragma once

#include "qdexport.h"

#include <stdexcept>

// Carries a message for the user.
class QD_API Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read as a whole (missing, unreadable, not a
// regular file, too big): nothing of it was taken.
class QD_API EFileAccess : public Exception {
public:
    using Exception::Exception;
};
