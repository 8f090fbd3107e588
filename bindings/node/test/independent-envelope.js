'use strict';
// Sealing and opening requests with node's crypto, written from the documented wire
// format rather than taken from the library: the tests' oracle.

const crypto = require('crypto');

const PATHS = {
  'bitanswer activation': '/Activation/linuxActive?request=',
  'bitanswer return': '/Activation/linuxReturn?request=',
  'fno activation': '/Activation/FnoActive?request=',
  'fno return': '/Activation/FnoReturn?request=',
};

// CRC-32 (zlib's) with bit 31 cleared, in decimal.
function identifyCode(text) {
  let crc = 0xffffffff;
  for (const byte of text) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >>> 1) ^ 0xedb88320 : crc >>> 1;
  }
  return Buffer.from(String((~crc >>> 0) & 0x7fffffff));
}

const bytes = (value) => Buffer.from(value);

function bitanswerPayload(requestText, code = identifyCode(bytes(requestText))) {
  return Buffer.concat([bytes('requestInfo:'), bytes(requestText), bytes(',identifyCode:'), bytes(code)]);
}

function fnoPayload(requestCode, licenseCode, machineId, productName) {
  const [rc, lc, m, p] = [requestCode, licenseCode, machineId, productName].map(bytes);
  return Buffer.concat([bytes('{"requestCode": "'), rc, bytes('","licenseCode": "'), lc,
    bytes('","identifyCode": "'), identifyCode(Buffer.concat([rc, lc])), bytes('","machineId": "'), m,
    bytes('","productName": "'), p, bytes('"}')]);
}

// Key and IV: the first 16 characters of the seed's SHA-256 digest in base64url.
function key(seed) {
  return Buffer.from(crypto.createHash('sha256').update(seed).digest('base64url').slice(0, 16));
}

// base64url with its "=" padding kept, as the body carries it.
const base64url = (data) => data.toString('base64').replace(/\+/g, '-').replace(/\//g, '_');

// Request data: the seed and the body. Padded with PKCS#7, or with padByte in its place.
function seal(seed, payload, padByte) {
  const count = 16 - (payload.length % 16);
  const padded = Buffer.concat([payload, Buffer.alloc(count, padByte === undefined ? count : padByte)]);
  const cipher = crypto.createCipheriv('aes-128-cbc', key(seed), key(seed)).setAutoPadding(false);
  return seed + base64url(Buffer.concat([cipher.update(padded), cipher.final()]));
}

// The payload of request data, PKCS#7 checked (by node).
function openData(data) {
  const seed = data.slice(0, 4);
  const decipher = crypto.createDecipheriv('aes-128-cbc', key(seed), key(seed));
  return Buffer.concat([decipher.update(Buffer.from(data.slice(4), 'base64url')), decipher.final()]);
}

module.exports = { PATHS, bitanswerPayload, fnoPayload, identifyCode, openData, seal };
