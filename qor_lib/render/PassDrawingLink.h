#pragma once

// The drawing that the frame passes hand their geometry to: queued curves, lines and display meshes
// flushed in one go, and lines drawn at once.  The queued drawing of the display workers and the wide,
// styled lines are not installed yet; until they are, the entries below draw on the calling thread with
// one-pixel lines (line styles and widths are not shown) and display meshes coloured per draw.  The passes
// select their line state and program through the link too, since one-pixel lines need another batch kind.
// Colours are 0xAABBGGRR (red in the lowest byte) except where said.  Main thread only, inside draw
// callbacks.

#include "runtime/Line.h"
#include "runtime/Matrix.h"

#include "platform/renderer/Handles.h"

#include <cstdint>

class Curve;
class DisplayMesh;
class View;

struct PassDrawingLink
{
    // Line batch state of a pass (0: lines, depth-tested) and the program its callbacks draw with.
    void (*selectLineState)(uint64_t state);
    bgfx::ProgramHandle (*lineProgram)();

    // Queued curves and lines of one pass.
    void (*initCurveRender)(const View& view, double tolerance, float width, int style);
    // Curves drawn from now on in this colour and style.
    void (*setCurveRenderHiddenLine)(int style, uint32_t colour);
    // Items queued from now on are drawn with this depth bias.
    void (*setCurveRenderZBias)(double zBias);
    void (*queueCurve)(const Curve* curve, uint32_t colour, const BaseMatrix<double>* transform);
    void (*queueLine)(const BasePoint3D<double>* start, const BasePoint3D<double>* end, uint32_t colour, float width,
                      const BaseMatrix<double>* transform);
    // Draws what is queued; the queues stay filled.
    void (*flushCurveData)();
    void (*resetCurveData)();

    // Queued display meshes of one pass.
    void (*initDisplayMeshRender)(const View& view, const BaseMatrix<double>* transform);
    // transforms: null, or the point transform followed by the normal transform.
    void (*queueDisplayMesh)(const DisplayMesh* mesh, uint32_t colour, const BaseMatrix<double>* transforms);
    // With useColours each mesh is drawn in its queued colour (0xAARRGGBB), else in its own vertex colours.
    // Empties the queue.
    void (*flushDisplayMeshData)(bool useColours);

    // Lines drawn at once: as segments, or each extended across the whole view.
    void (*drawLines)(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour, int style,
                      const View& view, const BaseMatrix<double>* transform);
    // Segments projected against the back plane given (0: the view's own), for lines that must not vanish
    // behind the far plane.
    void (*drawProjectedLines)(uint64_t count, const BaseLine3D<double>* lines, double backPlane, float width,
                               uint32_t colour, int style, const View& view, const BaseMatrix<double>* transform);
    void (*drawInfiniteLines)(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour,
                              int style, const View& view, const BaseMatrix<double>* transform);
};

PassDrawingLink& GetPassDrawingLink();
