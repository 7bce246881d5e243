// Placeholder until hole and run journals land.
#include "GeoObj.h"

#include "Ops.h"

THole::~THole() = default;
