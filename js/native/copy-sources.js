'use strict';
// Around `npm pack`: copies the library's headers and sources (include/
// and src/ of the repository) into csrc/, so that the tarball builds the
// addon on install; `--remove` takes the copy away again afterwards.
const fs = require('fs');
const path = require('path');

const js = path.join(__dirname, '..');
const repository = path.join(js, '..');
const target = path.join(js, 'csrc');
const kept = (name) => /\.(h|cpp)$/.test(name);

function copyTree(from, to) {
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const source = path.join(from, entry.name);
    if (entry.isDirectory()) copyTree(source, path.join(to, entry.name));
    else if (kept(entry.name)) {
      fs.mkdirSync(to, { recursive: true });
      fs.copyFileSync(source, path.join(to, entry.name));
    }
  }
}

fs.rmSync(target, { recursive: true, force: true });
if (process.argv[2] !== '--remove') {
  for (const folder of ['include', 'src']) {
    copyTree(path.join(repository, folder), path.join(target, folder));
  }
}
