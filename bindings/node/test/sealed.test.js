'use strict';
const assert = require('assert/strict');
const { test } = require('node:test');

const dvz = require('..');
const { Backend, Kind, KeyRing, RequestError, Status } = dvz;
const { PATHS, bitanswerPayload, fnoPayload } = require('./independent-envelope');
const oracle = require('./independent-sealing');

const FNO_VALUES = ['RC-1', 'LC-2', 'host-7', 'Viewer Pro'];

// Addresses sealed by the library, with the path and payload that node's HPKE must find.
function sealedCases(publicKey) {
  return [
    ['bitanswer activation', dvz.sealedBitanswerAddress(publicKey, 'text'), bitanswerPayload('text')],
    ['bitanswer return', dvz.sealedBitanswerAddress(publicKey, 'back', Kind.RETURN), bitanswerPayload('back')],
    ['fno activation', dvz.sealedFnoAddress(publicKey, ...FNO_VALUES), fnoPayload(...FNO_VALUES)],
    ['fno return', dvz.sealedFnoAddress(publicKey, 'RC', '', 'm', 'p', Kind.RETURN), fnoPayload('RC', '', 'm', 'p')],
  ];
}

function pathOf(name) {
  return PATHS[name].slice(0, -'?request='.length);
}

test('addresses the library seals open with node\'s HPKE under their path, and with a KeyRing', () => {
  const key = oracle.keyPair();
  const ring = new KeyRing([Buffer.from(key.privateKey)]);
  for (const [name, address, payload] of sealedCases(key.publicKey)) {
    const prefix = dvz.serviceAddress() + PATHS[name];
    assert.ok(address.startsWith(prefix), address);
    const data = address.slice(prefix.length);
    assert.match(data, /^2[A-Za-z0-9_-]+$/);
    assert.deepEqual(oracle.openData(key.privateKey, pathOf(name), data), payload, name);
    // The path is part of what is sealed.
    const other = name.endsWith('return') ? name.replace('return', 'activation') : name.replace('activation', 'return');
    assert.throws(() => oracle.openData(key.privateKey, pathOf(other), data));

    const opened = dvz.openRequest(address, ring);
    assert.equal(opened.backend, name.startsWith('fno') ? Backend.FNO : Backend.BITANSWER);
    assert.equal(opened.kind, name.endsWith('return') ? Kind.RETURN : Kind.ACTIVATION);
    assert.deepEqual([opened.sealed, opened.seed, opened.keyId], [true, null, oracle.keyIdOf(key.publicKey)]);
    assert.deepEqual(opened.payload, payload);
    assert.ok(Object.isFrozen(opened));
  }
  ring.close();
});

test('requests that node seals open with a ring of an old and a new key', () => {
  const [old, current] = [oracle.keyPair(), oracle.keyPair()];
  const both = new KeyRing([old.privateKey, Buffer.from(current.privateKey + '\n')]);
  const onlyNew = new KeyRing([current.privateKey]);
  const path = pathOf('fno activation');
  for (const key of [old, current]) {
    const address = dvz.serviceAddress() + PATHS['fno activation'] +
      oracle.sealData(key.publicKey, path, fnoPayload(...FNO_VALUES));
    const opened = dvz.openRequest(address, both);
    assert.equal(opened.keyId, oracle.keyIdOf(key.publicKey));
    assert.deepEqual([opened.fields.requestCode, opened.fields.productName].map(String), ['RC-1', 'Viewer Pro']);
    if (key === old) assert.throws(() => dvz.openRequest(address, onlyNew), { status: Status.UNKNOWN_KEY });
  }
  both.close();
  onlyNew.close();
});

test('sealed data opens only whole, under its own path', () => {
  const key = oracle.keyPair();
  const ring = new KeyRing([key.privateKey]);
  const address = dvz.sealedFnoAddress(key.publicKey, ...FNO_VALUES);
  const data = address.slice(address.indexOf('=') + 1);
  const base = dvz.serviceAddress();
  const flip = (at) => data.slice(0, at) + (data[at] === 'A' ? 'B' : 'A') + data.slice(at + 1);
  const refused = [
    [Status.PATH, data], // bare sealed data: no path to check
    [Status.DOES_NOT_OPEN, base + PATHS['fno return'] + data],
    [Status.DOES_NOT_OPEN, base + PATHS['bitanswer activation'] + data],
    [Status.DOES_NOT_OPEN, base + PATHS['fno activation'] + flip(30)],
    [Status.UNKNOWN_KEY, base + PATHS['fno activation'] + flip(3)],
    [Status.NOT_REQUEST, base + PATHS['fno activation'] + data.slice(0, 40)], // shorter than key id, enc and tag
  ];
  for (const [status, text] of refused) {
    assert.throws(() => dvz.openRequest(text, ring), (error) => error instanceof RequestError && error.status === status,
      text);
  }
  ring.close();
});

test('key pairs come from the library as X25519 key texts', () => {
  const first = dvz.generateKeyPair();
  const second = dvz.generateKeyPair();
  for (const pair of [first, second]) {
    assert.ok(Buffer.isBuffer(pair.privateKey));
    assert.match(pair.privateKey.toString(), /^[A-Za-z0-9_-]{43}$/);
    assert.match(pair.publicKey, /^[A-Za-z0-9_-]{43}$/);
    assert.equal(oracle.publicKeyOf(pair.privateKey.toString()), pair.publicKey);
    assert.equal(dvz.publicKeyOf(pair.privateKey), pair.publicKey);
    assert.equal(dvz.publicKeyOf(pair.privateKey.toString() + '\r\n'), pair.publicKey, 'a key file\'s line end');
    assert.equal(dvz.keyIdOf(pair.publicKey), oracle.keyIdOf(pair.publicKey));
  }
  assert.notDeepEqual(first.privateKey, second.privateKey);
});

test('a key ring is closed once, and a closed or foreign one is a TypeError', () => {
  const key = dvz.generateKeyPair();
  const ring = new KeyRing([key.privateKey]);
  const address = dvz.sealedBitanswerAddress(key.publicKey, 't');
  assert.equal(dvz.openRequest(address, ring).sealed, true);
  assert.equal(dvz.openRequest(dvz.bitanswerAddress('t'), ring).sealed, false, 'unsealed requests open too');
  assert.equal(ring.closed, false);
  ring.close();
  ring.close();
  assert.equal(ring.closed, true);
  assert.throws(() => dvz.openRequest(address, ring), { name: 'TypeError', message: /closed/ });
  for (const wrong of [{}, 'key', [key.privateKey]]) assert.throws(() => dvz.openRequest(address, wrong), TypeError);
  for (const wrong of [key.privateKey, [12], ['a\0b'], [null]]) assert.throws(() => new KeyRing(wrong), TypeError);
  assert.equal(dvz.sealingKey(), null, 'this library seals only for keys given at run time');
});
