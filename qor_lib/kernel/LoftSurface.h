#pragma once

// Lofting: a B-spline surface through compatible section curves.

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;

// A surface through the sections (which share degree and knots), of the degree
// across them, or null. `direction` is the surface direction that runs across
// the sections (IW_SP_U: the sections lie along v). A closed loft of more than 2
// sections comes back periodic across them over the parameters of its first and
// last given section; its last section must repeat the first (a list that does
// not is closed here, unless parameters are given for it). `parameters`
// (optional) gives one loft parameter per section, increasing.
IwBSplineSurface* NLibLoftSurface(const std::vector<IwBSplineCurve*>& sections, long degree, bool closed,
                                  IwSurfParamType direction, const std::vector<double>* parameters);
