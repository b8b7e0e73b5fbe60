'use strict';
// The Node-API addon, built by node-gyp into build/Release at install.
module.exports = require('../build/Release/velumor_native.node');
