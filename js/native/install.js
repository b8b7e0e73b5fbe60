'use strict';
// `npm install`: builds the addon with the node-gyp bundled in npm, offline
// against the running node's own headers when it has them. Without
// `--required`, a failed build only says that WebAssembly will serve, and
// the install goes on.
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const js = path.join(__dirname, '..');
const required = process.argv.includes('--required');

function nodeGyp() {
  if (process.env.npm_config_node_gyp) return process.env.npm_config_node_gyp;
  const npm = path.join(path.dirname(process.execPath), '..', 'lib', 'node_modules', 'npm');
  return path.join(npm, 'node_modules', 'node-gyp', 'bin', 'node-gyp.js');
}

// The prefix whose include/node holds this node's headers, if it has them.
function nodeDir() {
  if (process.env.npm_config_nodedir) return process.env.npm_config_nodedir;
  const prefix = path.join(path.dirname(process.execPath), '..');
  return fs.existsSync(path.join(prefix, 'include', 'node', 'node_api.h')) ? path.resolve(prefix) : null;
}

const args = [nodeGyp(), 'rebuild', '-j', process.env.VELUMOR_BUILD_JOBS || '2'];
const dir = nodeDir();
if (dir) args.push(`--nodedir=${dir}`);
const run = spawnSync(process.execPath, args, { cwd: js, encoding: 'utf8' });
if (run.status === 0) {
  console.log('velumor: native addon built');
  process.exit(0);
}
const log = `${run.stdout || ''}${run.stderr || ''}${run.error ? run.error.message : ''}`;
if (required) {
  process.stderr.write(log);
  console.error('velumor: the native addon failed to build');
  process.exit(1);
}
const wasm = fs.existsSync(path.join(js, 'dist', 'velumor_wasm.js'));
console.warn(`velumor: the native addon could not be built (${log.trim().split('\n').pop()}); ` +
             (wasm ? 'WebAssembly will serve' : 'and the WebAssembly module is missing too'));
process.exit(wasm ? 0 : 1);
