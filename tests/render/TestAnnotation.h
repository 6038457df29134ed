#pragma once

// A small annotation kind for the tests of the passes that draw annotations, until the real kinds exist: a
// straight line and a flat square of "text" drawn as geometry, nothing drawn as glyphs.

#include "GridMesh.h"

#include "objects/GeomObjectBase.h"
#include "render/AliasedLineDrawing.h"
#include "render/AnnotationRendering.h"
#include "render/DisplayMeshDrawing.h"
#include "render/RenderBatchKinds.h"

#include <QUuid>


class TestAnnotation : public GeomObjectBase, public AnnotationRendering
{
public:
    // The line from start to end, the text a square of side size from its corner.
    TestAnnotation(const BasePoint3D<double>& start, const BasePoint3D<double>& end, const BasePoint3D<double>& corner,
                   double size)
        : GeomObjectBase(GeomObject_Annotation, QUuid::createUuid()), m_Start(start), m_End(end),
          m_Text(GridMeshObject(2, corner, size))
    {
    }

    bool GetBoundingBox(BoundingBox& box) const override
    {
        const BasePoint3D<double> ends[2] = {m_Start, m_End};
        box = BoundingBox();
        box.Union(ends, 2);
        box.Union(m_Text->GetDisplayMeshes());
        return true;
    }

    FontTexture* GetFontTexture() const override { return nullptr; }
    void RenderLines(const View&, uint32_t, bool, const BaseMatrix<double>*) override {}
    void RenderFills(SolidColorMeshRenderBatch&, const View&, uint32_t, const BaseMatrix<double>*) override {}
    void RenderDisplayMeshFills(SolidColorDisplayMeshRenderBatch& batch, const View& view, uint32_t colour,
                                const BaseMatrix<double>* xform) override
    {
        // Line and fill colours arrive as the vertex order; the mesh routine takes 0xAARRGGBB.
        const uint32_t argb = (colour & 0xFF00FF00) | (colour >> 16 & 0xFF) | (colour & 0xFF) << 16;
        DrawDisplayMeshes(&m_Text->GetDisplayMeshes(), view, true, argb, xform, batch, nullptr);
    }
    void RenderText(const View&, uint32_t, int, RenderBatch&, bgfx::TextureHandle&, const BaseMatrix<double>*) override {}
    void RenderText3D(const View&, uint32_t, int, RenderBatch&, bgfx::TextureHandle&, const BaseMatrix<double>*) override
    {
    }
    void RenderAliasedLines(Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& starts, double width, uint32_t colour,
                            const View& view, const LineDrawData& lineDrawData, RenderBatch& batch,
                            const BaseMatrix<double>* xform) override
    {
        const BaseLine3D<double> line{m_Start, m_End};
        DrawAliasedLines(&line, 1, points, starts, width, colour, view, lineDrawData, batch, xform);
    }

private:
    BasePoint3D<double> m_Start, m_End;
    CRefPtr<MeshObject> m_Text;
};
