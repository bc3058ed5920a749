'use strict';
// The Torvia native layer for JavaScript clients (Node.js and Electron on Windows): one
// module per DLL, each loaded by the full path of its DLL (or the folder holding it).
//
//   const { hostutil } = require('torvia-native');
//   const host = hostutil.load('C:\\Program Files\\Torvia');
//
// See docs/JAVASCRIPT.md in the kit for the thread rules.
module.exports = {
    rtcbridge: require('./lib/rtcbridge'),
    hostutil: require('./lib/hostutil'),
    splashpage: require('./lib/splashpage'),
    camfeed: require('./lib/camfeed'),
};
