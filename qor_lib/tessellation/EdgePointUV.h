#pragma once

// Where the points of an edge lie on one face using it: a walk along samples of
// the edge use's parameter-plane curve lifted onto the face's surface, so that
// a seam edge used twice by one face answers for the side whose use was given.
// On a plane the surface's inverse map answers every point directly.

#include "runtime/Buffer.h"
#include "runtime/Point.h"

#include <cstdint>

class IwEdgeuse;

// How far the use's parameter-plane curve runs from its edge's curve: the
// edge's parameter t is t + shift on the use's curve. A closed edge curve may
// carry its trims a whole period away from the curve's own interval (on one
// or both faces); all edge parameters the faces record are the edge curve's,
// so both faces and the shared polyline agree on them. Zero where the two
// intervals differ in length or the edge has no curve.
double EdgeuseParamShift(const IwEdgeuse* edgeuse);

struct GetEdgePointUVParams
{
    IwEdgeuse* edgeuse = nullptr;
    // EdgeuseParamShift of the use.
    double shift = 0;
    Buffer<BasePoint3D<double>>* samplePoints = nullptr;
    // Increasing.
    Buffer<double>* sampleParams = nullptr;
    // The use's parameter-plane point at every sample.
    Buffer<BasePoint2D<double>>* sampleUVs = nullptr;
    double toleranceSquared = 0;
    // How close a sample's lift must come to an edge point at the sample's
    // parameter for the sample's own UV to stand for the point.
    double sampleToleranceSquared = 0;
    // The walk runs from the last sample towards the first.
    bool reversed = false;
    // The sample segment the walk has reached and the parameter returned last.
    uint64_t index = 0;
    double param = 0;
    // Set on a plane: a point's UV is then its projection into the plane's
    // parameters, uv = ((p - origin).uAxis, (p - origin).vAxis), and the walk
    // holds no samples.
    bool affine = false;
    BasePoint3D<double> origin;
    BasePoint3D<double> uAxis;
    BasePoint3D<double> vAxis;
};

// Prepares a walk along the edge use. Sample parameters are the edge curve's.
// With keepParams they are used as given, else they are computed from the
// edge's curve and the use's parameter-plane curve. The sample points lie on the face's surface;
// on a plane face none are taken (the buffers are left empty and sampleParams as given). False
// (and the walk unusable) when the edge has no curve in space, the use none in
// the parameter plane, or the face no surface, or when these fail to evaluate
// at a sample.
bool InitGetEdgePointUV(IwEdgeuse* edgeuse, bool reversed, Buffer<BasePoint3D<double>>& samplePoints,
                        Buffer<BasePoint2D<double>>& sampleUVs, Buffer<double>& sampleParams, bool keepParams,
                        GetEdgePointUVParams& out);

// The surface parameters on the walk's face of a point of the edge; points are
// given in walk order and the walk never goes back.
BasePoint2D<double> GetEdgePointUV(const BasePoint3D<double>& point, GetEdgePointUVParams& walk);

// The same for a point of the edge at the parameter of the walk's sample
// `sample`. Where the use's curve shares the edge's parametrisation there, the
// sample's lift is the point itself to within the sample tolerance, and the
// sample's UV answers without a search (and fromSample, when given, is set);
// elsewhere the walk searches as above. On a plane every point is answered
// without a search (fromSample true).
BasePoint2D<double> GetEdgePointUVAtSample(const BasePoint3D<double>& point, uint64_t sample,
                                           GetEdgePointUVParams& walk, bool* fromSample = nullptr);

// The use's parameter-plane point at the walk's sample `sample`, when the walk
// took that sample with the use's curve at exactly the use's parameter t (a
// sample's parameter is the edge curve's, the use's runs shift away); saves
// evaluating the curve again at its ends. False on a plane or elsewhere.
bool WalkSampleUVAt(const GetEdgePointUVParams& walk, uint64_t sample, double t, BasePoint2D<double>& uv);
