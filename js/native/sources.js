'use strict';
// Tells binding.gyp where the library's C++ sources are: the repository's
// own src/ and include/ beside js/, or the copies a packed tarball carries
// in csrc/ (made by `npm pack`). Prints, for the word given:
//   root     the folder holding include/ and src/, relative to js/
//   sources  every .cpp under its src/, as the CMake build compiles them
const fs = require('fs');
const path = require('path');

const here = path.join(__dirname, '..');
const root = fs.existsSync(path.join(here, 'csrc', 'src')) ? 'csrc' : '..';

function cppFiles(folder) {
  return fs.readdirSync(path.join(here, folder), { withFileTypes: true })
    .flatMap((entry) => {
      const name = path.posix.join(folder, entry.name);
      if (entry.isDirectory()) return cppFiles(name);
      return entry.name.endsWith('.cpp') ? [name] : [];
    })
    .sort();
}

const word = process.argv[2];
if (word === 'root') console.log(root);
else if (word === 'sources') console.log(cppFiles(path.posix.join(root, 'src')).join('\n'));
else {
  console.error('usage: node native/sources.js root|sources');
  process.exit(2);
}
