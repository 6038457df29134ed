// Times the independent writer (npm rhino3dm) writing 3DM files it has read, as version 5 archives into
// memory. Usage: node save_3dm_time_rhino3dm.js <rhino3dm module dir> <repeats> file...
// Prints one line per file: "<path> <seconds per write>".
const rhino3dm = require(process.argv[2]);
const fs = require('fs');
const repeats = parseInt(process.argv[3], 10);
rhino3dm().then((rh) => {
  const options = new rh.File3dmWriteOptions();
  options.version = 5;
  for (const path of process.argv.slice(4)) {
    const model = rh.File3dm.fromByteArray(fs.readFileSync(path));
    model.toByteArrayOptions(options);  // warm up
    const start = process.hrtime.bigint();
    for (let i = 0; i < repeats; i++) model.toByteArrayOptions(options);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9 / repeats;
    console.log(`${path} ${seconds}`);
    model.delete();
  }
});
