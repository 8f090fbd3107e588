'use strict';
const assert = require('assert/strict');
const { test } = require('node:test');

const dvz = require('..');
const { Backend, Kind, RequestError, Status } = dvz;
const { PATHS, bitanswerPayload, fnoPayload, openData, seal } = require('./independent-envelope');

const FNO_VALUES = ['RC-1', 'LC-2', 'host-7', 'Viewer Pro'];
const KINDS = [['activation', Kind.ACTIVATION], ['return', Kind.RETURN]];

// The request data of an address, after checking its service address and path.
function dataOf(address, path) {
  const prefix = dvz.serviceAddress() + PATHS[path];
  assert.ok(address.startsWith(prefix), `${address} starts with ${prefix}`);
  const data = address.slice(prefix.length);
  assert.match(data, /^[A-Za-z]{4}[A-Za-z0-9_=-]+$/);
  return data;
}

test('bitanswerAddress builds what the oracle opens, and openRequest reads it back', () => {
  const text = 'BITANSWER-REQUEST-TEXT\r\n with spaces';
  for (const [name, kind] of KINDS) {
    const address = dvz.bitanswerAddress(text, kind);
    const data = dataOf(address, `bitanswer ${name}`);
    assert.deepEqual(openData(data), bitanswerPayload(text));

    const opened = dvz.openRequest(address);
    assert.deepEqual({ ...opened, fields: undefined }, {
      backend: Backend.BITANSWER, kind, sealed: false, seed: data.slice(0, 4), keyId: null,
      payload: bitanswerPayload(text), fields: undefined,
    });
    assert.deepEqual(Object.keys(opened.fields), ['requestInfo', 'identifyCode']);
    assert.deepEqual(opened.fields.requestInfo, Buffer.from(text));
  }
  assert.equal(dvz.openRequest(dvz.bitanswerAddress('t')).kind, Kind.ACTIVATION, 'the default kind');
});

test('fnoAddress builds what the oracle opens, and openRequest reads it back', () => {
  for (const [name, kind] of KINDS) {
    const address = dvz.fnoAddress(...FNO_VALUES, kind);
    assert.deepEqual(openData(dataOf(address, `fno ${name}`)), fnoPayload(...FNO_VALUES));

    const opened = dvz.openRequest(address);
    assert.equal(opened.backend, Backend.FNO);
    assert.equal(opened.kind, kind);
    assert.deepEqual(Object.keys(opened.fields), ['requestCode', 'licenseCode', 'identifyCode', 'machineId', 'productName']);
    const { requestCode, licenseCode, machineId, productName } = opened.fields;
    assert.deepEqual([requestCode, licenseCode, machineId, productName].map(String), FNO_VALUES);
  }
  assert.deepEqual(dvz.openRequest(dvz.fnoAddress('RC', '', 'm', 'p', Kind.RETURN)).fields.licenseCode, Buffer.alloc(0));
});

test('requests sealed by the oracle open, with a path and as bare data', () => {
  const sealed = [
    ['bitanswer activation', bitanswerPayload('sample')],
    ['bitanswer return', bitanswerPayload('a,identifyCode:1')],
    ['fno activation', fnoPayload('R",', 'L', 'm",', 'p')],
    ['fno return', fnoPayload('RC', '', '', '')],
  ];
  for (const [path, payload] of sealed) {
    const data = seal('AbCd', payload);
    for (const text of [dvz.serviceAddress() + PATHS[path] + data, data]) {
      const opened = dvz.openRequest(text);
      assert.equal(opened.backend, path.startsWith('fno') ? Backend.FNO : Backend.BITANSWER);
      assert.equal(opened.kind, text === data ? null : path.endsWith('return') ? Kind.RETURN : Kind.ACTIVATION);
      assert.equal(opened.seed, 'AbCd');
      assert.deepEqual(opened.payload, payload);
    }
  }
  const published = 'AbCdd5iZaSUJ1_kzj-oe-HIqGimspfTezGQZAs0P7jHGjHlASoSAEN55j2zroU_BArAl';
  assert.deepEqual(dvz.openRequest(Buffer.from(published)).fields,
    { requestInfo: Buffer.from('sample'), identifyCode: Buffer.from('1896576707') });
});

test('bytes that are not UTF-8 pass unchanged, strings go as UTF-8', () => {
  const text = Buffer.from([0xff, 0xfe, 0x80, 0x20, 0x63, 0x61, 0x66, 0xc3, 0xa9]);
  assert.deepEqual(dvz.openRequest(dvz.bitanswerAddress(text)).fields.requestInfo, text);
  const opened = dvz.openRequest(dvz.fnoAddress(new Uint8Array([0x52, 0xc0]), 'L', 'Z\u00fcrich \u2603', 'p'));
  assert.deepEqual(opened.fields.requestCode, Buffer.from([0x52, 0xc0]));
  assert.equal(opened.fields.machineId.toString(), 'Z\u00fcrich \u2603');
  // A view into a larger buffer passes only its own bytes.
  const view = Buffer.from('xxrequestxx').subarray(2, 9);
  assert.deepEqual(dvz.openRequest(dvz.bitanswerAddress(view)).fields.requestInfo, Buffer.from('request'));
});

test('an opened request cannot be changed', () => {
  const opened = dvz.openRequest(dvz.fnoAddress(...FNO_VALUES));
  assert.ok(Object.isFrozen(opened) && Object.isFrozen(opened.fields));
  assert.throws(() => { 'use strict'; opened.seed = 'WxYz'; }, TypeError);
  assert.throws(() => { 'use strict'; opened.fields.machineId = Buffer.from('x'); }, TypeError);
});

test('wrong arguments are TypeErrors', () => {
  const calls = [
    () => dvz.bitanswerAddress('a\0b'),
    () => dvz.fnoAddress('RC', Buffer.from('L\0'), 'm', 'p'),
    () => dvz.openRequest('AbCd\0'),
    () => dvz.bitanswerAddress(null),
    () => dvz.openRequest(12),
    () => dvz.fnoAddress('RC', 'LC', 'm'),
    () => dvz.bitanswerAddress('t', 'return'),
    () => dvz.bitanswerAddress('t', 1.5),
  ];
  for (const call of calls) assert.throws(call, TypeError, call.toString());
  assert.throws(() => dvz.openRequest('AbCd\0'), { code: 'ERR_INVALID_ARG_VALUE', message: /NUL/ });
});

const AMBIGUOUS_MACHINE_ID = 'm","productName": "x';
const KEY = dvz.generateKeyPair();
const SEALED = dvz.sealedBitanswerAddress(KEY.publicKey, 't');
const REFUSALS = [
  [Status.ARGUMENT, () => dvz.bitanswerAddress('t', 2)],
  [Status.ARGUMENT, () => dvz.fnoAddress('RC', 'LC', 'm', 'p', 2 ** 32)], // must not wrap to 0
  [Status.EMPTY, () => dvz.bitanswerAddress(Buffer.alloc(0))],
  [Status.EMPTY, () => dvz.fnoAddress('RC', '', 'm', 'p', Kind.ACTIVATION)],
  [Status.NOT_REQUEST, () => dvz.openRequest('https://shortcode.example.com/Activation/linuxActive?x=1')],
  [Status.DOES_NOT_OPEN, () => dvz.openRequest(seal('AbCd', bitanswerPayload('t'), 0))],
  [Status.LAYOUT, () => dvz.openRequest(seal('AbCd', Buffer.from('hello')))],
  [Status.IDENTIFY_CODE, () => dvz.openRequest(seal('AbCd', bitanswerPayload('t', '1')))],
  [Status.PATH, () => dvz.openRequest(dvz.serviceAddress() + PATHS['bitanswer activation'] +
    seal('AbCd', fnoPayload(...FNO_VALUES)))],
  [Status.AMBIGUOUS, () => dvz.fnoAddress('RC', 'LC', AMBIGUOUS_MACHINE_ID, 'p')],
  [Status.AMBIGUOUS, () => dvz.openRequest(seal('AbCd', fnoPayload('RC', 'LC', AMBIGUOUS_MACHINE_ID, 'p')))],
  [Status.NO_KEY_RING, () => dvz.openRequest(SEALED)],
  [Status.UNKNOWN_KEY, () => dvz.openRequest(SEALED, new dvz.KeyRing([dvz.generateKeyPair().privateKey]))],
  [Status.KEY, () => dvz.sealedFnoAddress(KEY.publicKey.slice(1), 'RC', 'LC', 'm', 'p')],
  [Status.KEY, () => new dvz.KeyRing([KEY.privateKey, 'not a key'])],
  [Status.KEY, () => dvz.publicKeyOf(KEY.publicKey + '=')],
  [Status.DUPLICATE_KEY, () => new dvz.KeyRing([KEY.privateKey, Buffer.concat([KEY.privateKey, Buffer.from('\n')])])],
  [Status.EMPTY, () => new dvz.KeyRing([])],
];

test('each refusal is a RequestError with its status and the library\'s message', () => {
  const messages = new Set();
  for (const [status, call] of REFUSALS) {
    assert.throws(call, (error) => {
      assert.ok(error instanceof RequestError && error instanceof Error);
      assert.equal(error.name, 'RequestError');
      assert.equal(error.status, status, call.toString());
      assert.equal(error.statusName, Object.keys(Status).find((name) => Status[name] === status));
      assert.ok(error.message.length > 0);
      messages.add(error.message);
      return true;
    });
  }
  assert.equal(messages.size, new Set(REFUSALS.map(([status]) => status)).size, 'one message per status');
  for (const number of [16, -1, 2 ** 32 + 5, 1.5]) {  // (neither 2 ** 32 + 5 nor 1.5 may name a status)
    const unknown = new RequestError(number);
    assert.deepEqual([unknown.status, unknown.statusName, unknown.message],
      [number, `UNKNOWN_${number}`, 'unknown status']);
  }
});
