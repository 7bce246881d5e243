// Placeholder until report parameters land: runs answer their stored parameters.
#include "GeoObj.h"

std::string TRace::GetParam(const std::string& name) { return TGeoObject::GetParam(name); }
bool TGeoObject::ParceReportString(const std::string&, Variant&) { return false; }
void TRace::SaveReportParams() {}
