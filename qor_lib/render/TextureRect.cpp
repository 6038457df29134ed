#include "render/TextureRect.h"

#include "render/RenderBatch.h"
#include "render/TextureInfo.h"
#include "views/View.h"

#include <algorithm>
#include <cstring>

namespace
{
using P3 = BasePoint3D<double>;

TextureVertex Vertex(const BasePoint3D<float>& p, uint32_t color, float u, float v)
{
    return {p.x, p.y, p.z, color, u, v};
}

BasePoint3D<float> OnPlane(const BaseParamPlane<double>& plane, double x, double y, const BaseMatrix<double>* matrix)
{
    P3 p = plane.Evaluate(x, y, 0);
    if (matrix)
        p = matrix->TransformNoW(p);
    return {float(p.x), float(p.y), float(p.z)};
}
} // namespace

void AppendTextureVertices(const TextureVertex vertices[6], RenderBatch& batch)
{
    void* room = nullptr;
    if (!batch.BeginAddToBatch(6, 0, room))
        return;
    std::memcpy(room, vertices, 6 * sizeof(TextureVertex));
    batch.EndAddToBatch(6, 0);
}

bool MakeTextureBitBltVertices(const QorRect& srcRect, float left, float top, float right, float bottom, float z,
                               const TextureInfo& textureInfo, const View& view, uint32_t color,
                               TextureVertex out[6])
{
    // A mirrored blit (left > right) is off screen by its other edges.
    if (std::min(left, right) >= view.ScreenWidth || std::min(top, bottom) >= view.ScreenHeight ||
        std::max(left, right) <= 0 || std::max(top, bottom) <= 0)
        return false;
    const BasePoint2D<double> corners[2] = {{left, top}, {right, bottom}};
    BasePoint3D<float> clip[2];
    view.ScreenPointsToClipSpace(2, corners, clip);
    const float w = float(textureInfo.textureWidth), h = float(textureInfo.textureHeight);
    const float uL = float(srcRect.left) / w, uR = float(srcRect.right) / w;
    const float vT = float(srcRect.top) / h, vB = float(srcRect.bottom) / h;
    const BasePoint3D<float> p00{clip[0].x, clip[0].y, z}, p01{clip[0].x, clip[1].y, z},
        p10{clip[1].x, clip[0].y, z}, p11{clip[1].x, clip[1].y, z};
    const TextureVertex vertices[6] = {Vertex(p00, color, uL, vT), Vertex(p01, color, uL, vB),
                                       Vertex(p10, color, uR, vT), Vertex(p10, color, uR, vT),
                                       Vertex(p01, color, uL, vB), Vertex(p11, color, uR, vB)};
    std::memcpy(out, vertices, sizeof(vertices));
    return true;
}

void MakeTextureRectVertices(const BaseParamPlane<double>& plane, double width, double height, uint8_t alpha,
                             const TextureInfo& textureInfo, const BaseMatrix<double>* matrix, TextureVertex out[6])
{
    const BasePoint3D<float> A = OnPlane(plane, 0, height, matrix), B = OnPlane(plane, 0, 0, matrix),
                             C = OnPlane(plane, width, height, matrix), D = OnPlane(plane, width, 0, matrix);
    // Texels beyond the image inside a larger texture are never shown.
    const float umax = float(textureInfo.width) / float(textureInfo.textureWidth);
    const float vmax = float(textureInfo.height) / float(textureInfo.textureHeight);
    const uint32_t color = uint32_t(alpha) << 24;
    const TextureVertex vertices[6] = {Vertex(A, color, 0, 0),    Vertex(B, color, 0, vmax),
                                       Vertex(C, color, umax, 0), Vertex(C, color, umax, 0),
                                       Vertex(B, color, 0, vmax), Vertex(D, color, umax, vmax)};
    std::memcpy(out, vertices, sizeof(vertices));
}

void MakeTextureRectVertices(const BaseParamPlane<double>& plane, double x0, double y0, double x1, double y1,
                             double s0, double t0, double s1, double t1, uint32_t color,
                             const TextureInfo& textureInfo, const BaseMatrix<double>* matrix, TextureVertex out[6])
{
    const BasePoint3D<float> p00 = OnPlane(plane, x0, y0, matrix), p01 = OnPlane(plane, x0, y1, matrix),
                             p10 = OnPlane(plane, x1, y0, matrix), p11 = OnPlane(plane, x1, y1, matrix);
    const double inverseWidth = 1.0 / textureInfo.textureWidth, inverseHeight = 1.0 / textureInfo.textureHeight;
    const float uL = float(s0 * inverseWidth), uR = float(s1 * inverseWidth);
    const float vT = float(t0 * inverseHeight), vB = float(t1 * inverseHeight);
    const TextureVertex vertices[6] = {Vertex(p00, color, uL, vT), Vertex(p01, color, uL, vB),
                                       Vertex(p10, color, uR, vT), Vertex(p10, color, uR, vT),
                                       Vertex(p01, color, uL, vB), Vertex(p11, color, uR, vB)};
    std::memcpy(out, vertices, sizeof(vertices));
}

void TextureBitBlt(const QorRect& srcRect, float left, float top, float right, float bottom, float z,
                   const TextureInfo& textureInfo, const View& view, uint32_t color, RenderBatch& batch)
{
    TextureVertex vertices[6];
    if (MakeTextureBitBltVertices(srcRect, left, top, right, bottom, z, textureInfo, view, color, vertices))
        AppendTextureVertices(vertices, batch);
}

void TextureBitBlt(const QorRect& srcRect, const QorRect& destRect, float z, const TextureInfo& textureInfo,
                   const View& view, uint32_t color, RenderBatch& batch)
{
    TextureBitBlt(srcRect, float(destRect.left), float(destRect.top), float(destRect.right),
                  float(destRect.bottom), z, textureInfo, view, color, batch);
}

void DrawTextureRect(const BaseParamPlane<double>& plane, double width, double height, uint8_t alpha,
                     const TextureInfo& textureInfo, RenderBatch& batch, const BaseMatrix<double>* matrix)
{
    TextureVertex vertices[6];
    MakeTextureRectVertices(plane, width, height, alpha, textureInfo, matrix, vertices);
    AppendTextureVertices(vertices, batch);
}

void DrawTextureRect(const BaseParamPlane<double>& plane, double x0, double y0, double x1, double y1, double s0,
                     double t0, double s1, double t1, uint32_t color, const TextureInfo& textureInfo,
                     RenderBatch& batch, const BaseMatrix<double>* matrix)
{
    TextureVertex vertices[6];
    MakeTextureRectVertices(plane, x0, y0, x1, y1, s0, t0, s1, t1, color, textureInfo, matrix, vertices);
    AppendTextureVertices(vertices, batch);
}

void DrawTextureRect(const BaseParamPlane<double>& plane, double x0, double y0, double x1, double y1,
                     const QorRect& srcRect, uint32_t color, const TextureInfo& textureInfo, RenderBatch& batch,
                     const BaseMatrix<double>* matrix)
{
    DrawTextureRect(plane, x0, y0, x1, y1, srcRect.left, srcRect.top, srcRect.right, srcRect.bottom, color,
                    textureInfo, batch, matrix);
}
