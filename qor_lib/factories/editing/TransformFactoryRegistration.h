#pragma once

// Installs the transform commands' classes under their registered names ("move" to "orientlinetoline") and
// lets factories show transform proxies in the document.  Runs when the library loads; calling it again
// changes nothing.
void RegisterTransformFactories();
