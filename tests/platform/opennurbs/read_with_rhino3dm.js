// Prints what the independent reader (npm rhino3dm) sees in 3DM files, one
// fact a line, for the round-trip tests:
//   FILE path | VERSION v | LAYER name r g b id | OBJECT class name layer mode |
//   CV x y z w | KNOT k | POINT x y z | RADIUS r |
//   VIEW name perspective(0/1) camera-location camera-direction camera-up |
//   DIMSTYLE name<TAB>extension offset arrow centermark gap text-height<TAB>arrow-type<TAB>font face |
//   BREP faces edges loops vertices surfaces valid(0/1) |
//   EXTRUSION profiles capped-bottom capped-top, then its B-rep form's faces edges loops vertices valid
//   ANNOTATION class<TAB>plane origin, x and y axes<TAB>text<TAB>text height<TAB>kind's values<TAB>valid(0/1)
// With --detail after the module dir, also (per file, then per object):
//   UNITS unit-system | BBOX estimated box min max | TIGHTBOX exact box min max |
//   NURBSFORM degree cv-count rational(0/1) domain (curves), then SHAPE x y z at 17 even parameters |
//   VERTEX x y z (B-rep vertices) | EDGEMID x y z (B-rep edges at the middle of their domain) |
//   FACEBOX, FACETIGHTBOX estimated and exact box of a B-rep face | EXTRUSIONPOINT x y z (as for surfaces)
// Usage: node read_with_rhino3dm.js <rhino3dm module dir> [--detail] file...
const rhino3dm = require(process.argv[2]);
const fs = require('fs');
const num = (a) => a.map((x) => x.toPrecision(17)).join(' ');
const detail = process.argv[3] === '--detail';
const files = process.argv.slice(detail ? 4 : 3);
// Annotations need their style for a box: they give none here.
const box = (g, accurate) => {
  try {
    const b = g.getBoundingBox(accurate);
    return b && b.isValid ? num([...b.min, ...b.max]) : 'none';
  } catch (e) {
    return 'none';
  }
};
const curveClasses = new Set(['LineCurve', 'PolylineCurve', 'ArcCurve', 'PolyCurve', 'NurbsCurve']);

rhino3dm().then((rh) => {
  const out = [];
  for (const path of files) {
    out.push(`FILE ${path}`);
    const f = rh.File3dm.fromByteArray(fs.readFileSync(path));
    if (!f) { out.push('UNREADABLE'); continue; }
    out.push(`VERSION ${f.archiveVersion ?? ''}`);
    if (detail) out.push(`UNITS ${f.settings().modelUnitSystem.value ?? f.settings().modelUnitSystem}`);
    for (let i = 0; i < f.layers().count; i++) {
      const l = f.layers().get(i);
      out.push(`LAYER ${l.name} ${l.color.r} ${l.color.g} ${l.color.b} ${String(l.id).toUpperCase()}`);
    }
    for (let i = 0; i < f.dimstyles().count; i++) {
      const d = f.dimstyles().get(i);
      let face = '';
      try { face = d.getFont().familyName || ''; } catch (e) { face = ''; }
      out.push(`DIMSTYLE ${d.name}\t${num([d.extensionLineExtension, d.extensionLineOffset, d.arrowLength, d.centermarkSize, d.textGap, d.textHeight])}\t${d.arrowType1.value}\t${face}`);
    }
    for (let i = 0; i < f.views().count; i++) {
      const v = f.views().get(i), vp = v.getViewport();
      out.push(`VIEW ${v.name} ${vp.isPerspectiveProjection ? 1 : 0} ${num(vp.cameraLocation)} ${num(vp.cameraDirection)} ${num(vp.cameraUp)}`);
    }
    for (let i = 0; i < f.objects().count; i++) {
      const o = f.objects().get(i);
      const g = o.geometry(), a = o.attributes();
      const cls = g.constructor.name;
      out.push(`OBJECT ${cls} ${a.name || '-'} ${a.layerIndex} ${a.mode.value ?? a.mode} ${String(a.id).toUpperCase()}`);
      if (cls === 'Point') out.push(`POINT ${num(g.location)}`);
      if (detail) {
        out.push(`BBOX ${box(g, false)}`, `TIGHTBOX ${box(g, true)}`);
        if (curveClasses.has(cls)) {
          const n = g.toNurbsCurve();
          if (!n) {
            out.push('NURBSFORM none');
          } else {
            const d = n.domain;
            out.push(`NURBSFORM ${n.degree} ${n.points().count} ${n.isRational ? 1 : 0} ${num(d)}`);
            for (let k = 0; k <= 16; k++) out.push(`SHAPE ${num(n.pointAt(d[0] + (k / 16) * (d[1] - d[0])))}`);
          }
        }
        if (cls === 'Brep') {
          for (let k = 0; k < g.vertices().count; k++) out.push(`VERTEX ${num(g.vertices().get(k).location)}`);
          for (let k = 0; k < g.edges().count; k++) {
            const e = g.edges().get(k), d = e.domain;
            out.push(`EDGEMID ${num(e.pointAt((d[0] + d[1]) / 2))}`);
          }
          for (let k = 0; k < g.faces().count; k++)
            out.push(`FACEBOX ${box(g.faces().get(k), false)}`, `FACETIGHTBOX ${box(g.faces().get(k), true)}`);
        }
        if (cls === 'Extrusion') {
          const u = g.domain(0), v = g.domain(1);
          out.push(`EXTRUSIONPOINT ${num(g.pointAt((u[0] + 3 * u[1]) / 4, (3 * v[0] + v[1]) / 4))}`);
        }
      }
      if (cls === 'LineCurve') out.push(`POINT ${num(g.pointAtStart)}`, `POINT ${num(g.pointAtEnd)}`);
      if (cls === 'PolylineCurve') for (let k = 0; k < g.pointCount; k++) out.push(`POINT ${num(g.point(k))}`);
      if (cls === 'ArcCurve') out.push(`RADIUS ${g.radius.toPrecision(17)}`, `POINT ${num(g.pointAtStart)}`, `POINT ${num(g.pointAtEnd)}`);
      if (cls === 'PolyCurve') out.push(`POINT ${num(g.pointAtStart)}`, `POINT ${num(g.pointAtEnd)}`);
      if (cls === 'NurbsCurve') {
        for (let k = 0; k < g.points().count; k++) out.push(`CV ${num(g.points().get(k))}`);
        for (let k = 0; k < g.knots().count; k++) out.push(`KNOT ${g.knots().get(k).toPrecision(17)}`);
      }
      if (cls === 'Surface' || cls === 'RevSurface') {
        const u = g.domain(0), v = g.domain(1);
        out.push(`POINT ${num(g.pointAt((u[0] + 3 * u[1]) / 4, (3 * v[0] + v[1]) / 4))}`);
      }
      if (cls === 'Brep') {
        let loops = 0;
        for (let k = 0; k < g.faces().count; k++) loops += g.faces().get(k).loops.count;
        out.push(`BREP ${g.faces().count} ${g.edges().count} ${loops} ${g.vertices().count} ${g.surfaces().count} ${g.isValid ? 1 : 0}`);
      }
      if (cls === 'Extrusion') {
        const b = g.toBrep(false);
        let loops = 0;
        for (let k = 0; k < b.faces().count; k++) loops += b.faces().get(k).loops.count;
        out.push(`EXTRUSION ${g.profileCount} ${g.isCappedAtBottom ? 1 : 0} ${g.isCappedAtTop ? 1 : 0} ${b.faces().count} ${b.edges().count} ${loops} ${b.vertices().count} ${b.isValid ? 1 : 0}`);
      }
      if (/^(Dim|Text$|Leader$)/.test(cls)) {
        const p = g.plane, q = g.points;
        const pts = (names) => names.map((n) => num([q[n].X, q[n].Y, q[n].Z])).join(' ');
        let kind = '';
        if (cls === 'DimLinear') kind = pts(['defpt1', 'arrowpt1', 'defpt2', 'arrowpt2']);
        if (cls === 'DimRadial') kind = pts(['centerpt', 'radiuspt']);
        if (cls === 'DimAngular') kind = num([g.angle, g.radius]);
        if (cls === 'Leader') kind = q.map((v) => num([v.X, v.Y, v.Z])).join(' ');
        const text = /^Dim/.test(cls) ? '' : g.plainText;
        let height = '';
        try { height = g.getTextHeight(f.dimstyles().findId(g.dimensionStyleId)).toPrecision(17); } catch (e) { height = ''; }
        out.push(`ANNOTATION ${cls}\t${num([...p.origin, ...p.xAxis, ...p.yAxis])}\t${text}\t${height}\t${kind}\t${g.isValid ? 1 : 0}`);
      }
      if (cls === 'NurbsSurface') {
        for (let u = 0; u < g.points().countU; u++)
          for (let v = 0; v < g.points().countV; v++) out.push(`CV ${num(g.points().get(u, v))}`);
        for (let k = 0; k < g.knotsU().count; k++) out.push(`KNOT ${g.knotsU().get(k).toPrecision(17)}`);
        for (let k = 0; k < g.knotsV().count; k++) out.push(`KNOT ${g.knotsV().get(k).toPrecision(17)}`);
      }
    }
  }
  console.log(out.join('\n'));
});
