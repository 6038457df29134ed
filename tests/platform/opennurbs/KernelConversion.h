#pragma once
// Rebuilds a 3DM B-rep face by face as a kernel B-rep and checks the OCCT
// shape the kernel makes of it: the acceptance check that every B-rep read
// from a file can go on to the modeller's geometry, or says why not.
#include <memory>
#include <string>

class IwBrep;
class IwContext;
class ON_Brep;

struct KernelConversion {
  std::unique_ptr<IwBrep> brep;  // null when nothing could be built
  int faces = 0;                 // faces built
  int facesLeftOut = 0;          // faces whose surface could not be converted
  bool valid = false;            // OCCT's checker accepts the shape
  std::string reason;            // why not, when not valid
};

// The 3DM B-rep is cleaned up in place first (as the importer does); the
// tolerance is the model's absolute tolerance.
KernelConversion ConvertToKernel(ON_Brep& brep, IwContext& context, double tolerance);
