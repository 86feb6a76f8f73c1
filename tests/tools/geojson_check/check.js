// Checks each GeoJSON file named on the command line with an independent
// validator; prints each issue and exits 1 when there is one.
'use strict';
const fs = require('fs');
const path = require('path');
const { getIssues } = require(path.join(__dirname, 'node_modules/@placemarkio/check-geojson'));

let failed = false;
for (const file of process.argv.slice(2)) {
  for (const issue of getIssues(fs.readFileSync(file, 'utf8'))) {
    console.log(`${file}: ${issue.message} (${issue.from}-${issue.to})`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
