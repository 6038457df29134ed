// Times the independent reader (npm rhino3dm) opening 3DM files from memory.
// Usage: node opennurbs_time_rhino3dm.js <rhino3dm module dir> <repeats> file...
// Prints one line per file: "<path> <seconds per read>".
const rhino3dm = require(process.argv[2]);
const fs = require('fs');
const repeats = parseInt(process.argv[3], 10);
rhino3dm().then((rh) => {
  for (const path of process.argv.slice(4)) {
    const bytes = fs.readFileSync(path);
    rh.File3dm.fromByteArray(bytes).delete();  // warm up
    const start = process.hrtime.bigint();
    for (let i = 0; i < repeats; i++) rh.File3dm.fromByteArray(bytes).delete();
    const seconds = Number(process.hrtime.bigint() - start) / 1e9 / repeats;
    console.log(`${path} ${seconds}`);
  }
});
