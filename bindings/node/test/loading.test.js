'use strict';
const assert = require('assert/strict');
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { test } = require('node:test');

const dvz = require('..');

test('the library under test is the one loaded', () => {
  const wanted = process.env.DIVOVIVAZEZO_LIBRARY;
  assert.ok(wanted, 'DIVOVIVAZEZO_LIBRARY names the library under test');
  assert.equal(dvz.libraryPath(), wanted);
  const mapped = new Set(fs.readFileSync('/proc/self/maps', 'utf8').split('\n')
    .filter((line) => line.includes('DIvOvivaZezo')).map((line) => line.slice(line.indexOf('/'))));
  assert.deepEqual([...mapped], [fs.realpathSync(wanted)]);
  assert.match(dvz.serviceAddress(), /^https:\/\//);
});

test('the package carries the version of its library', () => {
  const { version } = require('../package.json');
  assert.equal(version, dvz.libraryVersion());
});

function importWith(library) {
  return spawnSync(process.execPath, ['-e', 'require(process.argv[1])', path.join(__dirname, '..')],
    { env: { ...process.env, DIVOVIVAZEZO_LIBRARY: library }, encoding: 'utf8' });
}

test('a missing library is an error naming where it looked', (t) => {
  const missing = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'dvz-')), 'libDIvOvivaZezo.so.1');
  t.after(() => fs.rmSync(path.dirname(missing), { recursive: true }));
  const result = importWith(missing);
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /the DIvOvivaZezo shared library was not found/);
  assert.ok(result.stderr.includes(`${missing} (no such file)`) && result.stderr.includes('DIVOVIVAZEZO_LIBRARY'));
});

test('a library without the C interface is refused, and no other copy is tried', () => {
  const result = importWith('libm.so.6');
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /tried libm\.so\.6 \(.*dvz_/);
  assert.doesNotMatch(result.stderr, /libDIvOvivaZezo/);
});

test('the type declarations declare every export and nothing else', () => {
  const declarations = fs.readFileSync(path.join(__dirname, '..', 'index.d.ts'), 'utf8');
  const declared = [...declarations.matchAll(/^export declare (?:const|function|class) (\w+)/gm)].map((m) => m[1]);
  assert.deepEqual(declared.sort(), Object.keys(dvz).sort());
});
