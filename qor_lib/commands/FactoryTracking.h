#pragma once

// The factories made while a command runs, so that the command's end can make them drop their object
// references.  The factory base enters and removes itself.

class GeometryFactoryBase;

// Enters the factory when tracking is on.
void TrackNewFactory(GeometryFactoryBase* factory);
void ForgetFactory(GeometryFactoryBase* factory);
