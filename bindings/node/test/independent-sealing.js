'use strict';
// Sealed request data with node's crypto, written from the documented wire format
// and RFC 9180 rather than taken from the library: HPKE base mode with
// DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and AES-128-GCM, composed here from
// X25519, HMAC-SHA256 and AES-GCM. The tests' oracle for sealed requests.

const crypto = require('crypto');

const INFO = Buffer.from('DIvOvivaZezo request v2');
const KEM_SUITE = Buffer.from([0x4b, 0x45, 0x4d, 0x00, 0x20]); // "KEM", 0x0020
const HPKE_SUITE = Buffer.from([0x48, 0x50, 0x4b, 0x45, 0x00, 0x20, 0x00, 0x01, 0x00, 0x01]); // "HPKE", KEM, KDF, AEAD
const VERSION = Buffer.from('HPKE-v1');

const hmac = (key, data) => crypto.createHmac('sha256', key).update(data).digest();

function labeledExtract(suite, salt, label, ikm) {
  return hmac(salt, Buffer.concat([VERSION, suite, Buffer.from(label), ikm]));
}

function labeledExpand(suite, prk, label, info, length) {
  const labeled = Buffer.concat([Buffer.from([length >> 8, length & 0xff]), VERSION, suite, Buffer.from(label), info]);
  let block = Buffer.alloc(0);
  const out = [];
  for (let counter = 1; Buffer.concat(out).length < length; ++counter) {
    block = hmac(prk, Buffer.concat([block, labeled, Buffer.from([counter])]));
    out.push(block);
  }
  return Buffer.concat(out).subarray(0, length);
}

// Key texts are the raw 32 bytes in base64url without padding: what a JWK's d and x hold.
function privateKeyObject(text) {
  const prefix = Buffer.from('302e020100300506032b656e04220420', 'hex'); // PKCS#8 of an X25519 key
  return crypto.createPrivateKey({ key: Buffer.concat([prefix, Buffer.from(text, 'base64url')]), format: 'der',
    type: 'pkcs8' });
}

function publicKeyObject(bytes) {
  const prefix = Buffer.from('302a300506032b656e032100', 'hex'); // SubjectPublicKeyInfo of an X25519 key
  return crypto.createPublicKey({ key: Buffer.concat([prefix, bytes]), format: 'der', type: 'spki' });
}

/** A key pair from node: { privateKey, publicKey } as key texts. */
function keyPair() {
  const { privateKey } = crypto.generateKeyPairSync('x25519');
  const jwk = privateKey.export({ format: 'jwk' });
  return { privateKey: jwk.d, publicKey: jwk.x };
}

/** The public key text of a private key text. */
function publicKeyOf(privateKeyText) {
  return privateKeyObject(privateKeyText).export({ format: 'jwk' }).x;
}

/** The key id: the first 4 bytes of SHA-256 of the public key, in hexadecimal. */
function keyIdOf(publicKeyText) {
  return crypto.createHash('sha256').update(Buffer.from(publicKeyText, 'base64url')).digest().subarray(0, 4)
    .toString('hex');
}

// The AEAD key and nonce of sequence number 0 for a KEM shared secret.
function keySchedule(dh, enc, recipient) {
  const eaePrk = labeledExtract(KEM_SUITE, Buffer.alloc(0), 'eae_prk', dh);
  const shared = labeledExpand(KEM_SUITE, eaePrk, 'shared_secret', Buffer.concat([enc, recipient]), 32);
  const context = Buffer.concat([Buffer.from([0]),
    labeledExtract(HPKE_SUITE, Buffer.alloc(0), 'psk_id_hash', Buffer.alloc(0)),
    labeledExtract(HPKE_SUITE, Buffer.alloc(0), 'info_hash', INFO)]);
  const secret = labeledExtract(HPKE_SUITE, shared, 'secret', Buffer.alloc(0));
  return {
    key: labeledExpand(HPKE_SUITE, secret, 'key', context, 16),
    nonce: labeledExpand(HPKE_SUITE, secret, 'base_nonce', context, 12),
  };
}

/** Request data sealed for a public key text under a path ("/Activation/FnoActive"). */
function sealData(publicKeyText, path, payload) {
  const recipient = Buffer.from(publicKeyText, 'base64url');
  const ephemeral = crypto.generateKeyPairSync('x25519');
  const enc = Buffer.from(ephemeral.publicKey.export({ format: 'jwk' }).x, 'base64url');
  const dh = crypto.diffieHellman({ privateKey: ephemeral.privateKey, publicKey: publicKeyObject(recipient) });
  const { key, nonce } = keySchedule(dh, enc, recipient);
  const cipher = crypto.createCipheriv('aes-128-gcm', key, nonce).setAAD(Buffer.from(path));
  const sealed = Buffer.concat([cipher.update(payload), cipher.final(), cipher.getAuthTag()]);
  const keyId = Buffer.from(keyIdOf(publicKeyText), 'hex');
  return '2' + Buffer.concat([keyId, enc, sealed]).toString('base64url');
}

/** The payload of sealed request data under its path, for a private key text; throws when it does not open. */
function openData(privateKeyText, path, data) {
  if (data[0] !== '2') throw new Error('not sealed request data');
  const bytes = Buffer.from(data.slice(1), 'base64url');
  const [keyId, enc, sealed] = [bytes.subarray(0, 4), bytes.subarray(4, 36), bytes.subarray(36)];
  const publicKey = publicKeyOf(privateKeyText);
  if (keyId.toString('hex') !== keyIdOf(publicKey)) throw new Error('sealed for another key');
  const dh = crypto.diffieHellman({ privateKey: privateKeyObject(privateKeyText), publicKey: publicKeyObject(enc) });
  const { key, nonce } = keySchedule(dh, enc, Buffer.from(publicKey, 'base64url'));
  const decipher = crypto.createDecipheriv('aes-128-gcm', key, nonce).setAAD(Buffer.from(path));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]);
}

module.exports = { keyIdOf, keyPair, openData, publicKeyOf, sealData };
