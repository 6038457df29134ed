#include "factories/surfaces/FilletBlendSections.h"

#include "factories/surfaces/BlendSections.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBlendCorner.h"
#include "platform/kernel/IwBlendMitre.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurveLength.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwSurfaceProjector.h"
#include "platform/kernel/IwTrimmingTools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace
{
// Sections of a round's blend along its contact edges: the spans between them at first, and at most, where
// the blend misses its faces between sections and is swept again through twice as many each time.
constexpr int c_SectionSpans = 24;
constexpr int c_MostSectionSpans = 96;
// The most a blend's normal may lie from its face's across a contact (degrees).
constexpr double c_ContactAllowance = 0.1;
// Spans a blend along closed rails is swept on beyond either end, or past a joint with the next round of its
// chain, then cut back: enough that the ends of the skinning do not tell at the seam or the joint.
constexpr int c_OverlapSpans = 3;
// Where a blend misses its faces by a joint whose two rounds' sections disagree, the step both rounds share
// there is this many times finer: the skinning across the jump between their sections rings from span to
// span, less the shorter the spans.
constexpr int c_JointRefinement = 8;
// Faces meeting within this angle count as meeting tangentially.
constexpr double c_ContactDegrees = 1;

BasePoint3D<double> At(const IwCurve& curve, double t)
{
    IwPoint3d point;
    curve.EvaluatePoint(t, point);
    return {point.x, point.y, point.z};
}

// The face across the edge from the round.
const IwFace* OtherFace(const IwEdge* edge, const IwFace* round)
{
    IwTArray<IwFace*> faces;
    edge->GetFaces(faces);
    for (const IwFace* face : faces)
        if (face != round)
            return face;
    return nullptr;
}

// The normal of the face's surface at the middle of one of its edges, through the edge's trim.
std::optional<BasePoint3D<double>> NormalAlong(const IwFace& face, const IwEdge& edge, const IwSurface& surface)
{
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    const IwExtent1d interval = edge.GetInterval();
    for (const IwEdgeuse* use : uses)
    {
        const IwCurve* trim = use->GetParameterSpaceCurve();
        if (!trim || !use->GetLoopuse() || use->GetLoopuse()->GetFaceuse()->GetFace() != &face)
            continue;
        IwPoint3d uv;
        IwVector3d normal;
        if (trim->EvaluatePoint((interval.min + interval.max) / 2, uv) == IW_SUCCESS &&
            surface.EvaluateNormal({uv.x, uv.y}, normal) == IW_SUCCESS)
            return BasePoint3D<double>{normal.x, normal.y, normal.z};
    }
    return std::nullopt;
}

// The two faces share the tangent plane along the edge. Surface normals rather than the uses' sides, which
// a sheet's two-sided uses do not tell apart.
bool MeetTangentially(const IwEdge* edge, const IwFace* round, const IwFace* other)
{
    const auto a = NormalAlong(*round, *edge, *round->GetSurface()), b = NormalAlong(*other, *edge, *other->GetSurface());
    return a && b && std::abs(a->Normalized().Dot(b->Normalized())) >= std::cos(c_ContactDegrees * M_PI / 180);
}

// Where two rounds of a chain meet at a slight angle, the fillet ends each at its own section square to it,
// and their contacts with a face both touch end apart (within the vertex's tolerance, the rounds apart
// there by as much): both are to end where they cross (`at`, in their edges' parameters), and the vertex to
// move there.
struct Joint
{
    IwVertex* vertex = nullptr;
    IwEdge* contacts[2] = {nullptr, nullptr};
    double at[2] = {0, 0};
    IwPoint3d point;
};

// What the fillet made: its rounds, and the corner patches where rounds meet.
struct Made
{
    std::set<const IwFace*> rounds, corners;
    // The edges where two rounds meet at an angle, told before any round is changed, kinked joints among
    // them.
    std::vector<IwEdge*> mitres;
    std::vector<Joint> joints;
};

// Where the contact ends at a joint, the rail stops where the contacts cross.
void StopAtJoints(BlendSide& side, const std::vector<Joint>& joints)
{
    const IwExtent1d interval = side.edge->GetInterval();
    for (const Joint& joint : joints)
        for (int k = 0; k < 2; ++k)
            if (joint.contacts[k] == side.edge)
            {
                const double fraction = (joint.at[k] - interval.min) / interval.GetLength();
                const double along = side.reversed ? 1 - fraction : fraction;
                (joint.vertex == (side.reversed ? side.edge->GetEndVertex() : side.edge->GetStartVertex()) ? side.from
                                                                                                           : side.to) = along;
            }
}

// Drops the edge's curves in its faces' parameter planes, to be projected again; those in the faces kept
// stay (corner patches, whose own surfaces are replaced later).
void DropTrims(const IwEdge* edge, const std::set<const IwFace*>& kept = {})
{
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    for (IwEdgeuse* use : uses)
        if (!use->GetLoopuse() || !kept.count(use->GetLoopuse()->GetFaceuse()->GetFace()))
            use->SetParameterSpaceCurve(nullptr);
}

BasePoint3D<double> Point(const IwVertex& vertex)
{
    const IwPoint3d& p = vertex.GetPoint();
    return {p.x, p.y, p.z};
}

// The end edges at a section become the section, each its own copy running its way (their curves in the
// corner patches' parameter planes stay until the patches get their surfaces): one edge takes the whole
// section; two, where the corner patch beyond was cut at the middle of this side, take its halves; more, in
// a chain (where a piece was cut off a cusp of the patch beyond), take shares as long as they took of the
// old end edge. The vertices between them move onto the section there.
bool LayAlong(const std::vector<IwEdge*>& pieces, const IwBSplineCurve& section, const std::set<const IwFace*>& corners)
{
    const IwExtent1d whole = section.GetNaturalInterval();
    if (pieces.empty())
        return false;
    if (pieces.size() == 1)
    {
        IwEdge* piece = pieces.front();
        const IwVertex* start = piece->GetStartVertex();
        if (!start)
            return false;
        auto* curve = static_cast<IwBSplineCurve*>(section.Copy(*GetIwContext()));
        if ((Point(*start) - At(*curve, whole.min)).Length() > (Point(*start) - At(*curve, whole.max)).Length())
            ReverseCurve(curve);
        DropTrims(piece, corners);
        piece->SetCurve(curve);
        piece->SetInterval(curve->GetNaturalInterval());
        return true;
    }
    // The chain's vertices in order from the one nearer the section's start.
    std::map<const IwVertex*, int> uses;
    for (const IwEdge* piece : pieces)
        for (const IwVertex* vertex : {piece->GetStartVertex(), piece->GetEndVertex()})
            if (vertex)
                ++uses[vertex];
    std::vector<const IwVertex*> ends;
    for (const auto& [vertex, count] : uses)
        if (count == 1)
            ends.push_back(vertex);
    if (ends.size() != 2)
        return false;
    if ((Point(*ends[0]) - At(section, whole.min)).Length() > (Point(*ends[0]) - At(section, whole.max)).Length())
        std::swap(ends[0], ends[1]);
    std::vector<const IwVertex*> chain{ends[0]};
    std::vector<IwEdge*> ordered;
    std::vector<double> shares{0};
    while (ordered.size() < pieces.size())
    {
        const auto next = std::find_if(pieces.begin(), pieces.end(), [&](const IwEdge* piece)
                                       { return std::find(ordered.begin(), ordered.end(), piece) == ordered.end() &&
                                                (piece->GetStartVertex() == chain.back() || piece->GetEndVertex() == chain.back()); });
        if (next == pieces.end())
            return false;
        ordered.push_back(*next);
        chain.push_back((*next)->GetStartVertex() == chain.back() ? (*next)->GetEndVertex() : (*next)->GetStartVertex());
        shares.push_back(shares.back() + (*next)->GetInterval().GetLength());
    }
    // The section's parameters at the chain's vertices.
    std::vector<double> at(chain.size());
    at.front() = whole.min;
    at.back() = whole.max;
    for (std::size_t k = 1; k + 1 < chain.size(); ++k)
        at[k] = chain.size() == 3 ? (whole.min + whole.max) / 2
                                  : whole.min + shares[k] / shares.back() * whole.GetLength();
    for (std::size_t k = 0; k < ordered.size(); ++k)
    {
        IwEdge* piece = ordered[k];
        auto* curve = static_cast<IwBSplineCurve*>(section.Copy(*GetIwContext()));
        // Running the piece's way: reversed, the copy's parameter t stands for the section's min + max - t.
        const bool along = piece->GetStartVertex() == chain[k];
        const auto back = [&](std::size_t i) { return i == 0 ? whole.max : i + 1 == at.size() ? whole.min : whole.min + whole.max - at[i]; };
        if (!along)
            ReverseCurve(curve);
        DropTrims(piece, corners);
        piece->SetCurve(curve);
        piece->SetInterval(along ? IwExtent1d{at[k], at[k + 1]} : IwExtent1d{back(k + 1), back(k)});
    }
    for (std::size_t k = 1; k + 1 < chain.size(); ++k)
    {
        const BasePoint3D<double> point = At(section, at[k]);
        const_cast<IwVertex*>(chain[k])->SetPoint({point.x, point.y, point.z});
    }
    return true;
}

// The rail's two points at one of its ends (0 its start, 1 its end) and the directions along the rails
// out of the round there.
struct RailEnd
{
    const IwVertex* vertices[2] = {nullptr, nullptr};
    BasePoint3D<double> points[2], outward[2];
};

bool GetRailEnd(const BlendSide sides[2], int end, RailEnd& out)
{
    for (int k = 0; k < 2; ++k)
    {
        const IwEdge& edge = *sides[k].edge;
        // The rail's end at the edge's start when the rail runs against the edge, or at its start.
        const bool atEdgeStart = (end == 0) != sides[k].reversed;
        const IwExtent1d interval = edge.GetInterval();
        IwPoint3d point;
        IwVector3d derivative;
        if (edge.GetCurve()->Evaluate(atEdgeStart ? interval.min : interval.max, point, derivative) != IW_SUCCESS ||
            !(derivative.Length() > 1e-12))
            return false;
        out.vertices[k] = atEdgeStart ? edge.GetStartVertex() : edge.GetEndVertex();
        out.points[k] = {point.x, point.y, point.z};
        out.outward[k] = BasePoint3D<double>{derivative.x, derivative.y, derivative.z}.Normalized() *
                         (atEdgeStart ? -1 : 1);
    }
    return out.vertices[0] && out.vertices[1];
}

// The edge joins the two vertices.
bool Joins(const IwEdge& edge, const IwVertex* a, const IwVertex* b)
{
    return (edge.GetStartVertex() == a && edge.GetEndVertex() == b) || (edge.GetStartVertex() == b && edge.GetEndVertex() == a);
}

const IwVertex* OtherVertex(const IwEdge& edge, const IwVertex* vertex)
{
    return edge.GetStartVertex() == vertex ? edge.GetEndVertex() : edge.GetStartVertex();
}

// Where a round ends in a mitre and, beyond it, runs out on a face (a neighbouring round smaller than it):
// the end edge on that face from the mitre's vertex there to the round's contact.
struct RunOut
{
    IwFace* round = nullptr;
    IwEdge* end = nullptr;
    IwVertex* corner = nullptr;
};

// Where a round runs out on a face that its end section leaves (an end cutting across the round at a slant
// or beside curved faces): the blend runs on past the face and the end edge becomes the curve where the
// blend crosses it.
struct Crossing
{
    IwFace* round = nullptr;
    IwEdge* end = nullptr;
    const IwFace* face = nullptr;
};

// What the rounds' replacements leave to do once every blend exists, and the end edges that already carry a
// blend's section (the next round of a chain ends on the same one).
struct Replacing
{
    std::vector<RunOut> runOuts;
    std::vector<Crossing> crossings;
    std::set<const IwEdge*> laid;
    // The end edges at joints whose shared step the first of their rounds refined, for the second to share.
    std::set<const IwEdge*> refined;
};

// The section lies on the face within the tolerance, sampled inside (its ends are the contacts' ends on the
// face). The face's surface is searched around the end edge's curve in its parameter plane.
bool LiesOn(const IwBSplineCurve& section, const IwEdge& end, const IwFace& face, double tolerance)
{
    IwTArray<IwEdgeuse*> uses;
    end.GetEdgeuses(uses);
    const IwCurve* trim = nullptr;
    for (const IwEdgeuse* use : uses)
        if (use->GetLoopuse() && use->GetLoopuse()->GetFaceuse()->GetFace() == &face && use->GetParameterSpaceCurve())
            trim = use->GetParameterSpaceCurve();
    if (!trim)
        return false;
    const IwExtent1d interval = trim->GetNaturalInterval();
    IwExtent2d around{{1e300, -1e300}, {1e300, -1e300}};
    for (int i = 0; i <= 8; ++i)
    {
        IwPoint3d uv;
        if (trim->EvaluatePoint(interval.min + i * interval.GetLength() / 8, uv) != IW_SUCCESS)
            return false;
        around = {{std::min(around.u.min, uv.x), std::max(around.u.max, uv.x)},
                  {std::min(around.v.min, uv.y), std::max(around.v.max, uv.y)}};
    }
    const double margin = std::max(around.u.GetLength(), around.v.GetLength());
    const IwExtent2d natural = face.GetSurface()->GetNaturalUVDomain();
    const IwExtent2d domain{{std::max(natural.u.min, around.u.min - margin), std::min(natural.u.max, around.u.max + margin)},
                            {std::max(natural.v.min, around.v.min - margin), std::min(natural.v.max, around.v.max + margin)}};
    IwSurfaceProjector projector(*face.GetSurface(), domain, tolerance / 100);
    const IwExtent1d along = section.GetNaturalInterval();
    for (int i = 1; i < 8; ++i)
    {
        IwPoint3d point, foot;
        IwPoint2d uv;
        if (section.EvaluatePoint(along.min + i * along.GetLength() / 8, point) != IW_SUCCESS ||
            projector.Project(point, uv) != IW_SUCCESS || face.GetSurface()->EvaluatePoint(uv, foot) != IW_SUCCESS ||
            point.DistanceBetween(foot) > tolerance)
            return false;
    }
    return true;
}

// Past an end where the round meets the next round of its chain: the neighbour's sides from the joint on, and
// the step between sections on either side of the joint in the round's rail parameters. Both rounds of a
// joint take the same step in length (a section span of the shorter, refined alike), so that both blends
// are swept through the same sections around it.
struct Beyond
{
    BlendSide sides[2];
    double step = 0;
};

// The round's edge at the vertex, other than the joint, along a face that neither the fillet made: its
// contact there.
const IwEdge* ContactAt(const IwVertex* vertex, const IwFace* round, const IwEdge* joint,
                        const std::set<const IwFace*>& made)
{
    IwTArray<IwEdge*> edges;
    const_cast<IwVertex*>(vertex)->GetEdges(edges);
    const IwEdge* contact = nullptr;
    for (const IwEdge* edge : edges)
    {
        IwTArray<IwFace*> faces;
        edge->GetFaces(faces);
        const IwFace* other = OtherFace(edge, round);
        if (edge != joint && faces.GetSize() == 2 && (faces[0] == round || faces[1] == round) && other &&
            !made.count(other))
            contact = contact ? nullptr : edge;
    }
    return contact;
}

double LengthOf(const IwEdge& edge, double from, double to)
{
    const IwExtent1d interval = edge.GetInterval();
    double length = 0;
    return IwCurveLength(*edge.GetCurve(), interval, 1e-9 * (1 + interval.GetLength()), length) == IW_SUCCESS
               ? length * std::abs(to - from)
               : 0;
}

// A round's rails as its blend is swept along them: its contacts, the sides they give (lengthened past a
// mitre or a face crossed at an end), the end edges at its first and last sections and those sections.
// Told for every round before any is replaced, so that a blend swept on past a joint follows its
// neighbour's rails as the neighbour's own blend does, each side lengthened by its own amount.
struct Rails
{
    IwEdge* contacts[2] = {nullptr, nullptr};
    BlendSide sides[2];
    bool closed = false, mitred[2] = {false, false};
    std::vector<IwEdge*> atSection[2];
    std::unique_ptr<IwBSplineCurve> sections[2];
};

// The neighbour's sides past the round's end, each continuing the round's side that ends at the same vertex
// and running away from the joint over the neighbour's first few section steps there, as the neighbour's
// rails (`next`, lengthened at their far ends by their own amounts) place them. False when a side does not
// continue in a contact of the neighbour. `refinement` divides the step.
bool GetBeyond(const BlendSide sides[2], int end, const IwEdge* joint, const IwFace* neighbour, const Rails& next,
               const std::set<const IwFace*>& made, int refinement, Beyond& beyond)
{
    RailEnd rail, nextStart;
    if (!GetRailEnd(sides, end, rail) || !GetRailEnd(next.sides, 0, nextStart))
        return false;
    double own = 0, theirs = 0, rails = 0, nextRails = 0;
    int continued[2] = {-1, -1};
    for (int k = 0; k < 2; ++k)
    {
        const IwEdge* contact = ContactAt(rail.vertices[k], neighbour, joint, made);
        for (int j = 0; j < 2; ++j)
            if (contact && next.sides[j].edge == contact)
                continued[k] = j;
        if (continued[k] < 0)
            return false;
        const BlendSide& side = next.sides[continued[k]];
        own += LengthOf(*sides[k].edge, 0, 1);
        rails += LengthOf(*sides[k].edge, sides[k].from, sides[k].to);
        theirs += LengthOf(*side.edge, 0, 1);
        nextRails += LengthOf(*side.edge, side.from, side.to);
    }
    if (continued[0] == continued[1] || !(own > 0) || !(theirs > 0) || !(rails > 0) || !(nextRails > 0))
        return false;
    // The neighbour's sections by the joint lie this far apart in its rail parameters.
    const double step = std::min(own, theirs) / (c_SectionSpans * refinement), nextStep = step / nextRails;
    for (int k = 0; k < 2; ++k)
    {
        BlendSide side = next.sides[continued[k]];
        const double reach = c_OverlapSpans * nextStep * (side.to - side.from);
        // Run away from the joint: where the neighbour's rails end there, turned round.
        if (nextStart.vertices[continued[k]] != rail.vertices[k])
        {
            side.reversed = !side.reversed;
            side.from = 1 - side.to;
        }
        side.to = side.from + reach;
        beyond.sides[k] = side;
    }
    beyond.step = step / rails;
    return true;
}

// The sweeper's first section runs along the given one within the tolerance (either way round).
bool SameSection(const IwBSplineCurve& section, IwSurfaceSweeper&& sweeper, double tolerance)
{
    std::vector<IwBSplineCurve*> made;
    if (sweeper.SweepProfile(*GetIwContext(), {0.0}, made) != IW_SUCCESS || made.size() != 1)
        return false;
    const std::unique_ptr<IwBSplineCurve> other(made[0]);
    const IwExtent1d a = section.GetNaturalInterval(), b = other->GetNaturalInterval();
    double apart[2] = {0, 0};
    for (int i = 0; i <= 8; ++i)
        for (int way = 0; way < 2; ++way)
        {
            const double along = way == 0 ? b.min + i * b.GetLength() / 8 : b.max - i * b.GetLength() / 8;
            const double gap = (At(section, a.min + i * a.GetLength() / 8) - At(*other, along)).Length();
            apart[way] = std::max(apart[way], gap);
        }
    return std::min(apart[0], apart[1]) <= tolerance;
}

// The round's sweeper: the blend's sections, its first or last section held to a given curve where one is
// given (the section the neighbouring round of a chain laid on the end edge they share: both blends end on
// one curve, where faces that meet at the joint at a slight angle would give each its own), past such a
// joint the neighbour's own sections; round closed rails (a round all the way round a rim) the sections
// beyond either end are those the rails have there on their way round again. The blend, cut back to the
// rails' ends, then leaves its seam as it arrives, and meets its neighbour with the tangents both share.
class RoundSweeper : public IwSurfaceSweeper
{
public:
    // `beyond[k]` sweeps the sections past the end k (0 the first, 1 the last) over [0, 1], which reach
    // `reach[k]` past it in the rails' parameters; null where the blend stops at that end (or, on closed
    // rails, runs on over its own).
    RoundSweeper(IwSurfaceSweeper& sweeper, const IwBSplineCurve* const held[2], IwSurfaceSweeper* const beyond[2],
                 const double reach[2], bool closed)
        : m_sweeper(sweeper), m_held{held[0], held[1]}, m_beyond{beyond[0], beyond[1]}, m_reach{reach[0], reach[1]},
          m_closed(closed)
    {
    }

    IwStatus SweepProfile(IwContext& context, const std::vector<double>& parameters,
                          std::vector<IwBSplineCurve*>& sections) override
    {
        // Each parameter goes to the sweeper of its stretch: 0 the round's own, 1 and 2 past its ends.
        std::vector<double> along[3];
        std::vector<int> stretch;
        for (const double t : parameters)
        {
            const int k = t < 0 && m_beyond[0] ? 1 : t > 1 && m_beyond[1] ? 2 : 0;
            stretch.push_back(k);
            along[k].push_back(k == 1   ? -t / m_reach[0]
                               : k == 2 ? (t - 1) / m_reach[1]
                               : m_closed ? (t < 0 ? t + 1 : t > 1 ? t - 1 : t)
                                          : t);
        }
        std::vector<IwBSplineCurve*> made[3];
        IwSurfaceSweeper* const sweepers[3] = {&m_sweeper, m_beyond[0], m_beyond[1]};
        IwStatus status = IW_SUCCESS;
        for (int k = 0; k < 3; ++k)
            if (!along[k].empty() && status == IW_SUCCESS &&
                (sweepers[k]->SweepProfile(context, along[k], made[k]) != IW_SUCCESS ||
                 made[k].size() != along[k].size()))
                status = IW_ERR_GENERAL;
        if (status != IW_SUCCESS)
        {
            for (const std::vector<IwBSplineCurve*>& curves : made)
                for (IwBSplineCurve* curve : curves)
                    delete curve;
            return status;
        }
        std::size_t next[3] = {0, 0, 0};
        for (const int k : stretch)
            sections.push_back(made[k][next[k]++]);
        for (std::size_t i = 0; i < parameters.size(); ++i)
        {
            const IwBSplineCurve* held = parameters[i] == 0 ? m_held[0] : parameters[i] == 1 ? m_held[1] : nullptr;
            if (!held)
                continue;
            const IwExtent1d interval = sections[i]->GetNaturalInterval();
            if (held->GetNaturalInterval() != interval)
                return IW_ERR_GENERAL;
            auto* copy = static_cast<IwBSplineCurve*>(held->Copy(context));
            // Running from the sweep's first side to its second, as the section it replaces.
            const auto start = At(*sections[i], interval.min);
            if ((At(*copy, interval.max) - start).Length() < (At(*copy, interval.min) - start).Length())
                ReverseCurve(copy);
            delete sections[i];
            sections[i] = copy;
        }
        return IW_SUCCESS;
    }

private:
    IwSurfaceSweeper& m_sweeper;
    const IwBSplineCurve* m_held[2];
    IwSurfaceSweeper* m_beyond[2];
    double m_reach[2];
    bool m_closed;
};

// How the mitre closes the rail's end: by itself, joining the rail's two points, or with an end edge from
// its far vertex to the other point (which then goes into `runOut`). False when it does neither.
bool ClosesRailEnd(IwEdge* mitre, const RailEnd& rail, const std::vector<IwEdge*>& ends, RunOut& runOut)
{
    if (Joins(*mitre, rail.vertices[0], rail.vertices[1]))
        return true;
    for (int k = 0; k < 2; ++k)
    {
        const IwVertex* corner = OtherVertex(*mitre, rail.vertices[k]);
        if (mitre->GetStartVertex() != rail.vertices[k] && mitre->GetEndVertex() != rail.vertices[k])
            continue;
        for (IwEdge* end : ends)
            if (Joins(*end, corner, rail.vertices[1 - k]))
            {
                runOut.end = end;
                runOut.corner = const_cast<IwVertex*>(corner);
                return true;
            }
    }
    return false;
}

// Lengthens both rails past a mitre (or a face crossed) at one end, so that the blend reaches beyond the
// neighbouring blend it cuts through there: first the rail whose end lies back to level with the other
// (sections then run across the rails, not skewed along them), then both by half the chord between them.
void ExtendPast(BlendSide sides[2], int end, const RailEnd& rail)
{
    const BasePoint3D<double> out = (rail.outward[0] + rail.outward[1]).Normalized();
    const BasePoint3D<double> chord = rail.points[1] - rail.points[0];
    const double ahead = chord.Dot(out), margin = chord.Length() / 2;
    const double lengths[2] = {margin + std::max(0.0, ahead), margin + std::max(0.0, -ahead)};
    for (int k = 0; k < 2; ++k)
    {
        const IwEdge& edge = *sides[k].edge;
        const IwExtent1d interval = edge.GetInterval();
        IwPoint3d point;
        IwVector3d derivative;
        const bool atEdgeStart = (end == 0) != sides[k].reversed;
        edge.GetCurve()->Evaluate(atEdgeStart ? interval.min : interval.max, point, derivative);
        // As a fraction of the edge's interval, at the speed of its curve at that end.
        const double fraction = lengths[k] / (derivative.Length() * interval.GetLength());
        (end == 0 ? sides[k].from : sides[k].to) += end == 0 ? -fraction : fraction;
    }
}

// Past the steps shared by an end (`step` apart, in the rail parameters from that end), the sections' steps
// double until they reach the even spans' (`spans` of them): the cubic skinning through a short span next
// to a long one overshoots in the long one, by 0.002 off a contact (twice the model's tolerance) where a
// step refined eightfold at a joint met the even spans at once. None past a step as long as the even ones.
std::vector<double> GradedSteps(double step, int spans)
{
    std::vector<double> steps;
    double at = c_OverlapSpans * step;
    for (double gap = 2 * step; step > 0 && gap < 1.0 / spans && at + gap < 0.5; gap *= 2)
        steps.push_back(at += gap);
    return steps;
}

// How far from the end the steps of an end `step` apart reach, graded ones included.
double ReachOfSteps(double step, int spans)
{
    const std::vector<double> graded = GradedSteps(step, spans);
    return graded.empty() ? c_OverlapSpans * step : graded.back();
}

// The rail parameters of the blend's sections: both ends, where a rail lengthened past a mitre has its
// contact's end (so that the blend runs through the mitre's vertices), and evenly spaced between, none of
// these too near the others (`spans` the evenly spaced spans); where the sections run on past the end k, a
// few more on either side of it `step[k]` apart (0 where they do not), and from there steps growing to the
// even ones, which take over beyond them.
std::vector<double> SectionParameters(const BlendSide sides[2], const double step[2], int spans)
{
    std::vector<double> kept = {0, 1};
    for (int k = 0; k < 2; ++k)
        for (const double along : {0.0, 1.0})
            if (const double t = (along - sides[k].from) / (sides[k].to - sides[k].from); t > 1e-9 && t < 1 - 1e-9)
                kept.push_back(t);
    std::vector<double> overlap;
    for (int i = 1; i <= c_OverlapSpans; ++i)
    {
        if (step[0] > 0)
        {
            kept.push_back(i * step[0]);
            overlap.push_back(-i * step[0]);
        }
        if (step[1] > 0)
        {
            kept.push_back(1 - i * step[1]);
            overlap.push_back(1 + i * step[1]);
        }
    }
    double graded[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (const double t : GradedSteps(step[k], spans))
        {
            kept.push_back(k == 0 ? t : 1 - t);
            graded[k] = t;
        }
    std::vector<double> parameters = kept;
    for (int i = 1; i < spans; ++i)
    {
        const double t = static_cast<double>(i) / spans;
        if (t > graded[0] && t < 1 - graded[1] &&
            std::none_of(kept.begin(), kept.end(), [&](double end) { return std::abs(end - t) < 0.25 / spans; }))
            parameters.push_back(t);
    }
    parameters.insert(parameters.end(), overlap.begin(), overlap.end());
    std::sort(parameters.begin(), parameters.end());
    parameters.erase(std::unique(parameters.begin(), parameters.end(), [](double a, double b) { return b - a < 1e-9; }),
                     parameters.end());
    return parameters;
}

// The edge is the round's seam: both its uses on the round's side lie in the round's own loops (a round all
// the way round a rim, both contacts closed).
bool IsSeam(const IwEdge& edge, const IwFace& round)
{
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    int own = 0;
    for (const IwEdgeuse* use : uses)
    {
        const IwFaceuse* faceuse = use->GetLoopuse() ? use->GetLoopuse()->GetFaceuse() : nullptr;
        if (!faceuse || faceuse->GetFace() != &round)
            return false;
        own += faceuse->GetOrientation() == IW_OT_SAME ? 1 : 0;
    }
    return own == 2;
}

// The seam lies on the blend twice, as its first and last sections (the blend is not periodic, so
// projecting the seam cannot tell the two apart): each of the seam's uses gets the border line where the
// contact before it in its loop ends, running as the seam's curve does. False when a use does not follow a
// contact, or both follow their contacts to the same border.
bool LaySeamTrims(IwEdge* seam, const IwBSplineSurface& blend, const BlendSide sides[2])
{
    const IwExtent2d domain = blend.GetNaturalUVDomain();
    const IwExtent1d interval = seam->GetInterval();
    IwPoint3d start, atMin, atMax;
    if (seam->GetCurve()->EvaluatePoint(interval.min, start) != IW_SUCCESS ||
        blend.EvaluatePoint({domain.u.min, domain.v.min}, atMin) != IW_SUCCESS ||
        blend.EvaluatePoint({domain.u.max, domain.v.min}, atMax) != IW_SUCCESS)
        return false;
    // The sections run along u over the seam's interval, reversed where the seam's curve was turned round.
    const bool alongU = start.DistanceBetween(atMin) <= start.DistanceBetween(atMax);
    IwTArray<IwEdgeuse*> uses;
    seam->GetEdgeuses(uses);
    std::set<double> borders;
    for (IwEdgeuse* use : uses)
    {
        if (use->GetLoopuse()->GetFaceuse()->GetOrientation() != IW_OT_SAME)
            continue;
        const IwEdgeuse* before = use->GetPreviousInLoop();
        const int k = !before ? -1 : before->GetEdge() == sides[0].edge ? 0 : before->GetEdge() == sides[1].edge ? 1 : -1;
        if (k < 0)
            return false;
        // The contact's use runs up the rail (v from its first section to its last) when it runs along
        // its edge and the rail does too, or against both.
        const bool up = (before->GetOrientation() == IW_OT_SAME) != sides[k].reversed;
        const double v = up ? domain.v.max : domain.v.min;
        borders.insert(v);
        IwBSplineCurve* line = nullptr;
        const IwPoint3d from(alongU ? domain.u.min : domain.u.max, v, 0), to(alongU ? domain.u.max : domain.u.min, v, 0);
        if (IwBSplineCurve::CreateFromData(*GetIwContext(), 2, 1, {interval.min, interval.min, interval.max, interval.max},
                                           {from, to}, {}, line) != IW_SUCCESS)
            return false;
        use->SetParameterSpaceCurve(line);
    }
    return borders.size() == 2;
}

// The edge and its vertices allow its new curves to lie `apart` from one another: on the way to OCCT the
// edge then runs with them as they are, where one allowing less would have them reparametrised by OCCT's
// approximation, which costs many times what made them and ends no closer (the blend's border strays from
// the contact between its sections, a mitre's fit from the crossing, whatever the parametrisation).
void Allow(IwEdge& edge, double apart)
{
    if (apart > edge.GetTolerance())
        edge.SetTolerance(apart);
    for (IwVertex* vertex : {edge.GetStartVertex(), edge.GetEndVertex()})
        if (vertex && apart > vertex->GetTolerance())
            vertex->SetTolerance(apart);
}

// The use's edge lies on the blend along the line in its parameter plane from `from` (at the start of the
// edge's interval) to `to`, running with the edge: the use gets that line, checked along it against the
// edge within the tolerance (or the edge's own), which the edge then allows as far as found. A projection
// would give the same within the tolerance at many times the cost. False, the use left without a trim to
// be projected, where the line strays farther from the edge.
bool LayLine(IwEdgeuse* use, const IwBSplineSurface& blend, const IwPoint3d& from, const IwPoint3d& to,
             double tolerance)
{
    const IwEdge& edge = *use->GetEdge();
    const IwExtent1d interval = edge.GetInterval();
    const double allowed = std::max(edge.GetTolerance(), tolerance);
    constexpr int c_Checks = 16;
    double farthest = 0;
    for (int i = 0; i <= c_Checks; ++i)
    {
        const double f = static_cast<double>(i) / c_Checks;
        IwPoint3d onEdge, onBlend;
        if (edge.GetCurve()->EvaluatePoint(interval.min + f * interval.GetLength(), onEdge) != IW_SUCCESS ||
            blend.EvaluatePoint({from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)}, onBlend) != IW_SUCCESS ||
            onEdge.DistanceBetween(onBlend) > allowed)
            return false;
        farthest = std::max(farthest, onEdge.DistanceBetween(onBlend));
    }
    IwBSplineCurve* line = nullptr;
    if (IwBSplineCurve::CreateFromData(*GetIwContext(), 2, 1, {interval.min, interval.min, interval.max, interval.max},
                                       {from, to}, {}, line) != IW_SUCCESS)
        return false;
    use->SetParameterSpaceCurve(line);
    Allow(*use->GetEdge(), farthest);
    return true;
}

// A contact lies on the blend along its border at `u`, where the blend's rail parameter runs linearly with
// the edge's (its sections were taken there).
bool LayContactTrim(IwEdgeuse* use, const BlendSide& side, const IwBSplineSurface& blend, double u, double tolerance)
{
    const IwExtent1d interval = side.edge->GetInterval();
    const auto rail = [&](double s)
    {
        const double fraction = (s - interval.min) / interval.GetLength();
        return ((side.reversed ? 1 - fraction : fraction) - side.from) / (side.to - side.from);
    };
    return LayLine(use, blend, IwPoint3d(u, rail(interval.min), 0), IwPoint3d(u, rail(interval.max), 0), tolerance);
}

// The blend's normal (not of unit length) at the point's foot on it, by Newton's steps from `uv` kept
// inside its domain: once a step is below a millionth of the domain, the normal there from the derivatives
// that step was found from (to first order, which leaves far less than the allowance); none where the
// derivatives span no plane.
std::optional<IwVector3d> NormalAtFoot(const IwBSplineSurface& blend, const IwPoint3d& point, IwPoint2d uv)
{
    const IwExtent2d domain = blend.GetNaturalUVDomain();
    for (int i = 0; i < 8; ++i)
    {
        IwPoint3d at;
        IwVector3d d[5];
        if (blend.EvaluateDerivatives(uv, at, d) != IW_SUCCESS)
            return std::nullopt;
        const IwVector3d r = at - point;
        const double fu = r.Dot(d[0]), fv = r.Dot(d[1]);
        const double a = d[0].Dot(d[0]) + r.Dot(d[2]), b = d[0].Dot(d[1]) + r.Dot(d[3]), c = d[1].Dot(d[1]) + r.Dot(d[4]);
        const double det = a * c - b * b;
        if (!(std::abs(det) > 1e-300))
            return std::nullopt;
        const double du = std::clamp(uv.x - (c * fu - b * fv) / det, domain.u.min, domain.u.max) - uv.x;
        const double dv = std::clamp(uv.y - (a * fv - b * fu) / det, domain.v.min, domain.v.max) - uv.y;
        if (std::abs(du) / domain.u.GetLength() + std::abs(dv) / domain.v.GetLength() < 1e-6 || i == 7)
        {
            const IwVector3d normal = (d[0] + d[2] * du + d[3] * dv).Cross(d[1] + d[3] * du + d[4] * dv);
            return normal.Length() > 0 ? std::optional<IwVector3d>(normal) : std::nullopt;
        }
        uv = {uv.x + du, uv.y + dv};
    }
    return std::nullopt;
}

// Whether the blend meets its faces, and where it misses them first: in its plain spans, or in those by a
// joint.
enum class Meeting
{
    Meets,
    Misses,
    MissesByAJoint
};

// The blend meets the face of each side within the allowance at the contact's own points between its
// sections (halfway along each span between the rail parameters `sections`, and in the spans outside
// `plain` at their eighths too): there its border strays off the contact, which it follows at the
// sections, and the normal at the contact's foot on the blend turns with the blend's radius. Outside
// `plain` (by a joint, where the blend runs on over its neighbour's sections, which need not continue its
// own smoothly) the skinning rings from span to span, meeting the face about each span's middle and
// missing it most toward the span's ends (an eighth of a span from the joint by 0.49 degrees, where its
// quarters missed by 0.28). Side k runs along the blend's border at `borders[k]`.
Meeting MeetsItsFaces(const IwBSplineSurface& blend, const BlendSide sides[2], const double borders[2],
                      const std::vector<double>& sections, const IwExtent1d& plain)
{
    static const std::vector<double> c_Middle = {0.5}, c_Eighths = {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875};
    const double least = std::cos(c_ContactAllowance * M_PI / 180);
    for (int k = 0; k < 2; ++k)
    {
        const BlendSide& side = sides[k];
        const IwExtent1d interval = side.edge->GetInterval();
        for (std::size_t i = 0; i + 1 < sections.size(); ++i)
        {
            const bool byJoint = sections[i] < plain.min - 1e-12 || sections[i + 1] > plain.max + 1e-12;
            const Meeting miss = byJoint ? Meeting::MissesByAJoint : Meeting::Misses;
            for (const double w : byJoint ? c_Eighths : c_Middle)
            {
                const double t = sections[i] + w * (sections[i + 1] - sections[i]);
                const double fraction = side.from + t * (side.to - side.from);
                if (t <= 0 || t >= 1 || fraction <= 0 || fraction >= 1)
                    continue;
                const double s = interval.min + (side.reversed ? 1 - fraction : fraction) * interval.GetLength();
                IwPoint3d point, uv;
                IwVector3d face;
                if (side.edge->GetCurve()->EvaluatePoint(s, point) != IW_SUCCESS ||
                    side.trim->EvaluatePoint(s, uv) != IW_SUCCESS ||
                    side.surface->EvaluateNormal({uv.x, uv.y}, face) != IW_SUCCESS)
                    return miss;
                const std::optional<IwVector3d> normal = NormalAtFoot(blend, point, {borders[k], t});
                if (!normal || std::abs(face.Dot(*normal)) < least * face.Length() * normal->Length())
                    return miss;
            }
        }
    }
    return Meeting::Meets;
}

// An end edge, the blend's section at `v` or a half of it, lies on the blend along its border there, where
// the blend's parameter across runs linearly with the section's (either way: the edge's copy of the section
// runs its own way, and the blend may be swept from either side; told by the edge's ends, since a half's
// end at the section's middle lies there either way).
bool LaySectionTrim(IwEdgeuse* use, const IwBSplineSurface& blend, double v, double tolerance)
{
    const IwEdge& edge = *use->GetEdge();
    const IwExtent1d whole = edge.GetCurve()->GetNaturalInterval(), interval = edge.GetInterval();
    const IwExtent1d across = blend.GetNaturalUVDomain().u;
    const auto u = [&](double t, bool reversed)
    {
        const double fraction = (t - whole.min) / whole.GetLength();
        return across.min + (reversed ? 1 - fraction : fraction) * across.GetLength();
    };
    double apart[2] = {0, 0};
    for (const double t : {interval.min, interval.max})
        for (const bool reversed : {false, true})
        {
            IwPoint3d onEdge, onBlend;
            if (edge.GetCurve()->EvaluatePoint(t, onEdge) != IW_SUCCESS ||
                blend.EvaluatePoint({u(t, reversed), v}, onBlend) != IW_SUCCESS)
                return false;
            apart[reversed] += onEdge.DistanceBetween(onBlend);
        }
    const bool reversed = apart[1] < apart[0];
    return LayLine(use, blend, IwPoint3d(u(interval.min, reversed), v, 0), IwPoint3d(u(interval.max, reversed), v, 0),
                   tolerance);
}

// The edges between two of the rounds that do not meet tangentially (a round's neighbour in a tangent
// chain meets it tangentially).
std::vector<IwEdge*> Mitres(const std::vector<IwFace*>& rounds, const std::set<const IwFace*>& made)
{
    std::vector<IwEdge*> mitres;
    for (IwFace* round : rounds)
    {
        IwTArray<IwEdge*> edges;
        round->GetEdges(edges);
        for (IwEdge* edge : edges)
            if (const IwFace* other = OtherFace(edge, round); other && made.count(other) &&
                                                             !MeetTangentially(edge, round, other) &&
                                                             std::find(mitres.begin(), mitres.end(), edge) == mitres.end())
                mitres.push_back(edge);
    }
    return mitres;
}

// The round's rails; where it ends in a mitre they run on past it, the blend to be cut there once the blend
// beyond is made too (and where it runs out on a face beyond the mitre, to be cut by that face, added to
// the run-outs); where its end section would leave the face it runs out on, they run on past that face, to
// be cut by it (added to the crossings).
bool PlanRails(IwFace* round, const Made& fillet, int continuity, double bulge, double tolerance, Rails& rails,
               Replacing& replacing)
{
    // The round touches the faces it joins (contacts); it ends at a corner patch, at the next round of a
    // tangent chain, where it runs out on a face, or in a mitre where it meets another round at an angle.
    IwTArray<IwEdge*> edges;
    round->GetEdges(edges);
    std::vector<IwEdge*> contacts, ends, ownMitres;
    for (IwEdge* edge : edges)
    {
        const IwFace* other = OtherFace(edge, round);
        const bool made = other && (fillet.rounds.count(other) || fillet.corners.count(other));
        if (std::find(fillet.mitres.begin(), fillet.mitres.end(), edge) != fillet.mitres.end())
            ownMitres.push_back(edge);
        else
            (!made && other && MeetTangentially(edge, round, other) ? contacts : ends).push_back(edge);
    }
    if (contacts.size() != 2)
        return false;
    rails.contacts[0] = contacts[0];
    rails.contacts[1] = contacts[1];

    // The second contact runs the way the first does.
    const IwExtent1d i0 = contacts[0]->GetInterval(), i1 = contacts[1]->GetInterval();
    const auto s0 = At(*contacts[0]->GetCurve(), i0.min), e0 = At(*contacts[0]->GetCurve(), i0.max);
    const auto s1 = At(*contacts[1]->GetCurve(), i1.min), e1 = At(*contacts[1]->GetCurve(), i1.max);
    // Closed contacts (a round all the way round a rim) start where the seam joins them: their directions
    // there tell.
    IwPoint3d p0, p1;
    IwVector3d d0, d1;
    const bool closed = contacts[0]->GetStartVertex() == contacts[0]->GetEndVertex() &&
                        contacts[1]->GetStartVertex() == contacts[1]->GetEndVertex();
    rails.closed = closed;
    const bool reversed =
        closed ? contacts[0]->GetCurve()->Evaluate(i0.min, p0, d0) == IW_SUCCESS &&
                     contacts[1]->GetCurve()->Evaluate(i1.min, p1, d1) == IW_SUCCESS && d0.Dot(d1) < 0
               : (s0 - e1).Length() + (e0 - s1).Length() < (s0 - s1).Length() + (e0 - e1).Length();
    BlendSide* sides = rails.sides;
    if (!GetBlendSide(contacts[0], false, sides[0], OtherFace(contacts[0], round)) ||
        !GetBlendSide(contacts[1], reversed, sides[1], OtherFace(contacts[1], round)))
        return false;
    for (int k = 0; k < 2; ++k)
        StopAtJoints(sides[k], fillet.joints);
    // A mitre closes one end of the rails, by itself or with the edge where the round runs out on a face
    // beyond it, and the blend reaches past it; an end has one mitre at most and then no other end edges.
    bool* mitred = rails.mitred;
    for (IwEdge* mitre : ownMitres)
    {
        RailEnd rail[2];
        RunOut runOut{round, nullptr, nullptr};
        const auto closes = [&](int end)
        { return GetRailEnd(sides, end, rail[end]) && ClosesRailEnd(mitre, rail[end], ends, runOut); };
        const int end = closes(0) ? 0 : closes(1) ? 1 : -1;
        if (end < 0 || mitred[end])
            return false;
        mitred[end] = true;
        ExtendPast(sides, end, rail[end]);
        if (runOut.end)
        {
            ends.erase(std::find(ends.begin(), ends.end(), runOut.end));
            replacing.runOuts.push_back(runOut);
        }
    }
    // The end edges at each section, where the round runs out on a face or meets a corner patch or the next
    // round of its chain: one at each, none where the round ends in a mitre; a round all the way round a rim
    // has its seam at both, taken as the first section. Told by the sections the blend would end in.
    std::vector<IwBSplineCurve*> made;
    if (BlendSweeper(sides[0], sides[1], continuity, bulge, std::nullopt).SweepProfile(*GetIwContext(), {0.0, 1.0}, made) !=
            IW_SUCCESS ||
        made.size() != 2)
        return false;
    std::unique_ptr<IwBSplineCurve>* sections = rails.sections;
    sections[0].reset(made[0]);
    sections[1].reset(made[1]);
    std::vector<IwEdge*>* atSection = rails.atSection;
    for (IwEdge* end : ends)
    {
        const auto gap = [&](int k)
        {
            double least = 1e300;
            for (const IwVertex* vertex : {end->GetStartVertex(), end->GetEndVertex()})
                for (const double t : {0.0, 1.0})
                    least = std::min(least, (Point(*vertex) - At(*sections[k], t)).Length());
            return least;
        };
        atSection[IsSeam(*end, *round) || gap(0) <= gap(1) ? 0 : 1].push_back(end);
    }
    // Where the round runs out on a face that its section would leave, the blend runs on past the face.
    for (int k = 0; k < 2; ++k)
    {
        if (atSection[k].size() != 1 || mitred[k] || IsSeam(*atSection[k][0], *round))
            continue;
        IwEdge* end = atSection[k][0];
        const IwFace* other = OtherFace(end, round);
        if (other && !fillet.rounds.count(other) && !fillet.corners.count(other) &&
            !LiesOn(*sections[k], *end, *other, tolerance))
        {
            RailEnd rail;
            if (!GetRailEnd(sides, k, rail))
                return false;
            ExtendPast(sides, k, rail);
            replacing.crossings.push_back({round, end, other});
            atSection[k].clear();
        }
    }
    return true;
}

// Replaces the round's surface by its blend along its rails; where it meets the next round of its chain it
// runs on past the joint over the neighbour's rails (`planned`), and is cut back.
bool ReplaceRound(IwFace* round, Rails& rails, const std::map<const IwFace*, Rails>& planned, const Made& fillet,
                  int continuity, double bulge, double tolerance, Replacing& replacing)
{
    BlendSide* sides = rails.sides;
    std::unique_ptr<IwBSplineCurve>* sections = rails.sections;
    std::vector<IwEdge*>* atSection = rails.atSection;
    const bool* mitred = rails.mitred;
    const bool closed = rails.closed;
    // An end takes the section the next round of its chain laid on their edge already, and the blend runs on
    // past it over the neighbour's sections, `step` apart by the joint (`joints[k]` their end edge), refined
    // there where the neighbour refined it.
    const IwBSplineCurve* held[2] = {nullptr, nullptr};
    std::optional<Beyond> beyond[2];
    const IwEdge* joints[2] = {nullptr, nullptr};
    double step[2] = {0, 0};
    const auto getBeyond = [&](int k, int refinement)
    {
        const IwFace* other = OtherFace(atSection[k][0], round);
        const auto next = planned.find(other);
        return next != planned.end() && GetBeyond(sides, k, atSection[k][0], other, next->second, fillet.rounds,
                                                  refinement, beyond[k].emplace());
    };
    for (int k = 0; k < 2; ++k)
    {
        if (atSection[k].size() != 1 || mitred[k] || IsSeam(*atSection[k][0], *round))
            continue;
        IwEdge* end = atSection[k][0];
        const IwFace* other = OtherFace(end, round);
        if (replacing.laid.count(end))
            held[k] = static_cast<const IwBSplineCurve*>(end->GetCurve());
        if (other && fillet.rounds.count(other))
        {
            if (!getBeyond(k, replacing.refined.count(end) ? c_JointRefinement : 1))
                return false;
            // Where both rounds would lay the same section at the joint, they meet without a crease as they
            // are.
            if (SameSection(*sections[k],
                            BlendSweeper(beyond[k]->sides[0], beyond[k]->sides[1], continuity, bulge, std::nullopt),
                            tolerance))
                beyond[k].reset();
            else
            {
                step[k] = beyond[k]->step;
                joints[k] = end;
            }
        }
    }
    // The blend faces the way the round does, so that the face's uses keep their sides: swept from the
    // other contact when the first way round turns it over.
    const std::optional<BasePoint3D<double>> before = NormalAlong(*round, *rails.contacts[0], *round->GetSurface());
    std::unique_ptr<IwBSplineSurface> blend;
    bool swappedBlend = false;
    // Swept through `spans` evenly spaced sections: false where the sweep fails; `meeting` whether the blend
    // meets its faces. The steps by a joint stay those both rounds there share.
    Meeting meeting = Meeting::Misses;
    const auto sweep = [&](int spans)
    {
        const double span = closed ? 1.0 / spans : 0;
        double spanStep[2] = {span, span};
        for (int k = 0; k < 2; ++k)
            if (beyond[k])
                spanStep[k] = step[k];
        const std::vector<double> parameters = SectionParameters(sides, spanStep, spans);
        for (const bool swapped : {false, true})
        {
            swappedBlend = swapped;
            BlendSweeper blendSweeper(sides[swapped ? 1 : 0], sides[swapped ? 0 : 1], continuity, bulge, std::nullopt);
            std::optional<BlendSweeper> next[2];
            IwSurfaceSweeper* past[2] = {nullptr, nullptr};
            for (int k = 0; k < 2; ++k)
                if (beyond[k])
                    past[k] = &next[k].emplace(beyond[k]->sides[swapped ? 1 : 0], beyond[k]->sides[swapped ? 0 : 1],
                                               continuity, bulge, std::nullopt);
            const double reach[2] = {c_OverlapSpans * spanStep[0], c_OverlapSpans * spanStep[1]};
            RoundSweeper sweeper(blendSweeper, held, past, reach, closed);
            sweeper.SetSectionParameters(parameters);
            IwBSplineSurface* surface = nullptr;
            if (!before || sweeper.CreateRailSweep(*GetIwContext(), surface) != IW_SUCCESS)
                return false;
            blend.reset(surface);
            if ((spanStep[0] > 0 || spanStep[1] > 0) &&
                blend->TrimWithDomain({blend->GetNaturalUVDomain().u, {0, 1}}) != IW_SUCCESS)
                return false;
            const IwExtent2d domain = blend->GetNaturalUVDomain();
            IwVector3d normal;
            if (blend->EvaluateNormal({swapped ? domain.u.max : domain.u.min, (domain.v.min + domain.v.max) / 2},
                                      normal) != IW_SUCCESS)
                return false;
            if (BasePoint3D<double>{normal.x, normal.y, normal.z}.Dot(*before) > 0)
            {
                const double borders[2] = {swapped ? domain.u.max : domain.u.min, swapped ? domain.u.min : domain.u.max};
                std::vector<IwBSplineCurve*> made;
                if (sweeper.SweepProfile(*GetIwContext(), {0.0, 1.0}, made) != IW_SUCCESS || made.size() != 2)
                    return false;
                sections[0].reset(made[0]);
                sections[1].reset(made[1]);
                // The spans by a joint, the steps both rounds share and those growing from them, are checked
                // at their eighths too.
                const IwExtent1d plain{beyond[0] ? ReachOfSteps(step[0], spans) : 0,
                                       beyond[1] ? 1 - ReachOfSteps(step[1], spans) : 1};
                meeting = MeetsItsFaces(*blend, sides, borders, parameters, plain);
                return true;
            }
            blend.reset();
        }
        return false;
    };
    // A miss by a joint: more sections the round's own way leave the steps there as they are (so that the two
    // blends do not part). The first of the joint's rounds to be made refines the step both share there and
    // is swept again from the first count of sections; the second, or a refined step that misses, fails.
    const auto refine = [&]
    {
        bool refined = false;
        for (int k = 0; k < 2; ++k)
            if (joints[k] && !held[k] && !replacing.refined.count(joints[k]))
            {
                if (!getBeyond(k, c_JointRefinement))
                    return false;
                step[k] = beyond[k]->step;
                replacing.refined.insert(joints[k]);
                refined = true;
            }
        return refined;
    };
    for (int spans = c_SectionSpans; meeting != Meeting::Meets;)
    {
        if (!sweep(spans))
            return false;
        if (meeting == Meeting::MissesByAJoint)
        {
            if (!refine())
                return false;
            spans = c_SectionSpans;
        }
        else if (meeting == Meeting::Misses && (spans *= 2) > c_MostSectionSpans)
            return false;
    }
    if (!blend)
        return false;
    for (int k = 0; k < 2; ++k)
    {
        if (!atSection[k].empty() && (mitred[k] || !LayAlong(atSection[k], *sections[k], fillet.corners)))
            return false;
        replacing.laid.insert(atSection[k].begin(), atSection[k].end());
    }
    // The first side of the sweep runs along the blend's first section end.
    const IwExtent1d across = blend->GetNaturalUVDomain().u;
    for (int k = 0; k < 2; ++k)
    {
        IwTArray<IwEdgeuse*> uses;
        rails.contacts[k]->GetEdgeuses(uses);
        for (IwEdgeuse* use : uses)
            if (use->GetLoopuse() && use->GetLoopuse()->GetFaceuse()->GetFace() == round &&
                (use->GetLoopuse()->GetFaceuse()->GetOrientation() != IW_OT_SAME ||
                 !LayContactTrim(use, sides[k], *blend, (k == 0) != swappedBlend ? across.min : across.max, tolerance)))
                use->SetParameterSpaceCurve(nullptr);
    }
    // The end edges lie on the blend along its first and last sections: as its border lines there, the
    // seam's two uses as the seam's own (projection cannot tell those apart).
    const IwBSplineSurface& surface = *blend;
    const IwExtent1d along = surface.GetNaturalUVDomain().v;
    if (round->SetSurface(blend.release()) != IW_SUCCESS)
        return false;
    for (int k = 0; k < 2; ++k)
        for (IwEdge* end : atSection[k])
        {
            if (IsSeam(*end, *round))
            {
                if (!LaySeamTrims(end, surface, sides))
                    return false;
                continue;
            }
            IwTArray<IwEdgeuse*> uses;
            end->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
                if (use->GetLoopuse() && use->GetLoopuse()->GetFaceuse()->GetFace() == round &&
                    use->GetLoopuse()->GetFaceuse()->GetOrientation() == IW_OT_SAME && !use->GetParameterSpaceCurve())
                    LaySectionTrim(use, surface, k == 0 ? along.min : along.max, tolerance);
        }
    return true;
}

// The curve where the faces' surfaces cross between the edge's vertices becomes the edge's, with its curves
// in their parameter planes, as far apart as the edge then allows.
bool CutAlong(IwEdge* edge, const IwFace& first, const IwFace& second, double tolerance)
{
    IwCurve *curve = nullptr, *onFirst = nullptr, *onSecond = nullptr;
    double apart = 0;
    if (!edge->GetStartVertex() || !edge->GetEndVertex() ||
        IwIntersectBlendsBetween(*GetIwContext(), *first.GetSurface(), *second.GetSurface(),
                                 edge->GetStartVertex()->GetPoint(), edge->GetEndVertex()->GetPoint(), tolerance,
                                 curve, onFirst, onSecond, apart) != IW_SUCCESS)
        return false;
    Allow(*edge, apart);
    std::unique_ptr<IwCurve> trims[2] = {std::unique_ptr<IwCurve>(onFirst), std::unique_ptr<IwCurve>(onSecond)};
    edge->SetCurve(curve);
    edge->SetInterval(curve->GetNaturalInterval());
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    // The uses in the faces' same-side loops carry the trims (as the projection of missing trims makes them).
    for (IwEdgeuse* use : uses)
    {
        const IwFaceuse* faceuse = use->GetLoopuse() ? use->GetLoopuse()->GetFaceuse() : nullptr;
        const int k = !faceuse || faceuse->GetOrientation() != IW_OT_SAME ? -1
                      : faceuse->GetFace() == &first                       ? 0
                      : faceuse->GetFace() == &second                      ? 1
                                                                           : -2;
        if (k == -2 || (k >= 0 && !trims[k]))
            return false;
        use->SetParameterSpaceCurve(k >= 0 ? trims[k].release() : nullptr);
    }
    return !trims[0] && !trims[1];
}

// Where the round runs out on a face beyond a mitre: the corner between the mitre and the end edge moves
// to where the neighbouring blend's contact with that face crosses the round's blend (the contact lengthened
// or shortened to it), and the end edge becomes the curve where the blend crosses the face.
bool CutRunOut(const RunOut& runOut, double tolerance)
{
    const IwFace* face = OtherFace(runOut.end, runOut.round);
    if (!face)
        return false;
    IwTArray<IwEdge*> edges;
    runOut.corner->GetEdges(edges);
    IwEdge* contact = nullptr;
    for (IwEdge* edge : edges)
    {
        IwTArray<IwFace*> faces;
        edge->GetFaces(faces);
        if (edge != runOut.end && faces.GetSize() == 2 && (faces[0] == face || faces[1] == face))
            contact = contact ? nullptr : edge;
    }
    if (!contact || contact->GetStartVertex() == contact->GetEndVertex())
        return false;
    const bool atStart = contact->GetStartVertex() == runOut.corner;
    IwExtent1d interval = contact->GetInterval();
    double t = atStart ? interval.min : interval.max;
    const double reach = 2 * (Point(*runOut.corner) - Point(*OtherVertex(*runOut.end, runOut.corner))).Length();
    IwPoint3d moved;
    if (IwCrossingNear(*contact->GetCurve(), *runOut.round->GetSurface(), reach, tolerance, t) != IW_SUCCESS ||
        contact->GetCurve()->EvaluatePoint(t, moved) != IW_SUCCESS)
        return false;
    (atStart ? interval.min : interval.max) = t;
    if (!(interval.max > interval.min))
        return false;
    runOut.corner->SetPoint(moved);
    DropTrims(contact);
    contact->SetInterval(interval);
    return CutAlong(runOut.end, *runOut.round, *face, tolerance);
}

// The joints where two rounds meet whose contacts with a face both touch end apart by more than the
// tolerance, with where those contacts cross (none where they do not cross near their ends); each such
// joint is cut as a mitre. Both blends then end exactly on their faces, the joint between them creased as
// the faces beside it are (a round's own sections, held across a kinked joint, would bow off the rails).
void FindJoints(const std::vector<IwFace*>& rounds, Made& made, double tolerance)
{
    std::set<const IwVertex*> seen;
    for (IwFace* round : rounds)
    {
        IwTArray<IwEdge*> edges;
        round->GetEdges(edges);
        for (IwEdge* edge : edges)
        {
            const IwFace* neighbour = OtherFace(edge, round);
            if (!neighbour || !made.rounds.count(neighbour))
                continue;
            for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
            {
                const IwFace* pair[2] = {round, neighbour};
                Joint joint{vertex, {}, {}, {}};
                for (int k = 0; k < 2; ++k)
                    joint.contacts[k] = const_cast<IwEdge*>(ContactAt(vertex, pair[k], edge, made.rounds));
                const auto open = [](const IwEdge* contact)
                { return contact && contact->GetStartVertex() != contact->GetEndVertex(); };
                if (!vertex || !seen.insert(vertex).second || !open(joint.contacts[0]) || !open(joint.contacts[1]) ||
                    OtherFace(joint.contacts[0], round) != OtherFace(joint.contacts[1], neighbour))
                    continue;
                BasePoint3D<double> ends[2];
                double reach = 0;
                for (int k = 0; k < 2; ++k)
                {
                    const IwEdge& contact = *joint.contacts[k];
                    const IwExtent1d interval = contact.GetInterval();
                    joint.at[k] = contact.GetStartVertex() == vertex ? interval.min : interval.max;
                    ends[k] = At(*contact.GetCurve(), joint.at[k]);
                    reach = std::max(reach, (ends[k] - Point(*vertex)).Length());
                }
                // The crossing lies within a few times the gap of both ends, inside the contacts run on by
                // half their lengths.
                if ((ends[0] - ends[1]).Length() <= tolerance ||
                    IwCurvesCrossingNear(*joint.contacts[0]->GetCurve(), *joint.contacts[1]->GetCurve(), 4 * reach,
                                         tolerance / 100, joint.at[0], joint.at[1]) != IW_SUCCESS)
                    continue;
                bool near = true;
                for (int k = 0; k < 2; ++k)
                {
                    const IwExtent1d interval = joint.contacts[k]->GetInterval();
                    near = near && joint.at[k] > interval.min - interval.GetLength() / 2 &&
                           joint.at[k] < interval.max + interval.GetLength() / 2;
                }
                if (!near)
                    continue;
                const auto point = (At(*joint.contacts[0]->GetCurve(), joint.at[0]) +
                                    At(*joint.contacts[1]->GetCurve(), joint.at[1])) / 2;
                joint.point = {point.x, point.y, point.z};
                made.joints.push_back(joint);
                if (std::find(made.mitres.begin(), made.mitres.end(), edge) == made.mitres.end())
                    made.mitres.push_back(edge);
            }
        }
    }
}

// The contacts at each joint end where they cross, the vertex between them moved there.
bool MoveJoints(const std::vector<Joint>& joints)
{
    for (const Joint& joint : joints)
    {
        for (int k = 0; k < 2; ++k)
        {
            IwEdge* contact = joint.contacts[k];
            IwExtent1d interval = contact->GetInterval();
            (contact->GetStartVertex() == joint.vertex ? interval.min : interval.max) = joint.at[k];
            if (!(interval.max > interval.min))
                return false;
            DropTrims(contact);
            contact->SetInterval(interval);
        }
        joint.vertex->SetPoint(joint.point);
    }
    return true;
}

// The mitre's edge becomes the curve where the blends on either side cut through each other.
bool CutMitre(IwEdge* mitre, double tolerance)
{
    IwTArray<IwFace*> faces;
    mitre->GetFaces(faces);
    return faces.GetSize() == 2 && CutAlong(mitre, *faces[0], *faces[1], tolerance);
}
} // namespace

bool ReplaceRoundsByBlends(IwBrep* brep, int continuity, double bulge)
{
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::vector<IwFace*> rounds;
    for (IwFace* face : faces)
        if (!GetAncestorAttribute(face))
            rounds.push_back(face);
    return ReplaceRoundsByBlends(brep, rounds, {}, continuity, bulge, brep->GetTolerance()) &&
           brep->CheckTopology() == IW_SUCCESS;
}

bool ReplaceRoundsByBlends(IwBrep* brep, const std::vector<IwFace*>& rounds, const std::vector<IwFace*>& corners,
                           int continuity, double bulge, double cutTolerance)
{
    if (rounds.empty())
        return false;
    Made made{{rounds.begin(), rounds.end()}, {corners.begin(), corners.end()}, {}, {}};
    made.mitres = Mitres(rounds, made.rounds);
    FindJoints(rounds, made, brep->GetTolerance());
    Replacing replacing;
    std::map<const IwFace*, Rails> planned;
    for (IwFace* round : rounds)
        if (!PlanRails(round, made, continuity, bulge, brep->GetTolerance(), planned[round], replacing))
            return false;
    for (IwFace* round : rounds)
        if (!ReplaceRound(round, planned[round], planned, made, continuity, bulge, brep->GetTolerance(), replacing))
            return false;
    if (!MoveJoints(made.joints))
        return false;
    // The corners where rounds run out beyond mitres move first: the mitres end there.
    for (const RunOut& runOut : replacing.runOuts)
        if (!CutRunOut(runOut, cutTolerance))
            return false;
    for (IwEdge* mitre : made.mitres)
        if (!CutMitre(mitre, cutTolerance))
            return false;
    for (const Crossing& crossing : replacing.crossings)
        if (!CutAlong(crossing.end, *crossing.round, *crossing.face, cutTolerance))
            return false;
    if (IwTrimmingTools::CreateUVTrimCurves(brep) != IW_SUCCESS)
        return false;
    // The corner patches fill what the blends' end sections leave between them.
    // Above G1 the corner patches come cut into pieces from their centres, which are built to the blends'
    // continuity.
    const auto fill = continuity == 1 ? IwFillCornerFaces : IwFillCornerPieces;
    return corners.empty() || (fill(*brep, corners, continuity) == IW_SUCCESS &&
                               IwTrimmingTools::CreateUVTrimCurves(brep) == IW_SUCCESS);
}
