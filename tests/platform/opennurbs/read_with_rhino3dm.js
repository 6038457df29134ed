// Prints what the independent reader sees in a 3DM file, one fact a line:
//   VERSION v | LAYER name r g b | OBJECT class name layer mode | CV x y z w | KNOT k | POINT x y z
const rhino3dm = require(process.argv[2]);
rhino3dm().then((rh) => {
  const f = rh.File3dm.fromByteArray(require('fs').readFileSync(process.argv[3]));
  if (!f) { console.log('UNREADABLE'); return; }
  const out = [];
  out.push(`VERSION ${f.archiveVersion ?? ''}`);
  for (let i = 0; i < f.layers().count; i++) {
    const l = f.layers().get(i);
    out.push(`LAYER ${l.name} ${l.color.r} ${l.color.g} ${l.color.b}`);
  }
  for (let i = 0; i < f.objects().count; i++) {
    const o = f.objects().get(i);
    const g = o.geometry(), a = o.attributes();
    out.push(`OBJECT ${g.constructor.name} ${a.name || '-'} ${a.layerIndex} ${a.mode.value ?? a.mode}`);
    const n = g.constructor.name === 'NurbsCurve' ? g : (g.toNurbsCurve ? g.toNurbsCurve() : null);
    if (g.constructor.name === 'Point') out.push(`POINT ${g.location.join(' ')}`);
    if (g.constructor.name === 'LineCurve') out.push(`POINT ${g.pointAtStart.join(' ')}`, `POINT ${g.pointAtEnd.join(' ')}`);
    if (n && g.constructor.name === 'NurbsCurve') {
      for (let k = 0; k < n.points().count; k++) out.push(`CV ${n.points().get(k).join(' ')}`);
      for (let k = 0; k < n.knots().count; k++) out.push(`KNOT ${n.knots().get(k)}`);
    }
  }
  console.log(out.join('\n'));
});
