// The base of every failure the core reports.
#pragma once

#include "qdexport.h"

#include <stdexcept>

// Carries a message for the user.
class QD_API Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
